/*
 * Records addresses in a linked list, newest first, without owning what they point to; the IsValid
 * tests judge a pointer by itself and never search the list.
 */
#include "app/CPointerList.h"

#include "app/MemoryManager.h"

namespace {
CPointerList* pointerList = nullptr;
} // namespace

void CPointerList::Add(const void* pointer) {
    head = new Node{pointer, head};
}

void CPointerList::Clear() {
    while (head) {
        // The link is read before the delete, since the node is gone afterwards; head ends null,
        // so clearing twice is harmless.
        Node* next = head->next;
        delete head;
        head = next;
    }
}

int CPointerList::Count() const {
    int n = 0;
    for (const Node* node = head; node; node = node->next) {
        ++n;
    }
    return n;
}

bool CPointerList::IsValid(const void* pointer) const {
    return pointer != nullptr && !MemoryManager::IsFreedPattern(pointer);
}

bool CPointerList::IsValid(const CValidatedObject* object) const {
    return IsValid(static_cast<const void*>(object)) && CValidatedObject::IsLive(object);
}

void CreatePointerList() {
    if (!pointerList) {
        pointerList = new CPointerList;
    }
}

void DeletePointerList() {
    delete pointerList;
    pointerList = nullptr;
}

CPointerList* GetPointerList() {
    return pointerList;
}

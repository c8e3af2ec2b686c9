/*
 * Keeps a doubly linked list in file-local head and tail pointers, where each node added names a
 * mobile whose marked field was set to 1. Nodes are appended at the tail. Taking one out is two
 * steps, in this order: unlinking clears the field and asks for a redraw, then freeing deletes the
 * node.
 */
#include "world/MarkedMobiles.h"

#include "world/CObj.h"
#include "world/WorldHooks.h"

extern int freeObjectNodesCount;

namespace {
ObjectNode* head = nullptr;
ObjectNode* tail = nullptr;
} // namespace

void ResetObjectNodes() {
    head = nullptr;
    tail = nullptr;
}

ObjectNode* AddObjectNode(CMobile* mobile) {
    if (!mobile || FindObjectNode(mobile)) {
        return nullptr;
    }
    ObjectNode* node = new ObjectNode{tail, nullptr, mobile};
    if (tail) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    mobile->marked = 1;
    return node;
}

ObjectNode* FindObjectNode(const CMobile* mobile) {
    for (ObjectNode* n = head; n; n = n->next) {
        if (n->mobile == mobile) {
            return n;
        }
    }
    return nullptr;
}

void UnlinkObjectNode(ObjectNode* node) {
    if (!node) {
        return;
    }
    if (node->mobile) {
        node->mobile->marked = 0;
        if (GetWorldHooks().InvalidateObject) {
            GetWorldHooks().InvalidateObject(node->mobile);
        }
    }
    // A node that is already unlinked has null links and is neither head nor tail, so the list
    // ends stay as they are.
    if (node->prev) {
        node->prev->next = node->next;
    } else if (head == node) {
        head = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else if (tail == node) {
        tail = node->prev;
    }
    node->prev = nullptr;
    node->next = nullptr;
}

void FreeObjectNode(ObjectNode* node) {
    delete node;
}

void FreeObjectNodes() {
    ++freeObjectNodesCount;
    while (head) {
        // UnlinkObjectNode moves head on to the next node, which is what ends this loop.
        ObjectNode* n = head;
        UnlinkObjectNode(n);
        FreeObjectNode(n);
    }
}

ObjectNode* FirstObjectNode() {
    return head;
}

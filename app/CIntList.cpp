/*
 * Fills a preallocated vector and cycles a cursor through its used part; after three Adds, the
 * first GetNext returns the second item.
 */
#include "app/CIntList.h"

void CIntList::Clear() {
    count = 0;
    cursor = 0;
}

bool CIntList::Add(int32_t value) {
    if (count >= items.size()) {
        return false;
    }
    items[count++] = value;
    return true;
}

int32_t CIntList::GetCurrent() const {
    return cursor < count ? items[cursor] : 0;
}

int32_t CIntList::GetNext() {
    if (count == 0) {
        return 0;
    }
    cursor = cursor + 1 >= count ? 0 : cursor + 1;
    return items[cursor];
}

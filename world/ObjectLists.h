#pragma once
// The object lists the object manager keeps, each doubly linked through the objects' own link
// fields, and the helpers that keep them. Every link is null when the object is not listed.
#include "world/CObj.h"

class CPlayerMobile;

extern CObj* pWorldHead;
extern CObj* pWorldTail;
extern CObj* pLightHead;
extern CObj* pLightTail;
extern CObj* pAnimDataHead;
extern CObj* pFoliageHead;
extern CObj* pFoliageTail;
extern CObj* pMultiCompHead;
extern CObj* pMultiCompTail;
extern CDynamicObj* pDynamicHead;
extern CDynamicObj* pDynamicTail;
extern CMobile* pMobileHead;
extern CPreviewObj* pPreviewHead;

template <class T> bool ListContains(T* head, const T* obj, T* T::*next) {
    for (T* o = head; o; o = o->*next) {
        if (o == obj) {
            return true;
        }
    }
    return false;
}

template <class T> void ListPushHead(T*& head, T** tail, T* obj, T* T::*next, T* T::*prev) {
    obj->*prev = nullptr;
    obj->*next = head;
    if (head) {
        head->*prev = obj;
    } else if (tail) {
        *tail = obj;
    }
    head = obj;
}

template <class T> void ListAppend(T*& head, T*& tail, T* obj, T* T::*next, T* T::*prev) {
    obj->*next = nullptr;
    obj->*prev = tail;
    if (tail) {
        tail->*next = obj;
    } else {
        head = obj;
    }
    tail = obj;
}

// Unlinks obj when it is in the list (checked by its links and the head, so an object that is
// not listed is left alone).
template <class T> void ListUnlink(T*& head, T** tail, T* obj, T* T::*next, T* T::*prev) {
    if (!(obj->*prev) && head != obj) {
        return;
    }
    if (obj->*prev) {
        (obj->*prev)->*next = obj->*next;
    } else {
        head = obj->*next;
    }
    if (obj->*next) {
        (obj->*next)->*prev = obj->*prev;
    } else if (tail) {
        *tail = obj->*prev;
    }
    obj->*next = nullptr;
    obj->*prev = nullptr;
}

// Tests: every list head and tail back to null (the objects themselves are not touched).
void ResetObjectListsForTests();

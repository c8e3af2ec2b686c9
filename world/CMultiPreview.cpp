/*
 * Turns a multi or an object list into a set of offsets from an origin and makes ghost objects
 * from it around a given cell. A load fills the set, then Show and Hide bracket each drawn frame.
 * The pieces are tracked by the global preview list and not by this class, so Hide deletes
 * whatever is on that list.
 */
#include "world/CMultiPreview.h"

#include "world/CObj.h"
#include "world/MrizeDonager.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

CMultiPreview* pMultiPreview = nullptr;

CMultiPreview::CMultiPreview() = default;

CMultiPreview::~CMultiPreview() {
    Hide();
    Clear();
}

bool CMultiPreview::LoadMulti(int multiNumber, int x0, int y0, int z0) {
    std::vector<MultiRecord> records;
    // A failed read returns before Clear, so the previous set stays in place.
    if (!MrizeDonager::ReadMulti(multiNumber, records)) {
        return false;
    }
    Clear();
    pPreviewSet = new PreviewSet;
    pPreviewSet->kind = "multi";
    for (const MultiRecord& m : records) {
        PreviewComponent c;
        // Relative to the origin: a piece at 7 with origin 5 is stored as 2 and shown at x + 2.
        c.dx = static_cast<int16_t>(m.dx - x0);
        c.dy = static_cast<int16_t>(m.dy - y0);
        c.dz = static_cast<int16_t>(m.dz - z0);
        c.graphic = m.graphic;
        pPreviewSet->pComponents.push_back(c);
    }
    pPreviewSet->count = static_cast<int32_t>(pPreviewSet->pComponents.size());
    active = 1;
    return true;
}

void CMultiPreview::LoadObjList(int count, const PreviewObjRecord* records, int x0, int y0, int z0) {
    Clear();
    pPreviewSet = new PreviewSet;
    pPreviewSet->kind = "objlist";
    // Null records give an empty set, which still counts as active.
    for (int i = 0; records && i < count; ++i) {
        const PreviewObjRecord& r = records[i];
        PreviewComponent c;
        c.dx = static_cast<int16_t>(r.x - x0);
        c.dy = static_cast<int16_t>(r.y - y0);
        c.dz = static_cast<int16_t>(r.z - z0);
        c.graphic = static_cast<uint16_t>(r.graphic);
        c.extra = static_cast<uint16_t>(r.extra);
        pPreviewSet->pComponents.push_back(c);
    }
    pPreviewSet->count = static_cast<int32_t>(pPreviewSet->pComponents.size());
    active = 1;
}

void CMultiPreview::Show(int x, int y) {
    if (!pPreviewSet) {
        return;
    }
    for (const PreviewComponent& c : pPreviewSet->pComponents) {
        // The pointer is not kept here: the constructor links the piece into the preview list and
        // places it in the world at the top height of its cell.
        new CPreviewObj(c.graphic, x + c.dx, y + c.dy);
    }
}

void CMultiPreview::Hide() {
    // The loop ends because each destructor unlinks its piece, moving the head on.
    while (pPreviewHead) {
        CPreviewObj* piece = pPreviewHead;
        if (GetWorldHooks().InvalidateObject) {
            GetWorldHooks().InvalidateObject(piece);
        }
        delete piece;
    }
}

// Drops the set alone; the active flag and pieces already shown are left as they are.
void CMultiPreview::Clear() {
    delete pPreviewSet;
    pPreviewSet = nullptr;
}

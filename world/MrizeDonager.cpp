/*
 * Turns multi data into a linked list of pieces hung on one dynamic object and keeps them in the
 * world at fixed offsets from it. PlaceMulti drives the rest: pieces of another number are
 * dropped, missing ones are read and built, then the object and its pieces are added to the world.
 * The placed flag links building and placing: 0 after a build, 1 once the pieces are in the world.
 * SwapMultiRecords turns packet data into the byte order ParseRecords reads.
 */
#include "world/MrizeDonager.h"

#include "app/ByteReader.h"
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "world/CObj.h"

#include <algorithm>
#include <cstdlib>

void MrizeDonager::startup() {
    KVReport::message("MrizeDonager::startup: begin.\n");
}

// Thirty bytes give two records and the last 6 are ignored. Null data counts as length 0 and gives
// an empty list.
std::vector<MultiRecord> MrizeDonager::ParseRecords(const uint8_t* data, size_t length) {
    std::vector<MultiRecord> records;
    ByteReader r(data, data ? length : 0);
    records.reserve(r.Size() / kRecordSize);
    while (r.Remaining() >= kRecordSize) {
        MultiRecord m;
        m.graphic = r.U16LE();
        m.dx = r.I16LE();
        m.dy = r.I16LE();
        m.dz = r.I16LE();
        m.flags = r.U32LE();
        records.push_back(m);
    }
    return records;
}

// Leaves out untouched on failure. A positive length under 12 still succeeds, with an empty list.
bool MrizeDonager::ReadMulti(int multiNumber, std::vector<MultiRecord>& out) {
    int length = 0;
    uint32_t extra = 0;
    const uint8_t* data =
        CDHDCache::GetCacheItem(CDHDCache::MULTIIDX, CDHDCache::MULTI, multiNumber, &length, &extra);
    if (!data || length <= 0) {
        return false;
    }
    out = ParseRecords(data, static_cast<size_t>(length));
    return true;
}

bool MrizeDonager::LoadMulti(int multiNumber, CDynamicObj* obj) {
    std::vector<MultiRecord> records;
    // The read comes before any change, so a failed one leaves the pieces obj already has.
    if (!obj || !ReadMulti(multiNumber, records)) {
        return false;
    }
    LoadRecords(multiNumber, records, obj);
    return true;
}

void MrizeDonager::LoadRecords(int multiNumber, const std::vector<MultiRecord>& records, CDynamicObj* obj) {
    if (obj->pMultiComps) {
        // This frees the nodes but not the record that holds them, hence the separate delete.
        ReleaseComponents(obj->pMultiComps);
        delete obj->pMultiComps;
        obj->pMultiComps = nullptr;
    }
    MultiComponents* c = new MultiComponents;
    c->multiNumber = multiNumber;
    c->placed = 1;
    obj->pMultiComps = c;
    for (size_t i = 0; i < records.size(); ++i) {
        const MultiRecord& m = records[i];
        // The first record sets the object's graphic whatever its flags are; it gets no piece and
        // does not count towards extent.
        if (i == 0) {
            obj->graphic = static_cast<uint16_t>(m.graphic & kGraphicMask);
            continue;
        }
        if (m.flags != kVisiblePiece) {
            continue;
        }
        CObj* piece = new CObj;
        piece->SetStaticGraphic(m.graphic);
        piece->SetMultiComponent();
        MultiPiece* node = new MultiPiece{piece, m.dx, m.dy, m.dz, nullptr, c->pTail};
        if (c->pTail) {
            c->pTail->pNext = node;
        } else {
            c->pHead = node;
        }
        c->pTail = node;
        AddMultiComp(piece);
        // Offsets -7 and 4 give 7, so an extent of 5 grows to 7 and one of 9 stays.
        c->extent =
            std::max(c->extent, std::max(std::abs(static_cast<int>(m.dx)), std::abs(static_cast<int>(m.dy))));
    }
    // With 0 here the next PlaceMulti goes on to PlacePieces even when the object's position has
    // not changed.
    c->placed = 0;
}

void MrizeDonager::PlaceMulti(CDynamicObj* obj, const WorldPosition& position, int multiNumber) {
    if (!obj) {
        return;
    }
    if (obj->pMultiComps && obj->pMultiComps->multiNumber != multiNumber) {
        ReleaseComponents(obj->pMultiComps);
        delete obj->pMultiComps;
        obj->pMultiComps = nullptr;
    }
    if (!obj->pMultiComps) {
        LoadMulti(multiNumber, obj);
    }
    // Without data for the number the object is still put in the world, alone.
    if (!obj->pMultiComps) {
        if (obj->IsInWorld()) {
            obj->RemoveFromWorld();
        }
        obj->AddToWorld(position.x, position.y, position.z);
        return;
    }
    // Unplaced pieces, or an object outside the draw list, force a full placing. Otherwise an
    // unchanged position returns early and spares the removal and re-adding of the pieces.
    if (!obj->pMultiComps->placed || !obj->inDrawList) {
        if (obj->IsInWorld()) {
            obj->RemoveFromWorld();
        }
    } else if (obj->IsInWorld()) {
        if (obj->x == position.x && obj->y == position.y && obj->z == position.z) {
            return;
        }
        obj->RemoveFromWorld();
    }
    obj->AddToWorld(position.x, position.y, position.z);
    PlacePieces(obj->pMultiComps, position);
}

void MrizeDonager::PlacePieces(MultiComponents* components, const WorldPosition& position) {
    if (!components) {
        return;
    }
    for (MultiPiece* n = components->pHead; n; n = n->pNext) {
        if (n->pPiece->IsInWorld()) {
            n->pPiece->RemoveFromWorld();
        }
        n->pPiece->AddToWorld(position.x + n->dx, position.y + n->dy, position.z + n->dz);
    }
    components->placed = 1;
}

void MrizeDonager::ReleaseComponents(MultiComponents* components) {
    if (!components) {
        return;
    }
    for (MultiPiece* n = components->pHead; n;) {
        MultiPiece* next = n->pNext;
        if (!components->keepPieces && n->pPiece) {
            n->pPiece->Release();
        }
        delete n;
        n = next;
    }
    components->pHead = nullptr;
    components->pTail = nullptr;
    components->multiNumber = -1;
    components->placed = 0;
}

// The bytes 12 34 come out as 34 12, and flags 00 00 00 01 as 01 00 00 00, low half first.
std::vector<uint8_t> SwapMultiRecords(const uint8_t* data, size_t length) {
    ByteReader r(data, data ? length : 0);
    const size_t count = r.Size() / MrizeDonager::kRecordSize;
    std::vector<uint8_t> out;
    out.reserve(count * MrizeDonager::kRecordSize);
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    for (size_t i = 0; i < count; ++i) {
        for (int f = 0; f < 4; ++f) {
            put16(r.U16BE());
        }
        const uint32_t flags = r.U32BE();
        put16(static_cast<uint16_t>(flags));
        put16(static_cast<uint16_t>(flags >> 16));
    }
    return out;
}

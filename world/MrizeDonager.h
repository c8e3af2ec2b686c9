#pragma once
// Multis (houses and ships): one item whose graphic is 0x4000 or more, whose pieces come from
// the multi data (index file 13, data file 14) as runs of 12-byte records {graphic, x, y and z
// offsets, flags}. Flags 1 marks a piece the world shows; the first record names the multi
// item's own graphic.
#include <cstddef>
#include <cstdint>
#include <vector>

class CObj;
class CDynamicObj;

struct MultiRecord {
    uint16_t graphic = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t dz = 0;
    uint32_t flags = 0;
};

struct MultiPiece {
    CObj* pPiece = nullptr;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t dz = 0;
    MultiPiece* pNext = nullptr;
    MultiPiece* pPrev = nullptr;
};

struct MultiComponents {
    MultiPiece* pHead = nullptr;
    MultiPiece* pTail = nullptr;
    int32_t multiNumber = -1;
    int32_t keepPieces = 0; // the pieces are released elsewhere
    int32_t extent = 0;     // the largest max(|dx|, |dy|) of the pieces
    int32_t placed = 0;
};

struct WorldPosition {
    int x = 0;
    int y = 0;
    int z = 0;
};

class MrizeDonager {
public:
    static constexpr size_t kRecordSize = 12;
    static constexpr uint32_t kVisiblePiece = 1;

    static void startup();
    static bool LoadMulti(int multiNumber, CDynamicObj* obj);
    // Builds obj's pieces from records already read (LoadMulti's work after the read).
    static void LoadRecords(int multiNumber, const std::vector<MultiRecord>& records, CDynamicObj* obj);
    static void PlaceMulti(CDynamicObj* obj, const WorldPosition& position, int multiNumber);
    static void PlacePieces(MultiComponents* components, const WorldPosition& position);
    // Releases the pieces (unless kept) and frees the nodes; the record becomes empty.
    static void ReleaseComponents(MultiComponents* components);

    // The records of a multi's data (whole records only).
    static std::vector<MultiRecord> ParseRecords(const uint8_t* data, size_t length);
    // The multi data item of a number; false when there is none.
    static bool ReadMulti(int multiNumber, std::vector<MultiRecord>& out);
};

// The records of a multi-update packet turned from network byte order into the data file's:
// length / 12 whole records (four 16-bit values and one 32-bit value each).
std::vector<uint8_t> SwapMultiRecords(const uint8_t* data, size_t length);

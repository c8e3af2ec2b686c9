#pragma once
// Static art: run-length item art, its pixel look-up and the two blitters that hand each visible
// run to a span operator. Record layout: u32 header, u16 width, u16 height, height u16 row
// offsets (in 16-bit words from the end of that table), then per row runs of u16 skip, u16 count
// and count pixels, ended by a run of count 0.
#include <cstddef>
#include <cstdint>

#include "render/RecordSource.h"
#include "render/Rect.h"
#include "render/SpanOperators.h"

// A validated view of one art record; data is null for a missing or refused record.
class ArtRecord {
public:
    ArtRecord() = default;
    // Checks the header and the row table against the length; a record that fails is null.
    ArtRecord(const uint8_t* bytes, size_t length);
    ArtRecord(const DataRecord& record) : ArtRecord(record.data, record.length) { hidden = record.hidden; }

    explicit operator bool() const { return data != nullptr; }
    // No art because a patch took the item out (see DataRecord::hidden).
    bool Hidden() const { return hidden; }
    int Width() const { return width; }
    int Height() const { return height; }
    const uint8_t* Data() const { return data; }
    size_t Length() const { return length; }

    // Walks row y's runs, clipped to the record's length and the art's width. fn(column,
    // pixels, count) is called for each run.
    template <typename Fn> void ForEachRun(int y, Fn&& fn) const;

private:
    const uint8_t* data = nullptr;
    size_t length = 0;
    int width = 0;
    int height = 0;
    bool hidden = false;
};

// The bytes of an art id (item art is 0x4000 + graphic, land art below) from the copies replaced
// by UpdateArt or else the art record source; data is null when there is none.
DataRecord GetArtItem(uint32_t artId);

// Art replaced in memory: set a record's bytes (removes the art when bytes is null).
void SetReplacedArt(uint32_t artId, const uint8_t* bytes, size_t length);
void ClearReplacedArt();

int GetArtPixel(const ArtRecord& art, int x, int y);

// The span target: the game area's top-left pixel and the row pitch. `offset` is added to every
// pixel offset (the ring-scrolled back buffer draws through a base inside the buffer). `limit`
// is the number of pixels from `pixels` on that may be written, always: a run that would fall
// outside [pixels, pixels + limit) is skipped, and a target with limit 0 takes nothing.
struct SpanTarget {
    uint16_t* pixels = nullptr;
    ptrdiff_t offset = 0;
    int pitch = 0;
    size_t limit = 0;
};
void SetSpanTarget(uint16_t* pixels, int pitch, size_t limit);
void SetSpanTarget(const SpanTarget& target);
const SpanTarget& GetSpanTarget();
// The span target set for the life of the object; the one before comes back after (a window
// drawing into its own picture hands the world view's target back).
class ScopedSpanTarget {
public:
    ScopedSpanTarget(uint16_t* pixels, int pitch, size_t limit) : saved(GetSpanTarget()) {
        SetSpanTarget(pixels, pitch, limit);
    }
    ~ScopedSpanTarget() { SetSpanTarget(saved); }
    ScopedSpanTarget(const ScopedSpanTarget&) = delete;
    ScopedSpanTarget& operator=(const ScopedSpanTarget&) = delete;

private:
    SpanTarget saved;
};

void BlitArt(SpanOperator op, const ArtRecord& art, int x, int y);
void BlitArtClipped(SpanOperator op, const ArtRecord& art, const Rect& clip, int x, int y);

class SkipDrawHandler {
public:
    static void startup();
};

template <typename Fn> void ArtRecord::ForEachRun(int y, Fn&& fn) const {
    if (!data || y < 0 || y >= height) {
        return;
    }
    const size_t table = 8;
    const size_t runBase = table + 2 * static_cast<size_t>(height);
    const size_t rowWord =
        static_cast<size_t>(data[table + 2 * y]) | (static_cast<size_t>(data[table + 2 * y + 1]) << 8);
    size_t pos = runBase + 2 * rowWord;
    int column = 0;
    while (pos + 4 <= length) {
        const int skip = data[pos] | (data[pos + 1] << 8);
        const int count = data[pos + 2] | (data[pos + 3] << 8);
        pos += 4;
        if (count == 0) {
            return;
        }
        column += skip;
        if (column >= width) {
            return;
        }
        const size_t available = (length - pos) / 2;
        int n = count;
        if (static_cast<size_t>(n) > available) {
            n = static_cast<int>(available);
        }
        if (n > width - column) {
            n = width - column;
        }
        if (n > 0) {
            fn(column, reinterpret_cast<const uint16_t*>(data + pos), n);
        }
        if (static_cast<size_t>(count) > available) {
            return;
        }
        pos += 2 * static_cast<size_t>(count);
        column += count;
    }
}

/*
 * Looks up item art and draws it run by run into the current span target. GetArtItem prefers bytes
 * replaced in memory over the record source, ArtRecord checks the header and row table, and the
 * two blitters pass each run to a span operator. The target and the replaced art are shared by the
 * whole program, so SetSpanTarget has to come before a blit. Without pixels or with a limit of 0
 * nothing is drawn.
 */
#include "render/StaticArt.h"

#include <cstring>
#include <map>
#include <vector>

#include "app/KVReport.h"

namespace {

struct ReplacedArt {
    std::vector<uint16_t> storage; // 16-bit aligned copy of the bytes
    size_t length = 0;
    // An entry with this set hides the source's record, whereas an id with no entry falls through
    // to the source.
    bool removed = false;
};

std::map<uint32_t, ReplacedArt>& Replaced() {
    static std::map<uint32_t, ReplacedArt> replaced;
    return replaced;
}

SpanTarget spanTarget;

// A run of count pixels at index lies inside the target's limit.
inline bool InTarget(const SpanTarget& t, ptrdiff_t index, int count) {
    // The index is compared with the limit first, so that the subtraction cannot wrap. A run that
    // does not fit is refused whole and not shortened.
    return index >= 0 && static_cast<size_t>(index) <= t.limit && count >= 0 &&
           static_cast<size_t>(count) <= t.limit - static_cast<size_t>(index);
}

// The target offset of the art's row at (x, y), in 64 bits so that no position overflows.
inline ptrdiff_t RowBase(const SpanTarget& t, int x, int y, int row) {
    return t.offset + (static_cast<ptrdiff_t>(y) + row) * t.pitch + x;
}

} // namespace

ArtRecord::ArtRecord(const uint8_t* bytes, size_t size) {
    // An odd address is refused because ForEachRun hands out the pixels as uint16_t pointers.
    if (!bytes || size < 8 || (reinterpret_cast<uintptr_t>(bytes) & 1) != 0) {
        return;
    }
    const int w = bytes[4] | (bytes[5] << 8);
    const int h = bytes[6] | (bytes[7] << 8);
    // Only the row table is checked here: height 10 needs 28 bytes. The runs are bounded later, as
    // ForEachRun walks them.
    if (8 + 2 * static_cast<size_t>(h) > size) {
        return;
    }
    // The bytes are borrowed and must outlive this object.
    data = bytes;
    length = size;
    width = w;
    height = h;
}

DataRecord GetArtItem(uint32_t artId) {
    auto& replaced = Replaced();
    auto it = replaced.find(artId);
    if (it != replaced.end()) {
        DataRecord r;
        if (!it->second.removed) {
            // Points into the stored copy, so it is valid until the same id is set again or
            // ClearReplacedArt runs.
            r.data = reinterpret_cast<const uint8_t*>(it->second.storage.data());
            r.length = it->second.length;
        }
        return r;
    }
    DataRecord r;
    if (RecordSource* source = GetArtRecordSource()) {
        if (!source->Record(artId, r)) {
            // A failed lookup drops everything but the hidden flag, which ArtRecord passes on
            // through Hidden().
            const bool hidden = r.hidden;
            r = DataRecord{};
            r.hidden = hidden;
        }
    }
    return r;
}

void SetReplacedArt(uint32_t artId, const uint8_t* bytes, size_t length) {
    ReplacedArt art;
    if (!bytes) {
        art.removed = true;
    } else {
        // Rounds up to whole words: 7 bytes take 4 words, with the last byte left at 0. The length
        // keeps the true byte count.
        art.storage.assign((length + 1) / 2, 0);
        std::memcpy(art.storage.data(), bytes, length);
        art.length = length;
    }
    Replaced()[artId] = std::move(art);
}

void ClearReplacedArt() {
    Replaced().clear();
}

// Gives 0 outside the art and in the gaps between runs, so a stored pixel of 0 cannot be told from
// a gap.
int GetArtPixel(const ArtRecord& art, int x, int y) {
    if (!art || x < 0 || y < 0 || x >= art.Width() || y >= art.Height()) {
        return 0;
    }
    int result = 0;
    art.ForEachRun(y, [&](int column, const uint16_t* pixels, int count) {
        if (x >= column && x < column + count) {
            result = pixels[x - column];
        }
    });
    return result;
}

void SetSpanTarget(uint16_t* pixels, int pitch, size_t limit) {
    spanTarget = SpanTarget{pixels, 0, pitch, limit};
}

void SetSpanTarget(const SpanTarget& target) {
    spanTarget = target;
}

// A reference to the live target, which changes with the next SetSpanTarget; copy it to keep it.
const SpanTarget& GetSpanTarget() {
    return spanTarget;
}

// Runs are not cut at the row's sides. With pitch 800, a run of 20 pixels at column 790 puts its
// last 10 at the start of the next row, so art that may cross an edge belongs in BlitArtClipped.
void BlitArt(SpanOperator op, const ArtRecord& art, int x, int y) {
    if (!art || !op || !spanTarget.pixels) {
        return;
    }
    const SpanTarget t = spanTarget;
    for (int row = 0; row < art.Height(); ++row) {
        const ptrdiff_t rowBase = RowBase(t, x, y, row);
        art.ForEachRun(row, [&](int column, const uint16_t* pixels, int count) {
            if (InTarget(t, rowBase + column, count)) {
                op(t.pixels + (rowBase + column), pixels, count);
            }
        });
    }
}

void BlitArtClipped(SpanOperator op, const ArtRecord& art, const Rect& clip, int x, int y) {
    if (!art || !op || !spanTarget.pixels) {
        return;
    }
    // Visible columns [first, end) and rows [top, bottom) in art coordinates.
    const VisibleRun cols = ClipRun(x, art.Width(), clip.left, clip.right);
    const VisibleRun rows = ClipRun(y, art.Height(), clip.top, clip.bottom);
    if (cols.Empty() || rows.Empty()) {
        return;
    }
    const int first = cols.first;
    const int end = cols.end;
    const SpanTarget t = spanTarget;
    for (int row = rows.first; row < rows.end; ++row) {
        const ptrdiff_t rowBase = RowBase(t, x, y, row);
        art.ForEachRun(row, [&](int start, const uint16_t* pixels, int count) {
            int from = start;
            int to = start + count;
            // With first 6, a run of 8 pixels at column 2 skips 4 pixels and covers columns 6 to
            // 9. A run wholly left of first ends up with from at or past to and is dropped below.
            if (from < first) {
                pixels += first - from;
                from = first;
            }
            if (to > end) {
                to = end;
            }
            if (from < to && InTarget(t, rowBase + from, to - from)) {
                op(t.pixels + (rowBase + from), pixels, to - from);
            }
        });
    }
}

void SkipDrawHandler::startup() {
    KVReport::message("SkipDrawHandler::startup: begin.\n");
}

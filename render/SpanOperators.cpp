/*
 * Turns one horizontal run of source pixels into destination pixels by plain copy, hue
 * recolouring, weighted blending, per-channel table blending or the recolouring of strongly red
 * pixels. One process-wide state holds the current hue record, the table slots and the selected
 * table. SetSpanHue and SelectBlendTable have to run before the hue and table spans, which read
 * that state once at the start of a call. The Opaque functions and SpanTextHue keep the
 * destination's value where the source pixel is 0; the others let a 0 pixel change it.
 */
#include "render/SpanOperators.h"

#include <cstring>

#include "app/Settings.h"
#include "platform/PixelLoops.h"
#include "render/HueManager.h"
#include "render/MixingTables.h"
#include "render/PixelFormat.h"

namespace {

const uint16_t kZeroTable[32 * 32] = {};

struct SpanState {
    int hue = 0;
    // Borrowed pointers: a table given to SetMixingTable has to outlive its use here.
    const uint16_t* tables[kMixingTableCount] = {};
    // A pointer and not a slot number, so replacing a slot's table shows up only after the next
    // SelectBlendTable.
    const uint16_t* selected = kZeroTable;
};

// Slot 0 the zero table, slots 1 to 7 the blend modes' tables.
void RegisterBuiltTables(SpanState& s) {
    s.tables[0] = kZeroTable;
    for (int slot = 1; slot < kMixingTableCount; ++slot) {
        s.tables[slot] = MixingTable(slot);
    }
}

SpanState& State() {
    // Built on the first call, so the mixing tables are not asked for before something needs them.
    static SpanState state = [] {
        SpanState s;
        RegisterBuiltTables(s);
        return s;
    }();
    return state;
}

const uint16_t* HueColours() {
    return HueManager::Record(State().hue).colors;
}

// Bits 5 and up hold red and green, the low ten bits green and blue, so equality means all three
// channels match: 0x4210 gives 0x210 on both sides. A pixel with bit 15 set never passes, and 0
// counts as grey, so callers that treat 0 as transparent test for it first.
inline bool IsGrey(uint16_t s) {
    return (s >> 5) == (s & 0x3FF);
}

// c over d, three quarters c; never 0.
inline uint16_t Blend34(uint16_t c, uint16_t d) {
    using namespace pixel;
    // Works on all three channels at once: (d/4 + c/4) + c/2, with the masks applied before the
    // shifts. The final 1 sets the lowest blue bit, so even black over black gives 1, which the
    // Opaque functions do not take for transparent.
    return static_cast<uint16_t>(((((d & kQuarterMask) + (c & kQuarterMask)) >> 1) + (c & kHalfMask)) >> 1 |
                                 1);
}

inline uint16_t TableBlend(const uint16_t* table, uint16_t s, uint16_t d) {
    // The destination channel picks the row and the source channel the column: destination 2 and
    // source 5 read entry 69. The mask keeps an entry within five bits, so it cannot spill into
    // the neighbouring channel.
    const int r = table[pixel::Red(d) * 32 + pixel::Red(s)] & 31;
    const int g = table[pixel::Green(d) * 32 + pixel::Green(s)] & 31;
    const int b = table[pixel::Blue(d) * 32 + pixel::Blue(s)] & 31;
    return pixel::Make(r, g, b);
}

} // namespace

void SetSpanHue(int record) {
    State().hue = record;
}

int GetSpanHue() {
    return State().hue;
}

void SetMixingTable(int slot, const uint16_t* table) {
    // Slot 0 stays the all-zero table of the plain mode.
    if (slot > 0 && slot < kMixingTableCount) {
        // The table needs 32 * 32 entries, since TableBlend indexes it without a size check.
        State().tables[slot] = table ? table : kZeroTable;
    }
}

const uint16_t* GetMixingTable(int slot) {
    return slot >= 0 && slot < kMixingTableCount ? State().tables[slot] : kZeroTable;
}

bool IsPlainDrawMode(int drawMode) {
    return (drawMode & 0xF) == 0;
}

// Modes 2 to 7 use the slot of their own number, 0 the zero table, and 1 and 8 to 15 share slot 1.
// The result is the mode and not the slot: 0x1A selects slot 1 and returns 10.
int SelectBlendTable(int drawMode) {
    const int mode = drawMode & 0xF;
    int slot = mode;
    if (mode >= 8 || mode == 1) {
        slot = 1;
    }
    State().selected = State().tables[slot];
    return mode;
}

const uint16_t* GetSelectedBlendTable() {
    return State().selected;
}

void ResetSpanState() {
    SpanState& s = State();
    s.hue = 0;
    RegisterBuiltTables(s);
    // RegisterBuiltTables leaves the selection alone, so without this line a table set earlier
    // could stay selected.
    s.selected = kZeroTable;
}

void SpanCopy(uint16_t* dst, const uint16_t* src, int count) {
    // A negative count would turn into a huge size in the cast below. memmove also allows the two
    // runs to overlap.
    if (count > 0) {
        std::memmove(dst, src, static_cast<size_t>(count) * sizeof(uint16_t));
    }
}

KORVANE_PIXEL_LOOP void SpanCopyOpaque(uint16_t* dst, const uint16_t* src, int count) {
    // A select rather than a skipped store, so that the loop vectorises: a transparent pixel
    // writes the destination's own value back.
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        const uint16_t d = dst[i];
        dst[i] = s != 0 ? s : d;
    }
}

void SpanHue(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        // There is no test for 0 here: such a pixel is written as the record's first colour.
        dst[i] = hue[pixel::Red(src[i])];
    }
}

void SpanHueOpaque(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s != 0) {
            dst[i] = hue[pixel::Red(s)];
        }
    }
}

// Like SpanHue, but the green channel picks the colour, which matters for source pixels that are
// not grey.
void SpanHueByGreen(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        dst[i] = hue[pixel::Green(src[i])];
    }
}

void SpanHuePartial(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        // Non-grey pixels keep their own colour. The test for 0 is needed because 0 is grey and
        // would otherwise become the record's first colour.
        dst[i] = (s != 0 && IsGrey(s)) ? hue[pixel::Red(s)] : s;
    }
}

void SpanHuePartialOpaque(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s != 0) {
            dst[i] = IsGrey(s) ? hue[pixel::Red(s)] : s;
        }
    }
}

void SpanBlend(uint16_t* dst, const uint16_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = Blend34(src[i], dst[i]);
    }
}

void SpanBlendOpaque(uint16_t* dst, const uint16_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s != 0) {
            dst[i] = Blend34(s, dst[i]);
        }
    }
}

void SpanBlendDst(uint16_t* dst, const uint16_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        // The arguments are swapped against SpanBlend, so the destination keeps three quarters of
        // the weight.
        dst[i] = Blend34(dst[i], src[i]);
    }
}

void SpanHalfBlendOpaque(uint16_t* dst, const uint16_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s != 0) {
            // Equal halves of both pixels; as in Blend34, the low bit keeps the result from being
            // 0.
            dst[i] = static_cast<uint16_t>((((dst[i] & pixel::kHalfMask) + (s & pixel::kHalfMask)) >> 1) | 1);
        }
    }
}

void SpanHueBlend(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        dst[i] = Blend34(hue[pixel::Red(src[i])], dst[i]);
    }
}

void SpanHueBlendOpaque(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        // Transparency is decided on the source pixel and not on the hue colour, so a hue colour
        // of 0 is still blended in.
        if (s != 0) {
            dst[i] = Blend34(hue[pixel::Red(s)], dst[i]);
        }
    }
}

void SpanHuePartialBlend(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        // Only grey pixels are hued and blended; any other pixel, 0 included, replaces the
        // destination unblended.
        dst[i] = (s != 0 && IsGrey(s)) ? Blend34(hue[pixel::Red(s)], dst[i]) : s;
    }
}

void SpanHuePartialBlendOpaque(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s != 0) {
            dst[i] = IsGrey(s) ? Blend34(hue[pixel::Red(s)], dst[i]) : s;
        }
    }
}

void SpanTableBlend(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* table = State().selected;
    for (int i = 0; i < count; ++i) {
        // A source pixel of 0 goes through the table too, and with the zero table selected the
        // result is 0 for any input.
        dst[i] = TableBlend(table, src[i], dst[i]);
    }
}

void SpanHueTableBlend(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t* table = State().selected;
    const uint16_t* hue = HueColours();
    for (int i = 0; i < count; ++i) {
        dst[i] = TableBlend(table, hue[pixel::Green(src[i])], dst[i]);
    }
}

// Pixels whose red exceeds green plus blue are replaced by the configured colour, dimmed according
// to their red; the rest are copied. Since 0 is not above 0, a 0 pixel is copied as 0.
void SpanCensorBlood(uint16_t* dst, const uint16_t* src, int count) {
    const uint16_t colour = static_cast<uint16_t>(settings.CensoredBloodColor & 0x7FFF);
    const int cr = pixel::Red(colour);
    const int cg = pixel::Green(colour);
    const int cb = pixel::Blue(colour);
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        const int red = pixel::Red(s);
        if (red <= pixel::Green(s) + pixel::Blue(s)) {
            dst[i] = s;
        } else {
            // Adding 1 lets red 31 give the full colour: a channel of 16 becomes 16 * 32 / 32 =
            // 16, while red 15 gives 8.
            dst[i] = pixel::Make(cr * (red + 1) / 32, cg * (red + 1) / 32, cb * (red + 1) / 32);
        }
    }
}

// Leaves the current hue untouched. The extra parameter means it cannot be passed as a
// SpanOperator.
void SpanTextHue(uint16_t* dst, const uint16_t* src, int count, int hue) {
    const uint16_t* colours = HueManager::Record(hue).colors;
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i];
        if (s != 0) {
            dst[i] = IsGrey(s) ? colours[pixel::Red(s)] : s;
        }
    }
}

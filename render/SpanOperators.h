#pragma once
// Span operators: what happens to one horizontal run of pixels on its way into the destination.
// The caller of every blitter chooses one operator per call; the hue operators read the current
// hue record and the table blends the selected mixing table, both set beforehand. All pixels are
// 5:5:5.
#include <cstdint>

using SpanOperator = void (*)(uint16_t* dst, const uint16_t* src, int count);

void SpanCopy(uint16_t* dst, const uint16_t* src, int count);
void SpanCopyOpaque(uint16_t* dst, const uint16_t* src, int count);
void SpanHue(uint16_t* dst, const uint16_t* src, int count);
void SpanHueOpaque(uint16_t* dst, const uint16_t* src, int count);
void SpanHueByGreen(uint16_t* dst, const uint16_t* src, int count);
void SpanHuePartial(uint16_t* dst, const uint16_t* src, int count);
void SpanHuePartialOpaque(uint16_t* dst, const uint16_t* src, int count);
void SpanBlend(uint16_t* dst, const uint16_t* src, int count);
void SpanBlendOpaque(uint16_t* dst, const uint16_t* src, int count);
void SpanBlendDst(uint16_t* dst, const uint16_t* src, int count);
void SpanHalfBlendOpaque(uint16_t* dst, const uint16_t* src, int count);
void SpanHueBlend(uint16_t* dst, const uint16_t* src, int count);
void SpanHueBlendOpaque(uint16_t* dst, const uint16_t* src, int count);
void SpanHuePartialBlend(uint16_t* dst, const uint16_t* src, int count);
void SpanHuePartialBlendOpaque(uint16_t* dst, const uint16_t* src, int count);
void SpanTableBlend(uint16_t* dst, const uint16_t* src, int count);
void SpanHueTableBlend(uint16_t* dst, const uint16_t* src, int count);
void SpanCensorBlood(uint16_t* dst, const uint16_t* src, int count);
// Glyphs: the hue record is given instead of the current hue.
void SpanTextHue(uint16_t* dst, const uint16_t* src, int count, int hue);

// The current hue: a record index of the hue table (callers pass hue h as h - 1).
void SetSpanHue(int record);
int GetSpanHue();

// Mixing tables, 32 x 32 entries indexed [destination channel * 32 + source channel]. Slot 0 is
// the all-zero table of the plain mode, 1 multiply, 2 saturating add, 3 add with product, 4 and 5
// the curved tables, 6 destination minus source, 7 source minus destination. The tables of
// render/MixingTables.h fill slots 1 to 7 from the start; a slot given a null table reads as the
// zero table, and slot 0 cannot be replaced.
constexpr int kMixingTableCount = 8;
void SetMixingTable(int slot, const uint16_t* table);
const uint16_t* GetMixingTable(int slot);

bool IsPlainDrawMode(int drawMode);
// Selects the blending table for a draw mode and returns the mode's low four bits.
int SelectBlendTable(int drawMode);
const uint16_t* GetSelectedBlendTable();

// Tests: current hue 0, the built mixing tables in their slots, the zero table selected.
void ResetSpanState();

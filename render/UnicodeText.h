#pragma once
// Measuring, line breaking, layout and drawing of UTF-16 text with the current Unicode font and
// style (render/UnicodeFont.h). Texts are zero-terminated; a null text is treated as empty
// unless a function says otherwise. Every line of a layout is UNICODE_LINE_HEIGHT pixels high.
#include <cstdint>

#include "render/UnicodeFont.h"

struct Rect;

// The Chinese, Japanese and Korean line-break rule: may a line end between these two characters?
bool UnicodeCanBreak(char16_t previous, char16_t next);

// Advances: a blank moves by the space width; a character with a glyph by x offset + width, one
// more when bold, one more when italic and one more when anti-aliasing is off. These measuring
// functions count a character without a glyph as x offset and width 0.
int UnicodeGetCharWidth(char16_t c);
int UnicodeGetStringWidth(const char16_t* text);
// The first count characters (0 for count <= 0).
int UnicodeGetWidthN(int count, const char16_t* text);
// Up to the first blank, or up to a character k when a break is allowed between characters
// k + 1 and k + 2.
int UnicodeGetWordWidth(const char16_t* text);
// One line of blanks and characters with glyphs (others skipped); height 18, zero 0. A null text
// is logged and measures 0.
void UnicodeCalcInfo(const char16_t* text, int& width, int& height, int& zero);
// Leading characters whose advance is each strictly less than the width still left.
int UnicodeGetFitCount(const char16_t* text, int width);
// The index of the last character of the first line of a text wrapped at width (-1 for an empty
// first line), or -2 when the whole text fits.
int UnicodeFindBreak(const char16_t* text, int width);
// The extent of the wrapped layout: the widest line and 18 per line. A null text leaves the
// outputs unchanged.
void UnicodeCalcInfoWrap(const char16_t* text, int wrapWidth, int& largestWidth, int& height, int& zero);
// The caret after count characters of the wrapped text.
void UnicodeGetWrapEndXY(int count, const char16_t* text, int wrapWidth, int& x, int& y);
// The largest character count whose caret lies within (largestX, largestY).
int UnicodeTrimToFit(const char16_t* text, int wrapWidth, int largestX, int largestY);

// Drawing writes the colour unchanged into 16-bit pixels (pitch in pixels) inside the clip rect,
// which the caller keeps within the destination. (x, y) is the top-left of the line.
void UnicodeDrawString(uint16_t* destination, int pitch, const char16_t* text, int x, int y, uint16_t colour,
                       const Rect& clip);
// Characters whose index lies from selectionStart to selectionEnd (both included) use the
// selection colour.
void UnicodeDrawStringSelected(uint16_t* destination, int pitch, const char16_t* text, int x, int y,
                               uint16_t colour, const Rect& clip, uint16_t selectionColour,
                               int selectionStart, int selectionEnd);
// Line k at y + 18 k, at x or, centred, at x + (wrap width - line width) / 2.
void UnicodeDrawStringWrap(uint16_t* destination, int wrapWidth, int pitch, const char16_t* text, int x,
                           int y, uint16_t colour, const Rect& clip, bool centre);
// The selection is counted over the whole text.
void UnicodeDrawStringWrapSelected(uint16_t* destination, int wrapWidth, int pitch, const char16_t* text,
                                   int x, int y, uint16_t colour, const Rect& clip, uint16_t selectionColour,
                                   int selectionStart, int selectionEnd);

// A 15-bit colour for a text that begins with a colour name (ASCII case ignored), or -1.
int32_t UnicodeColorByName(const char16_t* text);
// "#RRGGBB" reduced to 5:5:5, a decimal number as it is, or -1.
int32_t ParseUnicodeColor(const char16_t* text);

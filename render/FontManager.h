#pragma once
// The 8-bit bitmap fonts of "fonts.mul" and the layout and drawing of single-byte text with them:
// one line, one line cut with an ellipsis, word-wrapped blocks, and the measuring that windows
// use for their layout and for caret placement.
//
// "fonts.mul" holds 25 fonts one after another. Each starts with a header byte, 0 for an absent
// font; a present font has 224 glyph records for the characters 32-255: width, height and descent
// bytes, then width x height little-endian 5:5:5 pixels row by row (0 transparent).
#include <cstddef>
#include <cstdint>

#include "render/Bitmap16.h"
#include "render/Rect.h"

class CFont {
public:
    static constexpr int kFirstChar = 32;
    static constexpr int kGlyphCount = 224;

    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // The glyph of a character 32-255, or null.
    const Bitmap16* Glyph(unsigned c) const {
        return (c >= kFirstChar && c < kFirstChar + kGlyphCount) ? glyphs[c - kFirstChar] : nullptr;
    }
    int Descent(unsigned c) const {
        return (c >= kFirstChar && c < kFirstChar + kGlyphCount) ? descents[c - kFirstChar] : 0;
    }

    // 1: a hue recolours only the grey pixels; 0: every pixel.
    uint32_t greyOnly = 0;
    Bitmap16* glyphs[kGlyphCount];
    // Rows of each glyph below the baseline.
    int32_t descents[kGlyphCount];
};

class FontManager {
public:
    static constexpr int kFontCount = 25;
    // The layout functions keep at most this many bytes of a text.
    static constexpr int kMaxTextBytes = 255;
    static constexpr int kWorkBufferBytes = 512;

    static void startup();
    // Reads "fonts.mul"; a missing file is fatal. 1 when read, 0 otherwise.
    static int LoadFonts();
    // Reads fonts from the bytes of a fonts file. A font whose records run past the end is
    // refused with a log line, together with the fonts after it; false in that case.
    static bool LoadFontsFromBytes(const uint8_t* data, size_t size);
    // A patch replacing font n: the 224 glyph records without the presence byte. The new font
    // starts with the grey-only flag 0, as every newly made font does. False (the old font kept)
    // for a bad number or records that run past the end.
    static bool ReplaceFontFromBytes(int font, const uint8_t* data, size_t size);
    // Replaces every font that "verdata.mul" patches (after LoadVersionFile), each by a new font
    // as ReplaceFontFromBytes does.
    static void ApplyVerdataPatches();
    static void shutdown();
    static const CFont* GetFont(int font);

    // Queries.
    static bool IsFontLoaded(int font);
    static bool HasGlyph(int font, unsigned c);
    static int GetCharWidth(int font, unsigned c);
    static int GetStringWidthN(int font, int count, const char* text);
    // One line's width, height (above + below the baseline) and baseline offset (above - 1);
    // control characters are skipped. 0 for an absent font.
    static int GetStringInfo(int font, const char* text, int& width, int& height, int& baseline);
    // The index of the last character of the first line at this width (a blank at index 2 or
    // later ends a word), or -1 when the text fits; the width reached goes to widthReached.
    static int FindBreak(int font, const char* text, int width, int* widthReached = nullptr);
    static int GetFitCount(int font, const char* text, int width);
    // The extent of the wrapped text as DrawstringBuf lays it out with measured line heights.
    static int CalcInfoWrap(int font, const char* text, int wrapWidth, int& largestWidth, int& totalHeight,
                            int& firstBaseline, int indent);
    // The caret before character index of the wrapped text (no indent).
    static void GetStringWrapEndXY(int font, int index, const char* text, int wrapWidth, int& x, int& y);
    // The largest character count whose caret lies within (largestX, largestY).
    static int TrimToFit(int font, const char* text, int wrapWidth, int largestX, int largestY);

    // Drawing into 16-bit pixels with a pitch in pixels, inside the clip rect (which the caller
    // keeps within the destination). Hue 0 is no hue; hue h uses hue record h - 1. With the
    // ShadedFonts setting glyph rows darken towards their bottom; with use565 the pixels under a
    // glyph are converted to 5:6:5.
    static int DrawGlyph(int font, int x, int baselineY, int hue, unsigned c, uint16_t* destination,
                         int pitch, const Rect& clip);
    static int DrawString(int x, int baselineY, int font, int hue, const char* text, uint16_t* destination,
                          int pitch, const Rect& clip);
    static int DrawStringBufEllips(int x, int baselineY, int font, int hue, const char* text,
                                   uint16_t* destination, int pitch, const Rect& clip);
    static int DrawWideStringBufEllips(int x, int baselineY, int font, int hue, const char16_t* text,
                                       uint16_t* destination, int pitch, const Rect& clip);
    // Word-wrapped text whose first line's top is at y; the total height drawn.
    static int DrawstringBuf(int x, int y, int font, int hue, const char* text, int wrapWidth,
                             uint16_t* destination, int pitch, const Rect& clip, int indent, int lineHeight,
                             bool centre);

    // Tests: every slot empty.
    static void ResetForTests();
};

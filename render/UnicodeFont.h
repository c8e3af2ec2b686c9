#pragma once
// The three 1-bit Unicode fonts and the global text style state that every UTF-16 text is drawn
// with. A font file is a table of 65536 little-endian 32-bit glyph offsets (one per code unit,
// 0 for none) followed by the glyphs: four signed bytes (x offset, y offset, width, height) and
// then height rows of (width + 7) / 8 bytes, leftmost pixel in bit 7 of a row's first byte.
#include <cstddef>
#include <cstdint>

constexpr int UNICODE_FONT_COUNT = 3;
// Every Unicode layout uses lines of this height; the underline lies this far below a line's top.
constexpr int UNICODE_LINE_HEIGHT = 18;
constexpr int UNICODE_UNDERLINE_ROW = 14;
constexpr size_t UNICODE_FONT_TABLE_BYTES = 65536 * 4;

// Masks of the style word.
constexpr uint32_t UNICODE_STYLE_BOLD = 0xB90;
constexpr uint32_t UNICODE_STYLE_ITALIC = 0x1048;
constexpr uint32_t UNICODE_STYLE_UNDERLINE = 0x10120;
constexpr uint32_t UNICODE_STYLE_RIGHT = 0x4000;
constexpr uint32_t UNICODE_STYLE_CENTER = 0x8000;
// Font choice of PushUnicodeStyle: bit 0x2 picks font 2, else the mask 0x704 font 0, else font 1.
constexpr uint32_t UNICODE_STYLE_FONT2 = 0x2;
constexpr uint32_t UNICODE_STYLE_FONT0 = 0x704;

// One glyph as found in a font file. rows points into the file; it holds height rows of
// RowBytes() bytes each, all inside the file.
struct UnicodeGlyph {
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    int height = 0;
    const uint8_t* rows = nullptr;

    int RowBytes() const { return (width + 7) / 8; }
};

// Looks up a code unit in the bytes of one font file. False (and an empty glyph) when the file
// is too short for its offset table, the code unit has no glyph, the glyph's header or rows do
// not lie inside the file, or its width or height is negative.
bool FindUnicodeGlyph(const uint8_t* file, size_t size, char16_t c, UnicodeGlyph& out);

// Maps the three font files from the install folder; a file that does not open is fatal.
void LoadUnicodeFont();
bool UnicodeFontsLoaded();

int GetUnicodeFont();
// Selects a font; font 0 when that font's file is not mapped.
void SetUnicodeFont(int font);

// Saves the current font and style word (one saved level, pushes do not nest), sets the style
// word and selects the font it names. Returns 0.
int PushUnicodeStyle(uint32_t style);
// Restores the saved font and style word.
void PopUnicodeStyle();

uint32_t GetUnicodeStyle();
bool UnicodeIsRightAligned();
bool UnicodeIsCentered();
bool UnicodeIsItalic();
bool UnicodeIsBold();
bool UnicodeIsUnderlined();

int UnicodeGetSpaceWidth();
// A width outside 1-20 is warned about with a message box and stored anyway.
void UnicodeSetSpaceWidth(int width);

bool UnicodeGetAntiAlias();
void UnicodeSetAntiAlias(bool on);

// The server's feature word, kept beside the style state.
uint32_t GetFeatureFlags();
void SetFeatureFlags(uint32_t flags);

// The bit rows of a character's glyph in the current font (loading the fonts first when
// needed), or null with every output 0 when there is none. The blank gives null with the space
// width as its width.
const uint8_t* GetUnicodeGlyph(char16_t c, int& offsetX, int& offsetY, int& width, int& height);
// The same look-up as one record; false when the current font has no glyph (the blank too).
bool GetUnicodeGlyphRecord(char16_t c, UnicodeGlyph& out);
// The bytes of the current font's file (loading the fonts first when needed); null when that
// font is not mapped.
void GetCurrentUnicodeFontFile(const uint8_t*& data, size_t& size);
// True for the blank and for every character the current font has a glyph for.
bool UnicodeHasGlyph(char16_t c);

// Tests and tools: uses the given bytes (kept by the caller) as a font's file and marks the
// fonts loaded; a null pointer leaves that font unmapped.
void UnicodeSetFontData(int font, const uint8_t* data, size_t size);
// Tests: unmaps every font and returns the style state to its initial values.
void UnicodeResetForTests();

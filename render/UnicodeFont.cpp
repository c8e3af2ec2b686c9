/*
 * Keeps the current font, the style word and the bytes of the font files in one global state, and
 * finds glyphs in those bytes. The files are mapped on first need, by a font choice or a glyph
 * request. PushUnicodeStyle and PopUnicodeStyle switch font and style around a piece of text, and
 * the look-ups then use whatever is current. FindUnicodeGlyph does the actual decoding and touches
 * no state, so it works on any bytes handed to it.
 */
#include "render/UnicodeFont.h"

#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "render/UnicodeFontFiles.h"

namespace {

// A borrowed view: the bytes belong to the file mapping or to the caller of UnicodeSetFontData.
struct FontFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct UnicodeStyleState {
    int font = 0;
    uint32_t style = 0;
    int savedFont = 0;
    uint32_t savedStyle = 0;
    int spaceWidth = 8;
    bool antiAlias = false;
    // Means that loading was done, not that each font is there. A font that failed keeps a null
    // pointer and is not tried again at each glyph.
    bool loaded = false;
    uint32_t featureFlags = 0;
    FontFile files[UNICODE_FONT_COUNT];
};

UnicodeStyleState state;

bool IsMapped(int font) {
    return font >= 0 && font < UNICODE_FONT_COUNT && state.files[font].data != nullptr;
}

// The font to select: font 0 when the wanted one is not mapped. The files are mapped first when
// that has not happened yet, so a font chosen before the first glyph request is kept.
int MappedOrZero(int font) {
    if (!state.loaded) {
        LoadUnicodeFont();
    }
    // Font 0 is returned even when it is unmapped itself; the look-up then meets a null file and
    // reports no glyph.
    return IsMapped(font) ? font : 0;
}

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
uint32_t ReadU32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool FindUnicodeGlyph(const uint8_t* file, size_t size, char16_t c, UnicodeGlyph& out) {
    // Cleared before any test, so each failure leaves zeros; Metrics::MeasureAdvance ignores the
    // result and relies on this.
    out = UnicodeGlyph{};
    // The last table entry ends at byte 262143, so this test covers the read below for any code
    // unit. It also keeps size - 5 from wrapping.
    if (!file || size < UNICODE_FONT_TABLE_BYTES) {
        return false;
    }
    const size_t offset = ReadU32LE(file + static_cast<size_t>(c) * 4);
    // The header's four bytes lie inside the file when 1 <= offset <= size - 4; offset 0 (no
    // glyph) wraps round to the largest value, so one test refuses both.
    if (offset - 1 > size - 5) {
        return false;
    }
    const uint8_t* header = file + offset;
    // A negative width or height (as signed bytes) has its top bit set.
    if ((header[2] | header[3]) & 0x80) {
        return false;
    }
    const int offsetX = static_cast<int8_t>(header[0]);
    const int offsetY = static_cast<int8_t>(header[1]);
    const int width = header[2];
    const int height = header[3];
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    // A glyph 9 wide and 12 high needs 2 * 12 = 24 bytes after its header. The subtraction cannot
    // wrap, because the offset was already held to size - 4.
    if (rowBytes * static_cast<size_t>(height) > size - offset - 4) {
        return false;
    }
    out.offsetX = offsetX;
    out.offsetY = offsetY;
    out.width = width;
    out.height = height;
    out.rows = header + 4;
    return true;
}

void LoadUnicodeFont() {
    for (int font = 0; font < UNICODE_FONT_COUNT; ++font) {
        const UnicodeFontFileView view = MapUnicodeFontFile(font);
        state.files[font].data = view.data;
        state.files[font].size = view.size;
    }
    state.loaded = true;
}

bool UnicodeFontsLoaded() {
    return state.loaded;
}

int GetUnicodeFont() {
    return state.font;
}

void SetUnicodeFont(int font) {
    state.font = MappedOrZero(font);
}

// Font 2 is tested first and wins when both choices are present; a style word of 0 gives font 1. A
// second push before the pop overwrites the saved pair.
int PushUnicodeStyle(uint32_t style) {
    state.savedFont = state.font;
    state.savedStyle = state.style;
    state.style = style;
    int font = 1;
    if (style & UNICODE_STYLE_FONT2) {
        font = 2;
    } else if (style & UNICODE_STYLE_FONT0) {
        // One bit of the mask is enough, and the masks overlap: 0x100 alone selects font 0 and
        // also counts as bold and underlined.
        font = 0;
    }
    state.font = MappedOrZero(font);
    return 0;
}

void PopUnicodeStyle() {
    // Checked again because the saved font may have been unmapped since the push.
    state.font = MappedOrZero(state.savedFont);
    state.style = state.savedStyle;
}

uint32_t GetUnicodeStyle() {
    return state.style;
}

bool UnicodeIsRightAligned() {
    return (state.style & UNICODE_STYLE_RIGHT) != 0;
}

bool UnicodeIsCentered() {
    return (state.style & UNICODE_STYLE_CENTER) != 0;
}

bool UnicodeIsItalic() {
    return (state.style & UNICODE_STYLE_ITALIC) != 0;
}

bool UnicodeIsBold() {
    return (state.style & UNICODE_STYLE_BOLD) != 0;
}

bool UnicodeIsUnderlined() {
    return (state.style & UNICODE_STYLE_UNDERLINE) != 0;
}

int UnicodeGetSpaceWidth() {
    return state.spaceWidth;
}

void UnicodeSetSpaceWidth(int width) {
    if (width < 1 || width > 20) {
        platform::ShowMessageBox("UnicodeSetSpaceWidth()", "Unreasonable width of space character.");
    }
    state.spaceWidth = width;
}

bool UnicodeGetAntiAlias() {
    return state.antiAlias;
}

void UnicodeSetAntiAlias(bool on) {
    state.antiAlias = on;
}

uint32_t GetFeatureFlags() {
    return state.featureFlags;
}

void SetFeatureFlags(uint32_t flags) {
    state.featureFlags = flags;
}

bool GetUnicodeGlyphRecord(char16_t c, UnicodeGlyph& out) {
    if (!state.loaded) {
        LoadUnicodeFont();
    }
    // The blank is refused even if the font file holds a glyph for it, so its width comes from the
    // style state alone.
    if (c == u' ') {
        out = UnicodeGlyph{};
        return false;
    }
    const FontFile& file = state.files[MappedOrZero(state.font)];
    return FindUnicodeGlyph(file.data, file.size, c, out);
}

const uint8_t* GetUnicodeGlyph(char16_t c, int& offsetX, int& offsetY, int& width, int& height) {
    UnicodeGlyph glyph;
    const bool found = GetUnicodeGlyphRecord(c, glyph);
    offsetX = glyph.offsetX;
    offsetY = glyph.offsetY;
    // The record is empty for a blank, so the width has to be put in here.
    width = (c == u' ') ? state.spaceWidth : glyph.width;
    height = glyph.height;
    return found ? glyph.rows : nullptr;
}

void GetCurrentUnicodeFontFile(const uint8_t*& data, size_t& size) {
    if (!state.loaded) {
        LoadUnicodeFont();
    }
    const FontFile& file = state.files[MappedOrZero(state.font)];
    data = file.data;
    size = file.size;
}

bool UnicodeHasGlyph(char16_t c) {
    UnicodeGlyph glyph;
    return c == u' ' || GetUnicodeGlyphRecord(c, glyph);
}

void UnicodeSetFontData(int font, const uint8_t* data, size_t size) {
    if (font < 0 || font >= UNICODE_FONT_COUNT) {
        return;
    }
    state.files[font].data = data;
    state.files[font].size = data ? size : 0;
    // Stops the first look-up from loading the files and replacing these bytes.
    state.loaded = true;
}

void UnicodeResetForTests() {
    UnmapUnicodeFontFiles();
    // Drops the views of the files just unmapped and clears the loaded mark, so the next request
    // maps them afresh.
    state = UnicodeStyleState{};
}

#pragma once
// Simple 16-bit pictures for the forge's art: a canvas of 5:5:5 pixels (0 is transparent) with
// the few drawing calls the writers need, a small block font for labels, and the encoders of the
// three picture formats (land diamonds, run-length item art, gump art) and animation frames.
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

constexpr uint16_t Rgb(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
}
// A small deterministic hash for texture noise (same bytes on every run).
inline uint32_t Noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Scales a colour's channels by num / den (darker or lighter shades of one colour).
uint16_t Shade(uint16_t colour, int num, int den);

class Picture {
public:
    Picture(int width, int height, uint16_t fill = 0);
    int Width() const { return w; }
    int Height() const { return h; }
    uint16_t At(int x, int y) const;
    void Set(int x, int y, uint16_t c);
    void FillRect(int x, int y, int width, int height, uint16_t c);
    // A frame `thickness` pixels wide inside the rectangle.
    void Frame(int x, int y, int width, int height, int thickness, uint16_t c);
    // A raised (or sunken) bevel: light top-left, dark bottom-right.
    void Bevel(int x, int y, int width, int height, uint16_t light, uint16_t dark);
    void Line(int x0, int y0, int x1, int y1, uint16_t c);
    void FillCircle(int cx, int cy, int radius, uint16_t c);
    // Upper-case letters, digits and a few signs in the 5 x 7 block font, `scale` pixels per dot.
    void Text(int x, int y, const std::string& text, uint16_t c, int scale = 1);
    static int TextWidth(const std::string& text, int scale = 1);
    // Draws text centred in the rectangle.
    void TextCentred(int x, int y, int width, int height, const std::string& text, uint16_t c, int scale = 1);
    const std::vector<uint16_t>& Pixels() const { return px; }

private:
    int w;
    int h;
    std::vector<uint16_t> px;
};

// A small labelled push button (blue face, light label, gold under the mouse); state 0 normal,
// 1 pressed, 2 under the mouse. The OK buttons of the amount window and the yes/no question share
// it, as they share the art under the mouse.
Picture SmallButton(const std::string& label, int width, int height, int state);

// One glyph of the block font: 7 rows of 5 bits (bit 4 is the leftmost column); null for a
// character the font lacks.
const uint8_t* BlockGlyph(char c);

// A 44 x 44 land diamond in the art file's fixed 2,048-byte form (rows widening to 44 pixels and
// narrowing again, then padding).
std::vector<uint8_t> EncodeLandArt(const Picture& diamond);
// Item art: header word, width, height, row offsets and (skip, count, pixels) runs per row.
std::vector<uint8_t> EncodeItemArt(const Picture& picture);
// Gump art: per-row word offsets then (colour | length << 16) runs; the index extra word is
// width << 16 | height.
std::vector<uint8_t> EncodeGumpArt(const Picture& picture);
inline uint32_t GumpExtra(const Picture& p) {
    return (static_cast<uint32_t>(p.Width()) << 16) | static_cast<uint32_t>(p.Height());
}

// An animation frame of palette indices (0 is transparent) with its anchor.
struct AnimFrame {
    int width = 0;
    int height = 0;
    int anchorX = 0;            // the anchor's column inside the frame
    int anchorY = 0;            // rows from the frame's bottom edge up to the anchor
    std::vector<uint8_t> index; // width * height palette indices
};
// An animation record: 256-colour palette, frame count, frame offsets and the run lists.
std::vector<uint8_t> EncodeAnimation(const std::vector<uint16_t>& palette,
                                     const std::vector<AnimFrame>& frames);

} // namespace forge

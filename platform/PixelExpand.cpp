#include "platform/PixelExpand.h"

#include <SDL.h>

namespace platform {

bool PixelExpander::Configure(PixelFormat format, uint32_t targetFormat) {
    ready = false;
    from = format;
    target = targetFormat;
    if (SDL_BYTESPERPIXEL(targetFormat) != 4 || SDL_ISPIXELFORMAT_INDEXED(targetFormat)) {
        return false;
    }
    const bool is565 = format == PixelFormat::RGB565;
    redShift = is565 ? 11 : 10;
    greenMask = is565 ? 0x3F : 0x1F;
    // One row of sample pixels: every value of red, of green and of blue with the other two 0.
    uint16_t samples[32 + 64 + 32] = {};
    for (uint16_t v = 0; v < 32; ++v) {
        samples[v] = static_cast<uint16_t>(v << redShift);
        samples[96 + v] = v;
    }
    for (uint16_t v = 0; v <= greenMask; ++v) {
        samples[32 + v] = static_cast<uint16_t>(v << 5);
    }
    uint32_t widened[32 + 64 + 32] = {};
    const int width = static_cast<int>(std::size(samples));
    if (SDL_ConvertPixels(width, 1, is565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555, samples, width * 2,
                          targetFormat, widened, width * 4) != 0) {
        return false;
    }
    // The OR of three entries is a pixel when black is the bits every pixel has (alpha) and
    // each channel's entries add only their own bits to it.
    const uint32_t black = widened[0];
    uint32_t channels[3] = {};
    for (int i = 0; i < width; ++i) {
        if ((widened[i] & black) != black) {
            return false;
        }
        channels[i < 32 ? 0 : i < 96 ? 1 : 2] |= widened[i] & ~black;
    }
    if ((channels[0] & channels[1]) != 0 || (channels[0] & channels[2]) != 0 || (channels[1] & channels[2]) != 0) {
        return false;
    }
    for (int v = 0; v < 32; ++v) {
        red[v] = widened[v];
        blue[v] = widened[96 + v];
    }
    for (int v = 0; v < 64; ++v) {
        green[v] = widened[32 + v];
    }
    ready = true;
    return true;
}

void PixelExpander::ExpandRows(const uint16_t* source, size_t sourcePitch, uint32_t* out, size_t outPitch,
                               int width, int height) const {
    for (int y = 0; y < height; ++y) {
        const uint16_t* in = source + static_cast<size_t>(y) * sourcePitch;
        uint32_t* row = out + static_cast<size_t>(y) * outPitch;
        for (int x = 0; x < width; ++x) {
            row[x] = Expand(in[x]);
        }
    }
}

} // namespace platform

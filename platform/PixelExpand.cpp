#include "platform/PixelExpand.h"

#include "platform/PixelLoops.h"

#include <SDL.h>

#include <algorithm>
#include <bit>

namespace platform {
namespace {

uint32_t Widen(uint32_t value, const ChannelWidening& w) {
    return ((value * w.multiplier + w.bias) >> w.shift) << w.place;
}

KORVANE_PIXEL_LOOP void WidenRow(const uint16_t* __restrict in, uint32_t* __restrict out, int width,
                                 uint32_t redAt, uint32_t greenMask, const ChannelWidening red,
                                 const ChannelWidening green, const ChannelWidening blue, uint32_t alpha) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        out[x] = Widen((p >> redAt) & 0x1F, red) | Widen((p >> 5) & greenMask, green) |
                 Widen(p & 0x1F, blue) | alpha;
    }
}

} // namespace

// The table's entries less black, as ((value * multiplier + bias) >> shift) placed by a shift,
// when some multiplier that maps the top value near its entry, with some bias, gives every
// entry exactly. Each entry bounds the bias from both sides; a bias within all the bounds does.
bool PixelExpander::FindWidening(const uint32_t* table, int count, uint32_t black, ChannelWidening& out) {
    uint32_t bits = 0;
    for (int v = 0; v < count; ++v) {
        bits |= table[v] & ~black;
    }
    if (bits == 0) {
        return false;
    }
    out.place = static_cast<uint32_t>(std::countr_zero(bits)); // the channel's lowest bit
    const int64_t wideTop = (table[count - 1] & ~black) >> out.place;
    const int64_t last = count - 1;
    for (uint32_t shift = 0; shift <= 16; ++shift) {
        const int64_t step = int64_t{1} << shift;
        const int64_t lowest = std::max<int64_t>(0, (wideTop << shift) / last - 1);
        const int64_t highest = ((wideTop + 1) << shift) / last + 1;
        for (int64_t multiplier = lowest; multiplier <= highest; ++multiplier) {
            int64_t biasLow = 0;
            int64_t biasHigh = step - 1;
            for (int v = 0; v < count && biasLow <= biasHigh; ++v) {
                const uint32_t entry = table[v] & ~black;
                const int64_t wide = entry >> out.place;
                if ((static_cast<uint32_t>(wide) << out.place) != entry) {
                    return false; // not one run of bits
                }
                biasLow = std::max(biasLow, wide * step - v * multiplier);
                biasHigh = std::min(biasHigh, (wide + 1) * step - 1 - v * multiplier);
            }
            if (biasLow <= biasHigh) {
                out.multiplier = static_cast<uint32_t>(multiplier);
                out.bias = static_cast<uint32_t>(biasLow);
                out.shift = shift;
                return true;
            }
        }
    }
    return false;
}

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
    if (SDL_ConvertPixels(width, 1, is565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555, samples,
                          width * 2, targetFormat, widened, width * 4) != 0) {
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
    if ((channels[0] & channels[1]) != 0 || (channels[0] & channels[2]) != 0 ||
        (channels[1] & channels[2]) != 0) {
        return false;
    }
    for (int v = 0; v < 32; ++v) {
        red[v] = widened[v];
        blue[v] = widened[96 + v];
    }
    for (int v = 0; v < 64; ++v) {
        green[v] = widened[32 + v];
    }
    alpha = black;
    arithmetic = FindWidening(red, 32, black, redWidening) &&
                 FindWidening(green, static_cast<int>(greenMask) + 1, black, greenWidening) &&
                 FindWidening(blue, 32, black, blueWidening);
    ready = true;
    return true;
}

void PixelExpander::ExpandRows(const uint16_t* source, size_t sourcePitch, uint32_t* out, size_t outPitch,
                               int width, int height) const {
    for (int y = 0; y < height; ++y) {
        const uint16_t* in = source + static_cast<size_t>(y) * sourcePitch;
        uint32_t* row = out + static_cast<size_t>(y) * outPitch;
        if (arithmetic) {
            WidenRow(in, row, width, static_cast<uint32_t>(redShift), greenMask, redWidening, greenWidening,
                     blueWidening, alpha);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            row[x] = Expand(in[x]);
        }
    }
}

} // namespace platform

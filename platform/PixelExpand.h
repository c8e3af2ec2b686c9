#pragma once
// Widening the 16-bit picture into a window surface of 32-bit pixels, the same pixels SDL's own
// converter makes (which the full-screen path uses) but without its general per-pixel work.
// SDL's converter itself fills a small table per channel of the widened, already placed,
// values, so the picture looks the same whichever of the two converts it. When each channel's
// widening is a multiply and a shift (as SDL's rules are), rows are widened by that arithmetic,
// a loop the compiler vectorises; otherwise the 32-bit pixel is the OR of three table entries.
#include "platform/FrontImage.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// One channel widened as ((value * multiplier + bias) >> shift) << place.
struct ChannelWidening {
    uint32_t multiplier = 0;
    uint32_t bias = 0;
    uint32_t shift = 0;
    uint32_t place = 0;
};

class PixelExpander {
public:
    // Builds the tables for pixels of the given format going to pixels of the given SDL pixel
    // format. False, and not ready, when that is not a format of 32-bit pixels SDL converts to;
    // From and Target tell the formats last set up for, whether it succeeded or not (Target is
    // 0, SDL's unknown format, before the first).
    bool Configure(PixelFormat from, uint32_t targetFormat);
    bool Ready() const { return ready; }
    PixelFormat From() const { return from; }
    uint32_t Target() const { return target; }
    // Whether rows are widened by arithmetic rather than by the tables.
    bool Arithmetic() const { return arithmetic; }

    uint32_t Expand(uint16_t pixel) const {
        return red[(pixel >> redShift) & 0x1F] | green[(pixel >> 5) & greenMask] | blue[pixel & 0x1F];
    }
    // width x height pixels; the pitches count pixels from one row to the next.
    void ExpandRows(const uint16_t* source, size_t sourcePitch, uint32_t* out, size_t outPitch, int width,
                    int height) const;

private:
    static bool FindWidening(const uint32_t* table, int count, uint32_t black, ChannelWidening& out);

    bool ready = false;
    bool arithmetic = false;
    ChannelWidening redWidening;
    ChannelWidening greenWidening;
    ChannelWidening blueWidening;
    uint32_t alpha = 0;
    PixelFormat from = PixelFormat::RGB555;
    uint32_t target = 0;
    int redShift = 10;
    uint32_t greenMask = 0x1F;
    uint32_t red[32] = {};
    uint32_t green[64] = {};
    uint32_t blue[32] = {};
};

} // namespace platform

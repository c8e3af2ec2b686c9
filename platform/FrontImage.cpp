#include "platform/FrontImage.h"

#include "platform/Events.h"

namespace platform {

FrontImage::FrontImage(int w, int h, PixelFormat f) : format(f) {
    Resize(w, h);
}

void FrontImage::Resize(int w, int h) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pitch = width;
    pixels.assign(static_cast<size_t>(pitch) * height, 0);
    MarkDirty();
}

void FrontImage::MarkDirty() {
    if (!dirty.exchange(true, std::memory_order_acq_rel)) {
        WakeEventWait();
    }
}

void FrontImage::SetFormat(PixelFormat f) {
    format = f;
    MarkDirty();
}

} // namespace platform

#pragma once
// BackgroundCache: the art a window draws under its texts, kept between redraws. A window whose
// texts change with every key (a profile, a book page) copies it instead of decoding its art
// again; it is drawn anew when the picture's size, the window's own key (which pieces it shows)
// or the art it comes from (the gump art source, the pixel format) changes.
#include "render/Bitmap16.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"

#include <cstdint>

class BackgroundCache {
public:
    // Leaves picture holding the background for key: draw(picture) paints it onto a cleared
    // picture when the kept copy does not fit.
    template <typename Draw> void CopyTo(Bitmap16& picture, uint32_t key, Draw&& draw) {
        const RecordSource* source = GetGumpArtRecordSource();
        const bool use565 = GraphicManager::Use565();
        if (!valid_ || kept_.width != picture.width || kept_.height != picture.height || key_ != key ||
            source_ != source || use565_ != use565) {
            kept_.Resize(picture.width, picture.height);
            draw(kept_);
            valid_ = true;
            key_ = key;
            source_ = source;
            use565_ = use565;
        }
        picture.pixels = kept_.pixels;
    }
    // The next copy draws the background again.
    void Forget() { valid_ = false; }

private:
    Bitmap16 kept_;
    bool valid_ = false;
    uint32_t key_ = 0;
    const RecordSource* source_ = nullptr;
    bool use565_ = false;
};

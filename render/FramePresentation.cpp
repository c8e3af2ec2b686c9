#include "render/FramePresentation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/PixelLoops.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"

namespace {

DisplayDevice* displayDevice = nullptr;

DisplayState& StateRef() {
    static DisplayState state;
    return state;
}

enum class Conversion { None, To565, To555 };

// The conversions are one plain loop each, which the compiler turns into vector code.
KORVANE_PIXEL_LOOP void ConvertTo565(uint16_t* __restrict dst, const uint16_t* __restrict src, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        dst[i] = pixel::To565(src[i]);
    }
}

KORVANE_PIXEL_LOOP void ConvertTo555(uint16_t* __restrict dst, const uint16_t* __restrict src, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        dst[i] = pixel::To555(src[i]);
    }
}

// Copies count pixels converting between layouts.
void CopyPixels(uint16_t* dst, const uint16_t* src, size_t count, Conversion conversion) {
    switch (conversion) {
    case Conversion::None:
        std::memcpy(dst, src, count * sizeof(uint16_t));
        break;
    case Conversion::To565:
        ConvertTo565(dst, src, count);
        break;
    case Conversion::To555:
        ConvertTo555(dst, src, count);
        break;
    }
}

// Where a run of pixels lands in the destination (its first pixel's offset there, the
// destination's pitch and the width of the picture) and where to record what it changed.
struct RunPlace {
    size_t offset;
    size_t pitch;
    int width;
    ChangedArea* changed;
};

// Records that pixels [first, end) of a run were written: within one row the row piece, across
// rows the rows' whole width.
void RecordRun(const RunPlace& place, size_t first, size_t end) {
    if (!place.changed || end <= first || place.pitch == 0) {
        return;
    }
    const size_t a = place.offset + first;
    const size_t b = place.offset + end - 1;
    const int rowA = static_cast<int>(a / place.pitch);
    const int rowB = static_cast<int>(b / place.pitch);
    if (rowA == rowB) {
        place.changed->Add(Rect{static_cast<int32_t>(a % place.pitch), rowA,
                                static_cast<int32_t>(b % place.pitch) + 1, rowA + 1});
    } else {
        place.changed->Add(Rect{0, rowA, place.width, rowB + 1});
    }
}

// A written stretch that spans at most this many rows is narrowed to the rows and columns that
// differ, so that a small change (a figure walking) is shown as a small rectangle. Wider
// stretches, and runs that differ in every block, are broad changes and are recorded by their
// rows.
constexpr size_t NARROW_ROWS = 128;

// Pixels compared at a time while looking for the edges of a change.
constexpr size_t EDGE_STEP = 8;

bool SameStep(const uint16_t* a, const uint16_t* b) {
    return std::memcmp(a, b, EDGE_STEP * sizeof(uint16_t)) == 0;
}

// The first and the last pixel of [from, to) where the two differ; there is one.
size_t FirstDifference(const uint16_t* dst, const uint16_t* src, size_t from, size_t to) {
    size_t at = from;
    while (at + EDGE_STEP <= to && SameStep(dst + at, src + at)) {
        at += EDGE_STEP;
    }
    while (dst[at] == src[at]) {
        ++at;
    }
    return at;
}

size_t LastDifference(const uint16_t* dst, const uint16_t* src, size_t from, size_t to) {
    size_t end = to;
    while (end >= from + EDGE_STEP && SameStep(dst + end - EDGE_STEP, src + end - EDGE_STEP)) {
        end -= EDGE_STEP;
    }
    size_t at = end - 1;
    while (dst[at] == src[at]) {
        --at;
    }
    return at;
}

// Records the stretch [first, end) of a run before it is written: narrowed where it spans a few
// rows of a destination whose pitch is the picture's width, else by its rows.
void RecordStretch(const RunPlace& place, const uint16_t* dst, const uint16_t* src, size_t first,
                   size_t end) {
    if (!place.changed || end <= first || place.pitch == 0) {
        return;
    }
    const size_t pitch = place.pitch;
    const size_t a = place.offset + first;
    const size_t b = place.offset + end - 1;
    const size_t rowA = a / pitch;
    const size_t rowB = b / pitch;
    if (rowA == rowB || rowB - rowA >= NARROW_ROWS || pitch != static_cast<size_t>(place.width)) {
        RecordRun(place, first, end);
        return;
    }
    size_t left = pitch;
    size_t right = 0;
    size_t top = rowB + 1;
    size_t bottom = 0;
    for (size_t row = rowA; row <= rowB; ++row) {
        const size_t from = std::max(row * pitch, a) - place.offset;
        const size_t to = std::min((row + 1) * pitch, b + 1) - place.offset;
        if (std::memcmp(dst + from, src + from, (to - from) * sizeof(uint16_t)) == 0) {
            continue;
        }
        const size_t l = FirstDifference(dst, src, from, to);
        const size_t r = LastDifference(dst, src, from, to);
        left = std::min(left, (place.offset + l) % pitch);
        right = std::max(right, (place.offset + r) % pitch);
        top = std::min(top, row);
        bottom = row;
    }
    if (top > bottom) {
        return;
    }
    place.changed->Add(Rect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                            static_cast<int32_t>(right) + 1, static_cast<int32_t>(bottom) + 1});
}

// Copies a run of count pixels that is contiguous in both buffers. Without a conversion the run
// is compared block by block: a block that already holds the frame is neither written nor
// recorded, and each stretch of blocks that differ goes as one copy.
void CopyRun(uint16_t* dst, const uint16_t* src, size_t count, Conversion conversion, const RunPlace& place) {
    if (conversion != Conversion::None) {
        CopyPixels(dst, src, count, conversion);
        RecordRun(place, 0, count);
        return;
    }
    size_t stretch = 0; // where the stretch of differing blocks began
    bool inStretch = false;
    for (size_t at = 0; at < count; at += PRESENT_COMPARE_BLOCK) {
        const size_t n = std::min(PRESENT_COMPARE_BLOCK, count - at);
        const bool differs = std::memcmp(dst + at, src + at, n * sizeof(uint16_t)) != 0;
        if (differs && !inStretch) {
            stretch = at;
            inStretch = true;
        } else if (!differs && inStretch) {
            RecordStretch(place, dst, src, stretch, at);
            std::memcpy(dst + stretch, src + stretch, (at - stretch) * sizeof(uint16_t));
            inStretch = false;
        }
    }
    if (inStretch) {
        // A run that differs in every block is a broad change: recorded by its rows.
        if (stretch == 0) {
            RecordRun(place, 0, count);
        } else {
            RecordStretch(place, dst, src, stretch, count);
        }
        std::memcpy(dst + stretch, src + stretch, (count - stretch) * sizeof(uint16_t));
    }
}

// The linear ring copy: destination index k from dstStart on lands at row k / width and column
// k % width of the surface. Where the surface's pitch is the width the run is contiguous there
// too and goes as one; otherwise it is cut at every row end.
void CopyRing(uint16_t* surface, const uint16_t* back, size_t dstStart, size_t srcStart, int surfacePitch,
              size_t count, size_t width, Conversion conversion, ChangedArea* changed) {
    if (!surface || !back || width == 0 || surfacePitch <= 0 || count == 0) {
        return;
    }
    const size_t pitch = static_cast<size_t>(surfacePitch);
    if (pitch == width) {
        CopyRun(surface + dstStart, back + srcStart, count, conversion,
                RunPlace{dstStart, pitch, static_cast<int>(width), changed});
        return;
    }
    size_t k = dstStart;
    size_t s = srcStart;
    while (count > 0) {
        const size_t row = k / width;
        const size_t col = k % width;
        const size_t run = std::min(count, width - col);
        const size_t at = row * pitch + col;
        CopyRun(surface + at, back + s, run, conversion,
                RunPlace{at, pitch, static_cast<int>(width), changed});
        k += run;
        s += run;
        count -= run;
    }
}

// Copies the rect (screen coordinates) of the ring whose effective start is s into the target,
// row by row, only where it differs, and records the box of what differed. Screen pixel (x, y)
// shows buffer element (s + y * width + x) mod N, so a row of the rect is one run of the buffer
// or, where it crosses the buffer's end, two.
void CopyRectOfRing(const PixelTarget& target, const uint16_t* back, size_t s, const Rect& rect,
                    ChangedArea* changed) {
    const size_t width = static_cast<size_t>(BackBuffer::Pitch());
    const size_t size = BackBuffer::Size();
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, BackBuffer::Pitch()),
                 std::min(rect.bottom, BackBuffer::Rows())};
    if (r.IsEmpty() || size == 0) {
        return;
    }
    const size_t count = static_cast<size_t>(r.Width());
    const size_t pitch = static_cast<size_t>(target.pitch);
    size_t left = count;
    size_t right = 0;
    int top = r.bottom;
    int bottom = r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        uint16_t* dst = target.pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(r.left);
        const size_t from = (s + static_cast<size_t>(y) * width + static_cast<size_t>(r.left)) % size;
        const size_t first = std::min(count, size - from); // the part before the buffer's end
        bool differs = false;
        size_t l = 0;
        size_t e = 0;
        if (std::memcmp(dst, back + from, first * sizeof(uint16_t)) != 0) {
            l = FirstDifference(dst, back + from, 0, first);
            e = LastDifference(dst, back + from, 0, first) + 1;
            differs = true;
        }
        if (first < count && std::memcmp(dst + first, back, (count - first) * sizeof(uint16_t)) != 0) {
            if (!differs) {
                l = first + FirstDifference(dst + first, back, 0, count - first);
            }
            e = first + LastDifference(dst + first, back, 0, count - first) + 1;
            differs = true;
        }
        if (!differs) {
            continue;
        }
        // The differing stretch [l, e) of the row, in at most two pieces of the buffer.
        if (l < first) {
            const size_t end = std::min(e, first);
            std::memcpy(dst + l, back + from + l, (end - l) * sizeof(uint16_t));
        }
        if (e > first) {
            const size_t begin = std::max(l, first);
            std::memcpy(dst + begin, back + (begin - first), (e - begin) * sizeof(uint16_t));
        }
        left = std::min(left, l);
        right = std::max(right, e);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (changed && top < bottom) {
        changed->Add(
            Rect{r.left + static_cast<int32_t>(left), top, r.left + static_cast<int32_t>(right), bottom});
    }
}

size_t ClientWidth() {
    const int width = GraphicManager::GetClientWidth();
    return width > 0 ? static_cast<size_t>(width) : 0;
}

Conversion ConversionFor(PixelLayout target) {
    const bool drawn565 = GraphicManager::Use565();
    if (target == PixelLayout::RGB565 && !drawn565) {
        return Conversion::To565;
    }
    if (target == PixelLayout::RGB555 && drawn565) {
        return Conversion::To555;
    }
    return Conversion::None;
}

bool ParseResolution(const std::string& text, int& width, int& height) {
    int w = 0;
    int h = 0;
    if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

void RecreateMemoryDC() {
    if (Hooks().RecreateMemoryDC) {
        Hooks().RecreateMemoryDC();
    } else {
        CreateBackBuffer();
    }
}

bool CanOpen(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// The movie under the install path, then under the CD path, each name component matched first
// exactly and then without regard to letter case, like every other install file; empty when
// neither can be opened.
std::string FindMovie(const char* name) {
    const RenderHooks& hooks = Hooks();
    for (const auto* folder : {&hooks.GetHDPath, &hooks.GetCDPath}) {
        if (!*folder) {
            continue;
        }
        const std::string base = (*folder)();
        if (base.empty()) {
            continue;
        }
        const auto found = platform::FindPathNoCase(base, name);
        if (found && CanOpen(found->string())) {
            return found->string();
        }
    }
    return {};
}

} // namespace

void SetDisplayDevice(DisplayDevice* device) {
    displayDevice = device;
}

DisplayDevice* GetDisplayDevice() {
    return displayDevice;
}

DisplayState& Display() {
    return StateRef();
}

void ResetDisplayForTests() {
    StateRef() = DisplayState{};
    displayDevice = nullptr;
}

int RingUnwrapCopies(int width, int height, size_t start, RingCopy out[4]) {
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (width <= 0 || height <= 0) {
        return 0;
    }
    start %= size;
    if (start == 0) {
        out[0] = RingCopy{0, 0, width, height, 0, 0};
        return 1;
    }
    const int x0 = static_cast<int>(start % static_cast<size_t>(width));
    const int y0 = static_cast<int>(start / static_cast<size_t>(width));
    const RingCopy all[4] = {
        {0, 0, width - x0, height - y0, x0, y0},
        {width - x0, 0, x0, height - y0 - 1, 0, y0 + 1},
        {0, height - y0, width - x0, y0, x0, 0},
        {width - x0, height - y0 - 1, x0, y0 + 1, 0, 0},
    };
    int n = 0;
    for (const RingCopy& c : all) {
        if (c.width > 0 && c.height > 0) {
            out[n++] = c;
        }
    }
    return n;
}

size_t EffectiveRingStart() {
    const size_t size = BackBuffer::Size();
    if (size == 0) {
        return 0;
    }
    const long long n = static_cast<long long>(size);
    const DisplayState& d = StateRef();
    long long s = static_cast<long long>(BackBuffer::ringStart) -
                  static_cast<long long>(BackBuffer::Pitch()) * d.viewScrollY - d.viewScrollX;
    s %= n;
    if (s < 0) {
        s += n;
    }
    return static_cast<size_t>(s);
}

void CopyRingToSurface(uint16_t* surface, const uint16_t* back, size_t dstStart, size_t srcStart,
                       int surfacePitch, size_t count) {
    CopyRing(surface, back, dstStart, srcStart, surfacePitch, count, ClientWidth(), Conversion::None,
             nullptr);
}

void CopyRingToSurface565(uint16_t* surface, const uint16_t* back, size_t dstStart, size_t srcStart,
                          int surfacePitch, size_t count) {
    CopyRing(surface, back, dstStart, srcStart, surfacePitch, count, ClientWidth(), Conversion::To565,
             nullptr);
}

void ChangedArea::Add(const Rect& rect) {
    if (all || rect.IsEmpty()) {
        return;
    }
    if (count > 0) {
        Rect& last = rects[count - 1];
        if (last.left == rect.left && last.right == rect.right && rect.top <= last.bottom &&
            rect.bottom >= last.top) {
            last.top = std::min(last.top, rect.top);
            last.bottom = std::max(last.bottom, rect.bottom);
            return;
        }
    }
    if (count == MAX_RECTS) {
        int best = 0;
        long long growth = 0;
        for (int i = 0; i < count; ++i) {
            const Rect& r = rects[i];
            const Rect u{std::min(r.left, rect.left), std::min(r.top, rect.top),
                         std::max(r.right, rect.right), std::max(r.bottom, rect.bottom)};
            const long long g = static_cast<long long>(u.Width()) * u.Height() -
                                static_cast<long long>(r.Width()) * r.Height();
            if (i == 0 || g < growth) {
                best = i;
                growth = g;
            }
        }
        Rect& r = rects[best];
        r = Rect{std::min(r.left, rect.left), std::min(r.top, rect.top), std::max(r.right, rect.right),
                 std::max(r.bottom, rect.bottom)};
        return;
    }
    rects[count++] = rect;
}

void PresentTo(const PixelTarget& target, bool linear, ChangedArea* changed, const FrameDamage::Area* area) {
    const uint16_t* back = BackBuffer::Pixels();
    const int width = BackBuffer::Pitch();
    const int height = BackBuffer::Rows();
    if (!back || !target.pixels || target.width < width || target.height < height || target.pitch < width) {
        return;
    }
    const Conversion conversion = ConversionFor(target.layout);
    if (conversion != Conversion::None && changed) {
        changed->all = true;
        changed = nullptr;
    }
    const size_t s = EffectiveRingStart();
    if (area && !area->all && conversion == Conversion::None) {
        for (int i = 0; i < area->count; ++i) {
            CopyRectOfRing(target, back, s, area->rects[i], changed);
        }
        return;
    }
    if (linear || target.pitch == width) {
        // Rows of the buffer's own width, so that the copy stays inside the checked target even
        // while the client size has changed and the buffer is not yet recreated.
        const size_t size = BackBuffer::Size();
        const size_t rowWidth = static_cast<size_t>(width);
        CopyRing(target.pixels, back, 0, s, target.pitch, size - s, rowWidth, conversion, changed);
        CopyRing(target.pixels, back, size - s, 0, target.pitch, s, rowWidth, conversion, changed);
        return;
    }
    RingCopy copies[4];
    const int n = RingUnwrapCopies(width, height, s, copies);
    const size_t pitch = static_cast<size_t>(target.pitch);
    for (int i = 0; i < n; ++i) {
        const RingCopy& c = copies[i];
        for (int row = 0; row < c.height; ++row) {
            const size_t at = static_cast<size_t>(c.dstY + row) * pitch + static_cast<size_t>(c.dstX);
            CopyRun(target.pixels + at,
                    back + static_cast<size_t>(c.srcY + row) * static_cast<size_t>(width) + c.srcX,
                    static_cast<size_t>(c.width), conversion, RunPlace{at, pitch, width, changed});
        }
    }
}

namespace {
uint64_t presents = 0;
uint64_t unchangedPresents = 0;
} // namespace

uint64_t PresentFrameCount() {
    return presents;
}

uint64_t UnchangedPresentCount() {
    return unchangedPresents;
}

uint16_t* PresentFrame() {
    ++presents;
    DisplayDevice* device = displayDevice;
    if (device) {
        device->LockDisplay();
    }
    const RenderHooks& hooks = Hooks();
    if (hooks.SyncCursorPos) {
        hooks.SyncCursorPos();
    }
    uint16_t* back = BackBuffer::Pixels();
    if (!back) {
        if (device) {
            device->UnlockDisplay();
        }
        return nullptr;
    }
    PixelTarget target;
    if (device && device->BeginFrontImage(BackBuffer::Pitch(), BackBuffer::Rows(), target)) {
        const DisplayState& d = StateRef();
        // Full screen through the surface copies the ring in two linear runs; the windowed and
        // device-context paths unwrap it into rectangles. Both show the same picture.
        const bool linear = d.fullScreenActive && d.directDrawActive && !settings.GDIFullScreen;
        FrameDamage::Placement placement;
        placement.back = back;
        placement.size = BackBuffer::Size();
        placement.pitch = BackBuffer::Pitch();
        placement.rows = BackBuffer::Rows();
        placement.start = EffectiveRingStart();
        placement.target = target.pixels;
        placement.targetPitch = target.pitch;
        placement.targetWidth = target.width;
        placement.targetHeight = target.height;
        placement.drawn565 = GraphicManager::Use565();
        FrameDamage::Area area;
        FrameDamage::Take(placement, area);
        ChangedArea changed;
        PresentTo(target, linear, &changed, &area);
        if (changed.Empty()) {
            ++unchangedPresents;
        }
        device->EndFrontImage(changed);
    }
    if (hooks.RestoreUnderCursor) {
        hooks.RestoreUnderCursor();
    }
    if (device) {
        device->UnlockDisplay();
    }
    return back;
}

void CreatePrimarySurface() {
    DisplayDevice* device = displayDevice;
    DisplayState& d = StateRef();
    if (!device) {
        return;
    }
    int width = 640;
    int height = 480;
    bool set = false;
    const bool inWorld = Hooks().InGameWorld && Hooks().InGameWorld();
    int w = 0;
    int h = 0;
    if (inWorld && ParseResolution(settings.FullScreenRes, w, h)) {
        set = device->SetFullScreenMode(w, h);
        if (set) {
            width = w;
            height = h;
        }
    }
    if (!set) {
        set = device->SetFullScreenMode(640, 480);
    }
    if (!set) {
        return;
    }
    GraphicManager::SetClientSize(width, height);
    d.viewScrollX = 0;
    d.viewScrollY = 0;
    RecreateMemoryDC();
    d.flipping = settings.PageFlip;
    d.surfaceIs565 = device->SurfaceLayout() == PixelLayout::RGB565;
    d.fullScreenActive = true;
    d.directDrawActive = true;
}

void ReleaseDirectDraw() {
    DisplayState& d = StateRef();
    d.flipping = false;
    d.directDrawActive = false;
    d.fullScreenActive = false;
}

namespace {

// One display switch: the work runs under the display lock with the switch-in-progress flag
// set; then the requested mode is recorded and all options are saved.
template <typename Work> void SwitchDisplay(bool fullScreen, Work&& work) {
    DisplayState& d = StateRef();
    DisplayDevice* device = displayDevice;
    d.switching = true;
    if (device) {
        device->LockDisplay();
    }
    work(device);
    if (device) {
        device->UnlockDisplay();
    }
    settings.FullScreen = fullScreen;
    if (Hooks().SaveConfigOptions) {
        Hooks().SaveConfigOptions();
    }
    d.switching = false;
}

} // namespace

void EnterFullScreen() {
    SwitchDisplay(true, [](DisplayDevice*) {
        DisplayState& d = StateRef();
        d.savedClientWidth = GraphicManager::GetClientWidth();
        d.savedClientHeight = GraphicManager::GetClientHeight();
        CreatePrimarySurface();
    });
}

void EnterWindowedMode() {
    SwitchDisplay(false, [](DisplayDevice* device) {
        const DisplayState& d = StateRef();
        ReleaseDirectDraw();
        if (d.savedClientWidth > 0 && d.savedClientHeight > 0) {
            GraphicManager::SetClientSize(d.savedClientWidth, d.savedClientHeight);
        }
        if (device) {
            device->SetWindowedMode(GraphicManager::GetClientWidth(), GraphicManager::GetClientHeight());
        }
        RecreateMemoryDC();
    });
}

void ToggleFullScreen() {
    if (StateRef().fullScreenActive) {
        EnterWindowedMode();
    } else {
        EnterFullScreen();
    }
}

namespace {

void RequestToggle() {
    if (Hooks().PostCommand) {
        Hooks().PostCommand(kCommandToggleFullScreen);
    } else {
        ToggleFullScreen();
    }
    StateRef().viewScrollX = 0;
    StateRef().viewScrollY = 0;
    InvalidateAll();
}

} // namespace

void LeaveFullScreen() {
    if (StateRef().fullScreenActive) {
        RequestToggle();
    }
}

void SetFullScreen(bool on) {
    if (on != StateRef().fullScreenActive) {
        RequestToggle();
    }
}

void PlayIntroMovie() {
    DisplayDevice* device = displayDevice;
    if (!device || device->IsHiddenOrMinimised()) {
        return;
    }
    const std::string movie = FindMovie("music/intro.wve");
    const std::string mpeg = FindMovie("music/intro.mpg");
    if (movie.empty() && mpeg.empty()) {
        KVReport::message(
            "PlayIntroMovie: no \"music/intro.wve\" under the install or CD path; intro skipped.\n");
        return;
    }
    if (!mpeg.empty()) {
        // An MPEG intro would need an MPEG video and audio player, which this program does not
        // have: the file is named in the log and left alone; the program's own movie still plays.
        KVReport::message("PlayIntroMovie: \"%s\" is an MPEG movie, which this program does not play; "
                          "skipped.\n",
                          mpeg.c_str());
    }
    RenderHooks& hooks = Hooks();
    // Without a player for the movie there is nothing to show: the intro is skipped.
    if (movie.empty() || !hooks.PlayMovie) {
        return;
    }
    DisplayState& d = StateRef();
    d.moviePlaying = true;
    if (hooks.SetSoftwareCursor) {
        hooks.SetSoftwareCursor(false);
    }
    const bool musicWasOn = hooks.MusicOn && hooks.MusicOn();
    if (hooks.SetMusic) {
        hooks.SetMusic(false);
    }
    hooks.PlayMovie(movie);
    if (hooks.SetSoftwareCursor) {
        hooks.SetSoftwareCursor(true);
    }
    d.moviePlaying = false;
    if (hooks.SetMusic) {
        hooks.SetMusic(musicWasOn);
    }
}

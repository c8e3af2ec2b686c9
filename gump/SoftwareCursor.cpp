// The cursor of MouseManager: the kind table, the images and hot spots from the art file, the
// choice of a kind from the published state, and the software cursor drawn into the front image
// under the display lock, by the cursor thread between frames and around each presented frame.
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/MouseState.h"
#include "platform/Cursor.h"
#include "platform/DisplayLock.h"
#include "platform/FrontImage.h"
#include "render/HueManager.h"
#include "render/PixelFormat.h"
#include "render/StaticArt.h"

#include <algorithm>

namespace {

// The art ranges of the cursor kinds: war mode first, the peace-mode twins 23 kinds later.
struct KindRange {
    // Both ends of a kind range count, so a range of one kind has the two fields equal.
    int firstKind;
    int lastKind;
    int firstArt;
    int lastArt; // -1: one art per kind, counting up from firstArt
};
// The two direction ranges of each mode name the same arts: kind 3 gets 24659 + 3 = 24662, and
// kind 11, its twin for a mouse near the centre, gets 24659 + (11 - 8) = 24662 as well. In peace
// mode kind 3 becomes 3 + 23 = 26, which gets 24682 + 3 = 24685. Together the ranges cover kinds 0
// to 45 without a gap, so a new kind needs an entry here.
constexpr KindRange kKindRanges[] = {
    {0, 7, 24659, -1},      {8, 15, 24659, -1},     {16, 16, 24667, 24667}, {17, 17, 24668, 24669},
    {18, 18, 24670, 24670}, {19, 19, 24671, 24671}, {20, 20, 24672, 24672}, {21, 21, 24673, 24673},
    {22, 22, 24674, 24674}, {23, 30, 24682, -1},    {31, 38, 24682, -1},    {39, 39, 24690, 24690},
    {40, 40, 24691, 24692}, {41, 41, 24693, 24693}, {42, 42, 24694, 24694}, {43, 43, 24695, 24695},
    {44, 44, 24696, 24696}, {45, 45, 24697, 24697},
};
// The hot spot is marked in the art's first row and column by this colour (pure green).
constexpr uint16_t kHotSpotMarker = 992;
// War-mode images are the first 23; the tint applies to them.
constexpr int kWarModeImages = 23;
// The alternate images of the other maps take their colours from this hue record.
constexpr int kOtherMapHue = 50;

MouseState state;

// Images stay in the 15-bit format and are converted while being written. The save-under buffer
// holds pixels as the front image has them and must not pass through here.
uint16_t ToFront(uint16_t p, platform::PixelFormat format) {
    return format == platform::PixelFormat::RGB565 ? pixel::To565(p) : p;
}

// Uses the red part of a pixel as its brightness and scales the tint colour by it: with a tint red
// of 31, a pixel red of 16 gives 31 * 16 / 32 = 15. Zero pixels are skipped because drawing treats
// zero as transparent.
void Tint(Bitmap16& picture, uint16_t colour) {
    const int cr = pixel::Red(colour);
    const int cg = pixel::Green(colour);
    const int cb = pixel::Blue(colour);
    for (uint16_t& p : picture.pixels) {
        if (p != 0) {
            const int r = pixel::Red(p);
            p = static_cast<uint16_t>(((cr * r / 32) << 10) | ((cg * r / 32) << 5) | (cb * r / 32));
        }
    }
}

// The map recolouring of the alternate images, once.
void RecolourForMap(MouseManager::CursorImage& image) {
    if (image.recoloured) {
        return;
    }
    // Set before the work because a second pass would take the red of already recoloured pixels as
    // the index and give other colours.
    image.recoloured = true;
    const HueRecord& hue = HueManager::Record(kOtherMapHue);
    for (uint16_t& p : image.alternate.pixels) {
        if (p != 0) {
            // The red part picks the entry in the hue record; a visible pixel without red uses
            // entry 1 instead of entry 0.
            const int r = std::max(pixel::Red(p), 1);
            p = hue.colors[r];
        }
    }
}

} // namespace

MouseState& Mouse() {
    return state;
}

// The flag stays set until a draw clears it.
void MarkCursorChanged(MouseState& s) {
    s.cursorChanged = true;
    platform::NoteCursorActivity();
}

// This also wipes the hot spots and sizes, so LoadCursors has to run again after it. LoadCursors
// in turn depends on the art numbers filled in here.
void FillCursorRecords() {
    for (auto& r : state.records) {
        r = MouseManager::CursorRecord{};
    }
    for (const KindRange& range : kKindRanges) {
        for (int kind = range.firstKind; kind <= range.lastKind; ++kind) {
            MouseManager::CursorRecord& r = state.records[static_cast<size_t>(kind)];
            if (range.lastArt < 0) {
                // One art per kind: for kind 5 in the range from 0, both ends become 24659 + 5 =
                // 24664.
                r.firstArt = r.lastArt = range.firstArt + (kind - range.firstKind);
            } else {
                r.firstArt = range.firstArt;
                r.lastArt = range.lastArt;
            }
        }
    }
}

// Must come before LoadCursors, which walks the art numbers of the records filled here.
void MouseManager::startup() {
    KVReport::message("MouseManager::startup: begin.\n");
    state.waitCount = 0;
    state.softwareCursor = false;
    pCapture = nullptr;
    state.saved = false;
    state.saveUnder.clear();
    // No real kind equals -1, so the first kind that ChooseCursor finds counts as a change.
    state.curKind = -1;
    state.curImage = -1;
    state.forcedKind = 0;
    state.cursorChanged = true;
    for (auto& image : state.images) {
        image = CursorImage{};
    }
    FillCursorRecords();
    ResetHelpHover();
}

void MouseManager::shutdown() {
    state.softwareCursor = false;
    for (auto& image : state.images) {
        image = CursorImage{};
    }
    state.saveUnder.clear();
    // With the buffer emptied, a saved place left standing would make TakeCursorAway read pixels
    // that are gone.
    state.saved = false;
}

// Fills the records first and the images second, both from the art file. The pass over the records
// reads the marker pixels that the pass over the images leaves out. Missing art leaves an image at
// width 0, which DrawCursorLocked takes as no cursor.
void MouseManager::LoadCursors() {
    // 1. Hot spots and sizes of the records.
    for (CursorRecord& r : state.records) {
        r.width = 0;
        r.height = 0;
        if (r.firstArt < 0) {
            continue;
        }
        // A kind with two arts gets the larger width and height of both, and the hot spot of the
        // last art that has a marker.
        for (int art = r.firstArt; art <= r.lastArt; ++art) {
            const ArtRecord a(GetArtItem(static_cast<uint32_t>(art)));
            if (!a) {
                continue;
            }
            bool first = true;
            // For the horizontal position just the first run of row 0 is searched. A run starting
            // at column 4 with the marker at its index 3 gives 7. The value is capped at 255
            // because the record keeps it in a byte.
            a.ForEachRun(0, [&](int column, const uint16_t* pixels, int count) {
                if (!first) {
                    return;
                }
                first = false;
                for (int i = 0; i < count; ++i) {
                    if (pixels[i] == kHotSpotMarker) {
                        r.hotX = static_cast<uint8_t>(std::min(column + i, 255));
                        break;
                    }
                }
            });
            for (int row = 0; row < a.Height(); ++row) {
                bool firstRun = true;
                bool marked = false;
                // For the vertical position a row counts when the first pixel of its first run is
                // the marker; the first such row wins.
                a.ForEachRun(row, [&](int, const uint16_t* pixels, int count) {
                    if (firstRun && count > 0 && pixels[0] == kHotSpotMarker) {
                        marked = true;
                    }
                    firstRun = false;
                });
                if (marked) {
                    r.hotY = static_cast<uint8_t>(std::min(row, 255));
                    break;
                }
            }
            r.loaded = 1;
            r.width = std::max(r.width, a.Width());
            r.height = std::max(r.height, a.Height());
        }
    }
    // 2. The images, without their marker row and column.
    for (int i = 0; i < kCursorImages; ++i) {
        CursorImage& image = state.images[static_cast<size_t>(i)];
        image = CursorImage{};
        const ArtRecord a(GetArtItem(static_cast<uint32_t>(kFirstCursorArt + i)));
        if (!a) {
            continue;
        }
        // An odd width loses its last column: 45 becomes 44.
        image.width = a.Width() & ~1;
        image.height = a.Height();
        image.main.Resize(static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height));
        for (int row = 1; row < image.height; ++row) {
            a.ForEachRun(row, [&](int column, const uint16_t* pixels, int count) {
                for (int k = 0; k < count; ++k) {
                    const int cx = column + k;
                    // The edge pixels are left blank, not cut off, so the picture keeps its size
                    // and the hot spot offsets still fit it. At width 44 columns 1 to 42 are
                    // copied.
                    if (cx >= 1 && cx < image.width - 1) {
                        image.main.At(cx, row) = pixels[k];
                    }
                }
            });
        }
        // Copied before the tint, because RecolourForMap needs the red values of the untinted art.
        image.alternate = image.main;
        if (settings.CombatHueColor != 0 && i < kWarModeImages) {
            Tint(image.main, static_cast<uint16_t>(settings.CombatHueColor));
        }
    }
    // 3. Room to save what the largest image covers.
    int largest = 4;
    int tallest = 4;
    for (const CursorImage& image : state.images) {
        largest = std::max(largest, image.width);
        tallest = std::max(tallest, image.height);
    }
    // The width is rounded up to a multiple of 4, so 46 becomes 48. The buffer's old content is
    // lost here, which is why the saved place is dropped with it.
    state.saveUnder.assign(static_cast<size_t>((largest + 3) & ~3) * static_cast<size_t>(tallest), 0);
    state.saved = false;
    state.cursorChanged = true;
}

// Draws nothing itself; the change shows at the next draw.
void MouseManager::EnableSoftwareCursor(bool on) {
    state.softwareCursor = on;
    MarkCursorChanged(state);
}

bool MouseManager::IsSoftwareCursorEnabled() {
    return state.softwareCursor;
}

// A kind outside the table, -1 included, gets one shared empty record, so callers need no range
// check.
const MouseManager::CursorRecord& MouseManager::Record(int kind) {
    static const CursorRecord none{};
    return kind >= 0 && kind < kCursorKinds ? state.records[static_cast<size_t>(kind)] : none;
}

// Null for an art number outside the cursor images, which includes the -1 that stands for no
// image.
const MouseManager::CursorImage* MouseManager::Image(int artId) {
    const int i = artId - kFirstCursorArt;
    return i >= 0 && i < kCursorImages ? &state.images[static_cast<size_t>(i)] : nullptr;
}

namespace {
// The current record's hot spot, under the kind lock.
void CurrentHotSpot(int& hx, int& hy) {
    // This lock is released on return, before the callers take the position lock, so the two are
    // not held together.
    std::lock_guard<std::mutex> hold(state.kindLock);
    hx = 0;
    hy = 0;
    const MouseManager::CursorRecord& r = MouseManager::Record(state.curKind);
    if (r.loaded) {
        hx = r.hotX;
        hy = r.hotY;
    }
}
} // namespace

// The stored position is the picture's top left corner, not the mouse point: with a hot spot of 5,
// 3 the mouse at 100, 100 is kept as 95, 97. GetMousePos adds the hot spot of the kind current at
// that moment, so after a change of kind the point has to be stored again.
void MouseManager::SetMousePos(int x, int y) {
    int hx = 0;
    int hy = 0;
    CurrentHotSpot(hx, hy);
    std::lock_guard<std::mutex> hold(state.positionLock);
    state.cursorX = x - hx;
    state.cursorY = y - hy;
}

void MouseManager::GetMousePos(int& x, int& y) {
    int hx = 0;
    int hy = 0;
    CurrentHotSpot(hx, hy);
    std::lock_guard<std::mutex> hold(state.positionLock);
    x = state.cursorX + hx;
    y = state.cursorY + hy;
}

void MouseManager::GetCursorSize(int& width, int& height) {
    std::lock_guard<std::mutex> hold(state.imageLock);
    width = state.curWidth;
    height = state.curHeight;
}

// A forced kind other than 0 wins; otherwise the mouse direction decides, with -1 giving the
// pointer. Direction 3 near the centre becomes 3 + 8 = 11, and in peace mode 11 + 23 = 34.
void MouseManager::ChooseCursor() {
    int kind = state.forcedKind.load();
    if (kind == 0) {
        const int direction = GetMouseDirection(false);
        if (direction < 0) {
            kind = kKindPointer;
        } else {
            kind = IsMouseNearCentre() ? direction + 8 : direction;
        }
    }
    // Forced kinds are shifted too, so whoever forces one gives the war-mode number.
    if (!state.warMode.load()) {
        kind += kPeaceKindOffset;
    }
    // Only the kind, the size and the image change here. The position is the caller's: the cursor
    // thread may run this between a press storing its point and the press reading it back, so a
    // position written here could undo that point.
    std::lock_guard<std::mutex> hold(state.kindLock);
    // An unchanged kind leaves before the change is marked, so calling this often causes no
    // redraws.
    if (kind < -1 || kind >= kCursorKinds || kind == state.curKind) {
        return;
    }
    MarkCursorChanged(state);
    {
        // The image lock is taken inside the kind lock. Code that needs both must keep this order,
        // or two threads could block each other.
        std::lock_guard<std::mutex> image(state.imageLock);
        // Kind -1 is no cursor: no record, no size, no image.
        const CursorRecord& r = Record(kind);
        state.curWidth = r.width;
        state.curHeight = r.height;
        // A kind with two arts shows its first one.
        state.curImage = r.firstArt;
    }
    state.curKind = kind;
}

int MouseManager::CurrentKind() {
    std::lock_guard<std::mutex> hold(state.kindLock);
    return state.curKind;
}

bool MouseManager::IsCursorChanged() {
    return state.cursorChanged;
}

void MouseManager::SetCursorSurface(platform::FrontImage* image) {
    platform::DisplayGuard hold;
    state.surface = image;
    // The saved pixels belong to the previous front image and must not be written back into the
    // new one.
    state.saved = false;
    state.takenUnmarked = false;
}

namespace {

// The cursor's place taken away for a frame that was never drawn again there: it changed.
void MarkTakenPlace(platform::FrontImage* front) {
    if (state.takenUnmarked && front) {
        front->MarkDirty(state.taken);
    }
    state.takenUnmarked = false;
}

} // namespace

// Takes no lock itself: the caller must hold the display lock. The restored place is reported as
// changed at once.
void MouseManager::TakeCursorAway() {
    TakeCursorAway(true);
}

// Copies the saved pixels back over the cursor. Without marking, the place and its picture are
// remembered instead, and the next DrawCursorLocked decides whether the screen needs an update
// there.
void MouseManager::TakeCursorAway(bool markDirty) {
    platform::FrontImage* front = state.surface;
    if (!front || !state.saved) {
        state.saved = false;
        return;
    }
    state.saved = false;
    for (int row = 0; row < state.savedH; ++row) {
        const int fy = state.savedY + row;
        // Clipped in the same way as the drawing. Parts outside the front image were not saved, so
        // the buffer holds no valid pixels for them.
        if (fy < 0 || fy >= front->Height()) {
            continue;
        }
        uint16_t* dst = front->Row(fy);
        const uint16_t* src =
            state.saveUnder.data() + static_cast<size_t>(row) * static_cast<size_t>(state.savedW);
        for (int col = 0; col < state.savedW; ++col) {
            const int fx = state.savedX + col;
            if (fx >= 0 && fx < front->Width()) {
                dst[fx] = src[col];
            }
        }
    }
    const platform::Rect place{state.savedX, state.savedY, state.savedW, state.savedH};
    if (markDirty) {
        front->MarkDirty(place);
        return;
    }
    // One place can be remembered at a time, so an earlier one still waiting is reported before it
    // is overwritten.
    MarkTakenPlace(front);
    state.takenUnmarked = true;
    state.taken = place;
    state.takenPicture = state.savedPicture;
}

// The caller must hold the display lock. The position, kind and image locks are taken briefly one
// after the other, so no thread waits on them while the pixels are copied.
void MouseManager::DrawCursorLocked() {
    platform::FrontImage* front = state.surface;
    if (!front) {
        return;
    }
    // Has to come before the saving below, or the old cursor's own pixels would be saved as
    // background and left behind later. After SyncCursorPos nothing is saved any more, and this
    // does nothing.
    TakeCursorAway();
    int cx = 0;
    int cy = 0;
    {
        std::lock_guard<std::mutex> hold(state.positionLock);
        cx = state.cursorX;
        cy = state.cursorY;
    }
    int kind = -1;
    {
        std::lock_guard<std::mutex> hold(state.kindLock);
        kind = state.curKind;
    }
    int art = -1;
    {
        std::lock_guard<std::mutex> hold(state.imageLock);
        art = state.curImage;
    }
    CursorImage* image = const_cast<CursorImage*>(Image(art));
    if (kind < 0 || !image || image->width <= 0 || image->height <= 0) {
        // Nothing will cover the place the cursor was taken from, so the screen has to be updated
        // there.
        MarkTakenPlace(front);
        return;
    }
    // War mode keeps the main picture on every map; the recoloured one is used in peace mode on a
    // map other than 0.
    const bool otherMap = !state.warMode.load() && state.mapNumber.load() != 0;
    if (otherMap) {
        RecolourForMap(*image);
    }
    const Bitmap16& picture = otherMap ? image->alternate : image->main;
    const size_t need = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    // The buffer can be smaller than the image after it was cleared, so it grows on demand.
    if (state.saveUnder.size() < need) {
        state.saveUnder.resize(need);
    }
    const platform::PixelFormat format = front->Format();
    for (int row = 0; row < image->height; ++row) {
        const int fy = cy + row;
        // Rows are packed at the image's width, the same spacing TakeCursorAway uses through
        // savedW.
        uint16_t* saveRow =
            state.saveUnder.data() + static_cast<size_t>(row) * static_cast<size_t>(image->width);
        if (fy < 0 || fy >= front->Height()) {
            continue;
        }
        uint16_t* dst = front->Row(fy);
        for (int col = 0; col < image->width; ++col) {
            const int fx = cx + col;
            if (fx < 0 || fx >= front->Width()) {
                continue;
            }
            // Saved before the write, and for transparent pixels too, because restoring copies the
            // whole rectangle. With the cursor at x = -3, columns 0 to 2 are neither saved nor
            // drawn.
            saveRow[col] = dst[fx];
            const uint16_t p = picture.At(col, row);
            if (p != 0) {
                dst[fx] = ToFront(p, format);
            }
        }
    }
    state.saved = true;
    state.savedX = cx;
    state.savedY = cy;
    state.savedW = image->width;
    state.savedH = image->height;
    state.savedPicture = &picture;
    // The same picture at the place it was taken from for a frame shows what the screen already
    // shows: the frame's own changes under it are marked by the frame's copy.
    const platform::Rect place{cx, cy, image->width, image->height};
    // A cursor at rest thus causes no update of its own around a frame. If it moved or changed its
    // picture, the old place and the new one are both reported below.
    if (state.takenUnmarked && state.taken == place && state.takenPicture == &picture) {
        state.takenUnmarked = false;
        return;
    }
    MarkTakenPlace(front);
    front->MarkDirty(place);
}

// With takeDisplayLock 0 the caller must hold the display lock already. The count rises with each
// call, even when nothing is drawn.
void MouseManager::DrawCursor(int takeDisplayLock) {
    ++state.drawCount;
    if (quitting || !state.softwareCursor) {
        state.cursorChanged = false;
        return;
    }
    if (takeDisplayLock) {
        platform::DisplayGuard hold;
        // Leaves the changed flag set, as nothing was drawn.
        if (!hold.Held()) {
            return; // the cursor timer is being killed
        }
        DrawCursorLocked();
    } else {
        DrawCursorLocked();
    }
    state.cursorChanged = false;
}

// Runs before a frame is shown and pairs with RestoreUnderCursor after it. It follows the system's
// mouse position and then takes the cursor out of the front image.
void MouseManager::SyncCursorPos() {
    if (!state.softwareCursor) {
        return;
    }
    const platform::Point p = platform::GetCursorPosition();
    int mx = 0;
    int my = 0;
    GetMousePos(mx, my);
    if (p.x != mx || p.y != my) {
        // Stored first so that the choice of kind runs with the new point in place.
        SetMousePos(p.x, p.y);
        ChooseCursor();
        // Stored again for the hot spot of the kind just chosen.
        SetMousePos(p.x, p.y);
    }
    // The frame about to be shown replaces the front image; the cursor goes on top afterwards.
    platform::DisplayGuard hold;
    TakeCursorAway(false);
}

// Draws the cursor again on top of the frame just shown. If the software cursor was switched off
// since SyncCursorPos, the place it was taken from is reported instead, so that its picture leaves
// the screen.
void MouseManager::RestoreUnderCursor() {
    platform::DisplayGuard hold;
    if (!state.softwareCursor || quitting) {
        MarkTakenPlace(state.surface);
        return;
    }
    DrawCursorLocked();
    state.cursorChanged = false;
}

int MouseManager::DrawCursorCount() {
    return state.drawCount;
}

// Each lock is taken for its own fields and released before the next, so no lock order comes into
// play.
void MouseManager::ResetForTests() {
    {
        platform::DisplayGuard hold;
        state.surface = nullptr;
        state.saved = false;
        state.takenUnmarked = false;
    }
    pCapture = nullptr;
    {
        std::lock_guard<std::mutex> hold(state.positionLock);
        state.cursorX = 0;
        state.cursorY = 0;
    }
    {
        std::lock_guard<std::mutex> hold(state.kindLock);
        state.curKind = -1;
    }
    {
        std::lock_guard<std::mutex> hold(state.imageLock);
        state.curImage = -1;
        state.curWidth = 0;
        state.curHeight = 0;
    }
    state.forcedKind = 0;
    state.cursorChanged = true;
    state.waitCount = 0;
    state.softwareCursor = false;
    state.drawCount = 0;
    state.warMode = false;
    state.mapNumber = 0;
    state.viewLeft = 0;
    state.viewTop = 0;
    state.viewWidth = 640;
    state.viewHeight = 480;
    for (auto& image : state.images) {
        image = CursorImage{};
    }
    FillCursorRecords();
    ResetHelpHover();
    state.saveUnder.clear();
}

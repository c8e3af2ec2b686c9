#pragma once
// Showing a finished frame: the ring-scrolled back buffer is unwrapped into the display's front
// image (converting 5:5:5 to 5:6:5 where the display needs it), the switch between windowed and
// full-screen display, and the intro movie's start checks.
#include <cstddef>
#include <cstdint>

#include "render/FrameDamage.h"
#include "render/PixelFormat.h"
#include "render/Rect.h"

// A destination pixel buffer: pitch in pixels.
struct PixelTarget {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::RGB555;
};

// The parts of a destination that a present changed, in its coordinates: bands of rows (or of
// row pieces) that the copy wrote. When more bands than fit were written, a band joins the one
// whose box grows least.
struct ChangedArea {
    static constexpr int MAX_RECTS = 16;
    Rect rects[MAX_RECTS];
    int count = 0;
    bool all = false;

    // Adds a rectangle; one that continues the last band straight down (or overlaps it with the
    // same columns) grows that band.
    void Add(const Rect& rect);
    bool Empty() const { return count == 0 && !all; }
};

// The display the frames go to (the platform's window and front image).
class DisplayDevice {
public:
    virtual ~DisplayDevice() = default;
    virtual void LockDisplay() = 0;
    virtual void UnlockDisplay() = 0;
    // The front image at the given size, with the display lock held; false when it cannot be
    // had (a lost surface): the frame is skipped. It holds what the last present put there
    // (the present compares against it).
    virtual bool BeginFrontImage(int width, int height, PixelTarget& out) = 0;
    // Done writing: what the present changed is marked for presentation (nothing when nothing
    // changed).
    virtual void EndFrontImage(const ChangedArea& changed) = 0;
    // Exclusive full screen at width x height; false when the mode cannot be set.
    virtual bool SetFullScreenMode(int width, int height) = 0;
    // A framed window with the given client size.
    virtual void SetWindowedMode(int clientWidth, int clientHeight) = 0;
    virtual bool IsHiddenOrMinimised() = 0;
    // The pixel layout of the full-screen surface.
    virtual PixelLayout SurfaceLayout() = 0;
};

void SetDisplayDevice(DisplayDevice* device);
DisplayDevice* GetDisplayDevice();

struct DisplayState {
    bool fullScreenActive = false; // exclusive full screen now
    bool directDrawActive = false; // presentation through the full-screen surface
    bool flipping = false;
    bool surfaceIs565 = false;
    bool moviePlaying = false;
    bool switching = false; // full-screen switch in progress
    int savedClientWidth = 0;
    int savedClientHeight = 0;
    int viewScrollX = 0; // the game view's offsets in the window
    int viewScrollY = 0;
};
DisplayState& Display();
void ResetDisplayForTests();

// The window command that toggles full screen.
constexpr int kCommandToggleFullScreen = 40089;

// One rectangle copy of the ring unwrap: size (width, height) from (srcX, srcY) of the buffer to
// (dstX, dstY) of the screen.
struct RingCopy {
    int dstX, dstY, width, height, srcX, srcY;
};
// The copies that show a W x H ring whose effective start is s: one when s is 0, else up to four
// (zero-sized ones left out). Returns the count.
int RingUnwrapCopies(int width, int height, size_t start, RingCopy out[4]);
// The effective start: ring start less the view scroll, wrapped into the buffer.
size_t EffectiveRingStart();

void CopyRingToSurface(uint16_t* surface, const uint16_t* back, size_t dstStart, size_t srcStart,
                       int surfacePitch, size_t count);
void CopyRingToSurface565(uint16_t* surface, const uint16_t* back, size_t dstStart, size_t srcStart,
                          int surfacePitch, size_t count);

// Pixels compared at a time: a present leaves a block of the destination that already shows the
// frame alone, so that an unchanged picture is neither written nor shown again.
constexpr size_t PRESENT_COMPARE_BLOCK = 2048;

// Shows the back buffer in a destination: windowed (rectangle copies) or full screen (two linear
// runs), converting to the destination's layout. Where the destination's pitch equals the
// buffer's width both paths are the same two linear runs (one when the ring is not scrolled).
// Without a conversion, blocks that already hold the frame are not written; what was written is
// added to changed (when given; a converting copy changes all).
// With an area that is not all, only its rects are compared and copied (a frame's drawing
// reported that nothing else changed).
void PresentTo(const PixelTarget& target, bool linear, ChangedArea* changed = nullptr,
               const FrameDamage::Area* area = nullptr);
// The whole present step under the display lock. Returns the back buffer (null when none).
uint16_t* PresentFrame();
// PresentFrame calls so far, and those of them that changed nothing in the display's image.
uint64_t PresentFrameCount();
uint64_t UnchangedPresentCount();

void CreatePrimarySurface();
void ReleaseDirectDraw();
void EnterFullScreen();
void EnterWindowedMode();
// The command handler's toggle.
void ToggleFullScreen();
void LeaveFullScreen();
void SetFullScreen(bool on);

void PlayIntroMovie();

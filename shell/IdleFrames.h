#pragma once
// Frames while nothing happens. The frame clock ticks on and every tick's work runs, but a
// frame is drawn only when something may have changed the picture: input or bytes from the
// server since the last frame, world areas waiting to be redrawn, the death fade, a gump that
// opened, closed, moved, took the focus or changed its picture, or a last frame that changed
// what the screen shows. After IDLE_AFTER_FRAMES drawn frames in a row that changed nothing,
// with none of those, the picture is left as it is; it is still drawn every IDLE_REDRAW_FRAMES
// frames, which shows what a gump changes on its own with time (a tooltip after its delay).
namespace IdleFrames {

constexpr int IDLE_AFTER_FRAMES = 4;
constexpr int IDLE_REDRAW_FRAMES = 4;

// Input was dispatched or the server's bytes arrived.
void NoteActivity();
// Before a frame: whether to draw it.
bool ShouldDraw();
// After a drawn frame: whether it changed the screen.
void NoteDrawn(bool pictureChanged);
// Frames left undrawn since the start (or the last reset).
int SkippedFrames();
void ResetForTests();

} // namespace IdleFrames

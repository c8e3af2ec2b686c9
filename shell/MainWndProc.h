#pragma once
// The main window's procedure: every window event goes through it.
namespace platform {
struct Event;
}

void MainWndProc(const platform::Event& event);

// The client size that a new window size gives: raised to the game area and rounded up to
// multiples of 4 when resizing is allowed, else the game area itself.
void ClientSizeForWindow(int width, int height, bool allowResize, int gameWidth, int gameHeight,
                         int& outWidth, int& outHeight);

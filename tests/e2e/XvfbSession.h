#pragma once
// The real korvane program under Xvfb with the X11 video driver, driven with xdotool and seen
// through xwd screenshots. Each session starts its own X server on a display number the server
// picks itself; sessions on one machine take turns.
#include "platform/InstanceLock.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// True when the program is on the system path.
bool HaveTool(const std::string& name);
// True when Xvfb, xdotool and xwd are all there.
bool HaveDisplayTools();

// An XWD screenshot (ZPixmap, 24 or 32 bits per pixel) as 0xRRGGBB per pixel.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    bool Load(const std::string& bytes);
    // The pixel at (x, y); 0 outside the picture.
    uint32_t At(int x, int y) const;
    // Pixels in the box [x0, x1) x [y0, y1) whose colour passes the test.
    template <typename Pred> int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                n += pred(At(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    // Pixels with a bright red channel in the box around (x, y).
    int LitAround(int x, int y, int reach) const;
};

class XvfbSession {
public:
    // The session's own folder: the user folders live under it (config, cache, state, run).
    XvfbSession();
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    const std::filesystem::path& Root() const { return root.Path(); }
    // Writes registry.cfg so the program reads its data from install.
    void UseInstall(const std::filesystem::path& install);

    bool StartDisplay();
    // Starts korvane with the session's user folders and waits for its window to be visible;
    // extraEnv (NAME=value words) is set after the session's own variables, so it wins.
    bool StartProgram(const std::string& extraEnv = "");
    // The number of visible windows with this title.
    int CountWindows(const std::string& title);
    // As StartProgram, but korvane is this process's own child with its output (the sanitizers'
    // reports among it) written to output, so that how it ended can be known.
    bool StartProgramWatched(const std::filesystem::path& output, const std::string& extraEnv = "");
    bool WaitForWindow(const std::string& title);
    bool ProgramRunning() const;
    // For a watched program that has ended: its wait status (as waitpid gives it).
    bool ProgramEnded(int& status) const;
    // Ends the program (a watched one is reaped).
    void StopProgram();

    void MoveMouse(int x, int y);
    void Click(int x, int y);
    void DoubleClick(int x, int y, int button = 1);
    // The button pressed at one point and let go at another, the mouse moving between.
    void Drag(int fromX, int fromY, int toX, int toY, int button = 1);
    // A mouse button (1 left, 3 right) held at a point for a while (lists choose while the left
    // button is down; the world view walks while the right one is).
    void Press(int x, int y, int ms, int button = 1);
    // The left button pressed at (x0, y0), the mouse moved to (x1, y1) in a few steps over about
    // ms milliseconds, and the button released there.
    void DragSlowly(int x0, int y0, int x1, int y1, int ms);
    void Type(const std::string& text);
    void Key(const std::string& key);
    // A key pressed and held, and let go (war mode lasts while Tab is held).
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    std::string Title();
    // A screenshot of the program's window; a window that has just appeared may not be
    // viewable for a moment, so xwd is given a few tries.
    bool Take(Screenshot& shot);
    // Saves the last screenshot taken as an XWD file (for a person to look at after a failure).
    void KeepLastShot(const std::filesystem::path& to) const;

private:
    int Run(const std::string& command);
    std::string Output(const std::string& command);
    int Spawn(const std::string& command, const std::string& pidName);
    static void Kill(int& pid);

    // One session at a time on this machine (the release and sanitizer suites run side by side):
    // a program under the sanitizers on a loaded machine otherwise misses its start-up deadline.
    std::unique_ptr<platform::FileLock> oneAtATime;
    testsupport::TempDir root;
    std::string display;
    std::string window;
    int xvfbPid = 0;
    int programPid = 0;
    bool watched = false;
    mutable bool ended = false;
    mutable int endStatus = 0;
};

} // namespace e2e

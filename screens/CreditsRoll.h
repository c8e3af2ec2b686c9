#pragma once
// The credits roll: the lines of credits.dat scrolling up a 640 x 480 picture at 30 frames a
// second, with music, until a key or a mouse button is pressed or the last line has left the
// top. It runs its own loop over the host's messages while it plays.
#include "app/CUnicodeString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CreditLine {
    CUnicodeString text;
    int colour = 0;
    int font = 0;
    int width = 0;
    int height = 0;
    int unused = 0;
};

// A fixed-rate frame clock: each frame's time is set against its period; what is left over is
// slept, what is missing is caught up by advancing several frames at once.
struct FrameTimer {
    int framesPerSecond = 30;
    int periodMs = 33;
    uint32_t frameStart = 0;
    uint32_t frameEnd = 0;
    int balance = 0;

    void MarkStart(uint32_t now) { frameStart = now; }
    void MarkEnd(uint32_t now) { frameEnd = now; }
    void Accumulate() {
        balance += static_cast<int>(frameStart + static_cast<uint32_t>(periodMs) - frameEnd);
    }
    bool IsBehind() const { return balance < 0; }
    int TakeMissedFrames();
    int TakeSleep();
};

// What the roll takes from the program while it runs.
struct CreditsHost {
    enum class Message { None, Close, Input, SongEnded, Other };
    std::function<uint32_t()> now;
    std::function<void(uint32_t ms)> sleep;
    // Takes the next waiting message off the queue (None when it is empty).
    std::function<Message()> takeMessage;
    // Shows the drawn frame.
    std::function<void(const uint16_t* pixels, int width, int height)> present;
    std::function<void()> stopMusic;
    std::function<void(int song)> playSong;
    // A close request ends the process at once.
    std::function<void(int code)> exitProcess;
    // The main menu picture goes back on the screen at the end.
    std::function<void()> restoreScreen;
};

// The text lines (with their colours and fonts, not yet measured) and song numbers of a credits
// file held in memory. Directives change the defaults below as they are read.
struct CreditsText {
    std::vector<CreditLine> lines;
    std::vector<int> songs;
};
CreditsText ParseCreditsText(const uint8_t* bytes, size_t size);

class CreditsRoll {
public:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;
    static constexpr int kLineHeight = 18;
    static constexpr int kMaxSongs = 32;
    static constexpr int kStartScroll = -30;

    CreditsRoll();

    // Reads the lines of a credits file held in memory; false when it holds no text line.
    bool Load(const uint8_t* bytes, size_t size);
    // Loads credits.dat and plays the roll; false (nothing else happens) when there is none.
    bool Run(CreditsHost& host);
    // One pixel of scrolling.
    void Advance();
    // The frame into a 640 x 480 picture.
    void Draw(std::vector<uint16_t>& picture) const;
    // One frame of the loop (sleeping, messages, advancing, drawing, showing).
    void Frame(CreditsHost& host);

    int topLine = 0;
    int scroll = kStartScroll;
    bool done = false;
    std::vector<CreditLine> lines;
    std::vector<int> songs;
    size_t songCursor = 0;
    FrameTimer timer;
    std::vector<uint16_t> picture;

private:
    void HandleOneMessage(CreditsHost& host);
};

// The colour and font that text lines take when no directive says otherwise; they keep what the
// last "defaultcolor" and "defaultfont" gave them, also for a later roll.
extern int creditsDefaultColour;
extern int creditsDefaultFont;
// Tests: back to 0x7777 and font 0.
void ResetCreditsDefaults();

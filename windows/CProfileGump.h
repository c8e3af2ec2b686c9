#pragma once
// CProfileGump: a character's profile on a scroll: its title, the character's own profile text
// and a fixed text from the server, with a scroll thumb, a minimise bar and a resize grip. The
// player's own profile text is edited in place; a changed text goes back to the server (0xB8)
// when the window closes.
#include "gump/CGump.h"
#include "windows/BackgroundCache.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <string>

class CThumbGump;

class CProfileGump : public CGump {
public:
    // Texts hold at most this many units (the title as many characters); longer ones are cut.
    static constexpr size_t kMaxUnits = 1023;
    // The editor stops taking characters at this many units.
    static constexpr size_t kMaxEditUnits = 511;
    static constexpr int kX = 170;
    static constexpr int kY = 90;
    static constexpr int kHeight = 300;

    CProfileGump(const std::u16string& title, const std::u16string& fixedText,
                 const std::u16string& profileText, bool own, uint32_t serial);
    // Sends the own profile's text when it differs from the one received.
    ~CProfileGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    // A click on the own profile starts editing; a double click on the small form restores it.
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    void HandleScroll(int position, int range, CGump* source) override;
    void Resize(int newWidth, int newHeight, int flag) override;
    void HandleKey(int code) override;
    bool IsProfileGump() const override { return true; }

    // The keyboard went elsewhere: editing ends.
    void LoseFocus();
    // Lays the texts out and draws the picture (frame 0).
    void Redraw();
    // The text the editor works on: the profile text of the own profile, else the fixed text.
    std::u16string& EditText() { return own ? profileText : fixedText; }

    int own = 0;
    uint32_t serial = 0;
    CThumbGump* thumb = nullptr;
    DragClickState click;
    int scroll = 0;
    int maxScroll = 0;
    int editing = 0;
    std::u16string title;
    std::u16string fixedText;
    std::u16string fixedReceived;
    std::u16string profileText;
    std::u16string profileReceived;
    size_t caret = 0;

private:
    // The scroll under the texts: a key only lays the texts out again.
    BackgroundCache background;
};

// The open profile window of the character, or null.
CProfileGump* FindProfileWindow(uint32_t serial);

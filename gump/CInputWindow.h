#pragma once
// The speech line at the bottom of the game view. It takes the characters and navigation keys
// that no focused gump takes, chooses a speech mode from the first characters typed, shows the
// line with the mode's prefix through its line gump, and on Enter sends it: as speech, as the
// answer to a pending server prompt, as a GM command, or after a leading "/" as a party command
// or party message. Navigation keys walk the player while the line is empty.
//
// Speech, party and walking live in higher layers: they reach the line through InputLineHooks,
// set at start-up. An unset hook does nothing (party queries answer "not in a party").
#include "gump/CGump.h"

#include <cstdint>
#include <functional>
#include <string>

// A text prompt of the server, answered by the next line typed (0x9A, or 0xC2 when unicode).
struct ServerPrompt {
    bool pending = false;
    bool unicode = false;
    uint32_t serial = 0;
    uint32_t id = 0;
};
extern ServerPrompt serverPrompt;

struct InputLineHooks {
    // Typed speech of a type: 8-bit (0x03) or UTF-16 (0xAD), both under the spam budget.
    std::function<void(const std::string& text, int type)> sendSpeech;
    std::function<void(const std::u16string& text, int type)> sendUnicodeSpeech;
    // A bark over the player with no journal speaker ("Note to self: ...").
    std::function<void(const std::string& text)> noteToSelf;
    std::function<void(const char* text)> systemMessage;
    // Party: membership, member slots 0-9 (serial 0 for an empty slot) and the party packets.
    std::function<bool()> inParty;
    std::function<uint32_t(int slot)> memberSerial;
    std::function<std::string(int slot)> memberName;
    std::function<bool()> invitationPending;
    std::function<void()> clearInvitation;
    std::function<void(uint32_t serial)> partyRemoveMember;
    std::function<void(uint32_t serial)> partyAddMember;
    std::function<void()> partyAccept;
    std::function<void()> partyDecline;
    std::function<void(const std::u16string& text)> partyMessage;
    std::function<void(const std::u16string& text, uint32_t serial)> partyPrivateMessage;
    // A target cursor is up.
    std::function<bool()> targeting;
    // A navigation key walks the player in a direction 0-7.
    std::function<void(int direction, unsigned keyFlags)> walkKey;
};
InputLineHooks& GetInputLineHooks();
void ResetInputLineHooks();

// The line's picture: one frame at the bottom of the game view.
class CInputGump : public CGump {
public:
    CInputGump(const std::u16string& text, int hue, int font, bool unicode);
    void Redraw(const std::string& text, int hue, int font);
    void RedrawUnicode(const std::u16string& text, int hue, int font);
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    bool IsGameViewRelative() const override { return true; }
    bool IsInputGump() const override { return true; }

    std::u16string shown; // the text drawn, prefix and caret included (tests)

private:
    uint32_t lastRedraw = 0;
};

class CInputWindow {
public:
    static constexpr int kMaxLength = 128;
    static constexpr int kMaxWidth = 600;
    static constexpr int kLineFont = 3;
    static constexpr uint16_t kGmBody = 987;
    static constexpr int kBroadcastHue = 995;
    static constexpr int kPartyHue = 1153;
    static constexpr int kTextCommandNext = 218;
    static constexpr int kPartyMembers = 10;

    enum Mode : int {
        kSay = 0,
        kBroadcast = 1,
        kEmote = 2,
        kGmCommand = 5,
        kWhisper = 8,
        kYell = 9,
        kParty = 11,
    };

    CInputWindow();
    ~CInputWindow();
    CInputWindow(const CInputWindow&) = delete;
    CInputWindow& operator=(const CInputWindow&) = delete;

    // A key press not taken by anything else; false when the line does not handle it.
    bool HandleKeyDown(int virtualKey, unsigned keyFlags);
    // A typed character (code 0-65535); only in the world.
    void HandleChar(int code);
    // Shows the line with its prefix and caret; the length.
    int Redraw();
    void SetSpeechMode(int newMode);
    // Answers the pending server prompt (8-bit text) and empties the line.
    void SendPromptReply(int type, const std::string& text);
    // The same for a UTF-16 line: the whole text to a unicode prompt, the characters below 128
    // to an 8-bit one.
    void SendPromptReplyW(int type, const std::u16string& text);
    // Sends the help request (0x9B).
    void SendRequest();
    // The keyboard goes to the main window.
    void SetFocus();

    int Mode() const { return mode; }
    // The line as typed (8-bit: each unit's low byte).
    std::string Line() const;
    const std::u16string& WideLine() const { return text; }
    void Clear();
    // Puts a text in the line (cut to the line's length); the caller redraws.
    void SetText(const std::u16string& line) { text = line.substr(0, kMaxLength); }
    // The text the line gump shows (prefix, line and caret).
    std::u16string ShownText() const;

    int repliesSent = 0; // tests

private:
    void Send();
    void SendGmCommand();
    void HandleSlashLine();
    bool Accepts(char16_t c) const;
    // A leading member number 1-10 followed by a blank: 0-9, else -1.
    int TellSlot() const;

    std::u16string text;
    int mode = kSay;
    CInputGump* pLineGump = nullptr;
    std::u16string lastText;
    int lastMode = kSay;
    bool swallowNext = false;
};

// Skips leading blanks, copies the next word lowered (A-Z) to word and returns the text after the
// word and one blank.
std::string NextWordLower(const std::string& source, std::string& word);

// The speech line, created by the start-up and deleted after the main loop.
extern CInputWindow* pInputWindow;

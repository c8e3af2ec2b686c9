#pragma once
// The speech input line. So far: the entry points that the window procedure and the character
// router call, and the pending-prompt flag; typing, editing and sending come with the speech-line
// code.
#include <cstdint>
#include <string>

// A text prompt of the server, answered by the next line typed (0x9A, or 0xC2 when unicode).
struct ServerPrompt {
    bool pending = false;
    bool unicode = false;
    uint32_t serial = 0;
    uint32_t id = 0;
};
extern ServerPrompt serverPrompt;

class CInputWindow {
public:
    CInputWindow();
    ~CInputWindow();
    CInputWindow(const CInputWindow&) = delete;
    CInputWindow& operator=(const CInputWindow&) = delete;

    // A key press not taken by anything else; false when the line does not handle it.
    bool HandleKeyDown(int virtualKey, unsigned keyFlags);
    // A typed character (code 0-65535).
    void HandleChar(int code);
    // Answers the pending server prompt.
    void SendPromptReply(int type, const std::string& text);
    // Sends the typed line as a request (command 40140).
    void SendRequest();
    // The keyboard goes to the main window.
    void SetFocus();

    std::string line;    // the characters typed so far (8-bit)
    int repliesSent = 0; // tests
};

// The speech line, created by the start-up and deleted after the main loop.
extern CInputWindow* pInputWindow;

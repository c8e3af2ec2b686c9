#pragma once
// The base of every window. Only the operations that the main window's routing uses exist so
// far; the rest of the window base comes with the gump framework.

class CGump {
public:
    virtual ~CGump() = default;

    // A key code: a character, 8, 9, 13, 27, or 0xE000 + a virtual key for the extended keys.
    virtual void HandleKey(int code) { (void)code; }
    // A child control reports a change.
    virtual void HandleChildChanged(CGump* child) { (void)child; }
    // Single-line entry fields.
    virtual bool IsInputControlGump() const { return false; }
    virtual bool IsUnicodeInputControlGump() const { return false; }
    // The client options window.
    virtual bool IsOptionsGump() const { return false; }

    CGump* pParent = nullptr;
};

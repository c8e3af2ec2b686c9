#pragma once
// ChatControl: the base of the chat, messenger, HTML and help-text windows and their widgets. It
// adds eight operations after CGump's, through which the widgets report to their window. Its
// default mouse operations pass the event to the parent in the parent's coordinates, so that a
// window is dragged and clicked through its widgets.
#include "gump/CGump.h"

class ChatControl : public CGump {
public:
    // Position (0, 0), one frame, 1 by 1.
    ChatControl();

    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    bool IsColorKeyed() const override { return false; }
    bool IsDisposable() const override { return true; }
    bool IsChatControl() const override { return true; }

    // --- the family's operations, in table order ---
    // Passed to the parent as (text, this).
    virtual void HandleLineSelected(const char16_t* text, CGump* source);
    virtual void HandleTextScrolled(int position, int range, int userId);
    // True: the text was taken.
    virtual bool HandleTextEntered(const char16_t* text, CGump* source);
    virtual void HandleScrollBarMoved(int position, int range, CGump* bar);
    virtual void HandleScrollBarStep(bool down, CGump* bar);
    virtual void HandleDialogCancel() {}
    virtual void HandleDialogOK() {}
    virtual void KillFocus() {}

protected:
    // The parent as a family member, or null.
    ChatControl* ChatParent() const;
    // A point of this gump in the parent's coordinates.
    void ToParent(int& x, int& y) const;
};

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
    // A dialog of this window closed without OK.
    virtual void HandleDialogCancel(CGump* dialog) { (void)dialog; }
    // A dialog of this window closed with OK: its first field's text and its second's (null in
    // a one-field dialog).
    virtual void HandleDialogOK(CGump* dialog, const char16_t* field1, const char16_t* field2) {
        (void)dialog;
        (void)field1;
        (void)field2;
    }
    virtual void KillFocus() {}

    // GetGumpAt of the top-level chat windows, whose children may reach past the window's own
    // rectangle: null when the window is missed, the window itself while minimised, else the
    // first visible child (other than exclude) under the point, else the window.
    CGump* GetGumpAtWithChildren(int x, int y, CGump* exclude);

    // The first picture at the gump's own size (width and height clamped to 0..65535), all 0.
    // The picture there is kept and refilled rather than made again.
    Bitmap16* ClearedFrame();

protected:
    // The parent as a family member (the GM chat's parts included), or null.
    ChatControl* ChatParent() const;
    // A point of this gump in the parent's coordinates.
    void ToParent(int& x, int& y) const;
};

#pragma once
// CStringQueryGump: the server's request for a text or a number, as a modal dialog with the
// question, a one-line description, the field and OK (and Cancel when the server allows it). OK
// and Cancel answer with packet 0xAC; the dialog is not closed by the right button or by the
// close-all commands, and a way back to the main menu deletes it without an answer.
#include "gump/CGump.h"

#include <cstdint>
#include <string>

class CButtonGump;
class CInputControlGump;

class CStringQueryGump : public CGump {
public:
    static constexpr int kArt = 1140;
    static constexpr int kScreenX = 121;
    static constexpr int kScreenY = 102;
    static constexpr uint8_t kCancelAllowed = 0x01;
    static constexpr uint8_t kStyleText = 1;
    static constexpr uint8_t kStyleNumber = 2;

    // Made the modal window; with a field, the keyboard focus goes to it. The maximum is the
    // text field's character limit or the number field's largest value.
    CStringQueryGump(uint32_t serial, uint16_t queryId, const char* question, uint8_t flags, uint8_t style,
                     uint32_t maximum, const char* description);
    // Gives the modal state back to the window this one covered.
    ~CStringQueryGump() override;

    // The frame and the children while visible.
    void Draw(const Rect& clip) override;
    // Inside the frame.
    bool HitTest(int x, int y) override;
    // Brings the dialog to the front; it does not move.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Releases the capture only.
    void HandleRButtonUp(int x, int y) override;
    void HandleEnter() override;
    // Cancels when the server allows it.
    void HandleEscape() override;
    bool IsDisposable() const override { return false; }

    // The two answers: flag 1 and flag 0, each with the field's text; the dialog is deleted.
    void Answer(uint8_t flag);
    bool CancelAllowed() const { return (flags & kCancelAllowed) != 0; }
    // The text the answer carries: a number field's value in decimal, empty without a field.
    std::string AnswerText() const;

    uint32_t serial = 0;
    uint16_t queryId = 0;
    uint8_t style = 0;
    uint8_t flags = 0;
    CInputControlGump* field = nullptr;
    CButtonGump* okButton = nullptr;
    CButtonGump* cancelButton = nullptr;
    int dragging = 0;

private:
    // The modal window this one covered.
    CGump* pPrevModal = nullptr;
};

void StringQueryOkCallback(CGump* dialog);
void StringQueryCancelCallback(CGump* dialog);

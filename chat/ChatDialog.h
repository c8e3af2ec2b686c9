#pragma once
// ChatDialog: the chat's small prompt with a title and one or two labelled text fields, an OK
// and a Cancel button. It reports once, when it is destroyed: to its parent window's
// HandleDialogOK with the field texts when it was accepted, HandleDialogCancel otherwise. Without
// a parent it is the chat-name prompt, and an accepted name is sent as the chat open request.
#include "gump/ChatControl.h"

#include <string>

class ChatBorder;
class ChatTextBox;
class CButtonGump;

class ChatDialog : public ChatControl {
public:
    static constexpr int kWidth = 200;
    static constexpr int kFieldHeight = 18;
    static constexpr uint16_t kTitleColour = 0x7C1F;
    static constexpr uint16_t kLabelColour = 0x7FE0;
    static constexpr uint16_t kFieldColour = 0x7FFF;
    // Button parameters.
    static constexpr int kCancel = 0;
    static constexpr int kOK = 1;

    // label2 null: one field. Centred on the parent, else on (320, 240); field 1 takes the focus.
    ChatDialog(ChatControl* parent, int id, const char16_t* title, const char16_t* label1,
               const char16_t* label2);
    ~ChatDialog() override;

    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // A right click cancels.
    void HandleRButtonUp(int x, int y) override;
    // Never dragged.
    void HandleMouseDrag(int x, int y) override;
    void HandleKey(int code) override;
    void HandleButtonPress(int param) override;
    // Enter in a field accepts the dialog.
    bool HandleTextEntered(const char16_t* text, CGump* source) override;
    void KillFocus() override;

    // Accepts and deletes the dialog (what OK and Enter do).
    void Accept();
    std::u16string FieldText(int field) const;
    bool HasSecondField() const { return field2 != nullptr; }

    int id = -1;
    int cancelled = 1;
    int pressed = 0;
    ChatTextBox* title = nullptr;
    ChatTextBox* label1 = nullptr;
    ChatTextBox* field1 = nullptr;
    ChatTextBox* label2 = nullptr;
    ChatTextBox* field2 = nullptr;
    ChatTextBox* focused = nullptr;
    CButtonGump* okButton = nullptr;
    CButtonGump* cancelButton = nullptr;

private:
    void Focus(ChatTextBox* field);
    ChatBorder* borders[7] = {};
};

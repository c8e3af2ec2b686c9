#pragma once
// MessengerComposeGump writes a new message, a reply or a forward; MessengerSendGump sends a
// message whose fields a caller prepared (the server's help e-mail form). At most one of the two
// is open; each closes the address picker it opened.
#include "chat/GMSCommands.h"
#include "chat/MessengerGump.h"

#include <optional>
#include <string>

inline constexpr const char16_t* kBodyPlaceholder = u"[Enter message body here.]\n";
inline constexpr const char16_t* kSubjectPlaceholder = u"[Enter message subject here.]";
inline constexpr const char16_t* kRecipientPlaceholder = u"[Click here to select recipient.]";

// What both windows share: the recipient and sender texts, the Send rule and the picker.
class MessengerMailGump : public MessengerGump {
public:
    ~MessengerMailGump() override;
    bool HandleToolbarCommand(int command, const char16_t* text, int index) override;
    void HandleTab() override;

    int addressIndex = -1;

protected:
    MessengerMailGump();
    // The From text for the chosen address (the account name for a special one or on request).
    void ComputeFrom(bool accountSender);
    // The recipient field's text for the chosen address.
    void ShowRecipient();
    // The body's first text run (the player's own text).
    std::u16string FirstRun() const;
    std::u16string SubjectText() const;
    void AskDiscard();
    void OpenPicker();
};

class MessengerComposeGump : public MessengerMailGump {
public:
    // Indexes of -1 mean none.
    MessengerComposeGump(MessengerGump* parent, int x, int y, int width, int height, int addressIndex,
                         int replyIndex, int forwardIndex);

    void HandleButtonPress(int kind) override;
    void UpdateToolbar() override;
    bool CanSend() const;

    bool quoteIncluded = false;
    int replyIndex = -1;
    int forwardIndex = -1;
};

class MessengerSendGump : public MessengerMailGump {
public:
    MessengerSendGump(MessengerGump* parent, int x, int y, int width, int height,
                      const MessengerMailForm& request);

    void HandleButtonPress(int kind) override;
    void UpdateToolbar() override;
    bool CanSend() const;

    std::u16string recipientAddress;
    bool accountSender = false;
    // The sender id the caller gave (the player's serial when none).
    std::optional<std::u16string> senderId;
};

// The send window at (0, 0) with the Messages window's size (or its default size).
void OpenMessengerSendGump(const MessengerMailForm& request);

#pragma once
// MessengerReadGump: one message, with its To, From, Date and Subject lines and its body; reply,
// forward, delete and delete-as-greeting-card. Opening it marks the message read.
#include "chat/MessengerGump.h"

class MessengerReadGump : public MessengerGump {
public:
    // parent: the window it was opened from (not kept).
    MessengerReadGump(MessengerGump* parent, int x, int y, int width, int height, int messageIndex);
    ~MessengerReadGump() override;

    void HandleButtonPress(int kind) override;
    bool HandleToolbarCommand(int command, const char16_t* text, int index) override;
    void UpdateToolbar() override;

    int messageIndex = -1;
};

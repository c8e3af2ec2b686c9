#pragma once
// The address book (compose to, edit description, delete a greeting card) and the address picker
// a compose or send window opens to choose its recipient. At most one of each is open.
#include "chat/MessengerGump.h"

class MessengerAddressBookGump : public MessengerGump {
public:
    MessengerAddressBookGump(MessengerGump* parent, int x, int y, int width, int height);
    ~MessengerAddressBookGump() override;

    void HandleButtonPress(int kind) override;
    bool HandleToolbarCommand(int command, const char16_t* text, int index) override;
    void UpdateToolbar() override;
};

class MessengerAddressPickerGump : public MessengerGump {
public:
    MessengerAddressPickerGump(MessengerGump* owner, int x, int y, int width, int height);
    ~MessengerAddressPickerGump() override;

    void HandleButtonPress(int kind) override;

    MessengerGump* owner = nullptr;
};

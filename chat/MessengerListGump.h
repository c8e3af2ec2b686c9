#pragma once
// MessengerListGump: the Messages window. It lists the message store and opens the compose,
// read and address book windows; Reply, Forward and Read fetch a body first when it is not
// loaded, and the window asked for opens when the body arrives.
#include "chat/MessengerGump.h"

class MessengerListGump : public MessengerGump {
public:
    static constexpr int kDefaultX = 120;
    static constexpr int kDefaultY = 90;
    static constexpr int kDefaultSize = 400;

    MessengerListGump(int x, int y, int width, int height);
    ~MessengerListGump() override;

    void HandleButtonPress(int kind) override;
    bool HandleToolbarCommand(int command, const char16_t* text, int index) override;
    void UpdateToolbar() override;

    // Where the window was when it last closed.
    static MessengerGeometry savedGeometry;
};

// A body asked of the link for a window that waits for it.
struct MessengerBodyRequest {
    // -1 none, 7 reply, 10 forward, 49 read.
    int action = -1;
    bool byList = false;
    bool byRead = false;
};
MessengerBodyRequest& PendingBodyRequest();
// A body arrived for the message at an index: the window the pending request asked for opens.
void MessengerOpenRequestedBody(int index);
// Reply, Forward or Read of a message from a window: opens the window when the body is loaded,
// else asks the link for it.
void MessengerOpenOrFetch(MessengerGump* from, int action, int index, bool byRead);

// The messenger opener of the paperdoll, the macro and the desktop: asks for the message list
// and raises (restoring) or creates the Messages window.
void OpenMessengerListWindow();

#pragma once
// The messenger's three small dialogs: a question (Yes and No), a notice (OK) and the one-line
// description editor. Each reports its command value to the window that opened it through
// MessengerGump::HandleToolbarCommand when OK is pressed; without an owner a question or notice
// serves the GM chat requests of the link.
#include "chat/MessengerGump.h"

#include <string>

class MessengerQuestionGump : public MessengerGump {
public:
    // parent: the asking window (positions relative to it) or null for a top-level question.
    MessengerQuestionGump(MessengerGump* parent, int x, int y, int width, int height, int command,
                          const std::u16string& question);
    void HandleButtonPress(int kind) override;

    int command = 0;
};

class MessengerNoticeGump : public MessengerGump {
public:
    MessengerNoticeGump(MessengerGump* parent, int x, int y, int width, int height, int command,
                        const std::u16string& notice);
    void HandleButtonPress(int kind) override;

    int command = 0;
};

class MessengerEditDescriptionGump : public MessengerGump {
public:
    MessengerEditDescriptionGump(MessengerGump* parent, int x, int y, int width, int height, int command,
                                 const std::u16string& label, const std::u16string& text);
    void HandleButtonPress(int kind) override;

    int command = 0;
};

// A question of a window about one of its buttons, centred on it (260 wide).
void MessengerAsk(MessengerGump* owner, int command, const std::u16string& question, int height = 190);

#pragma once
// MessengerWebGump: pages the messenger link serves, in one HTML box whose links follow the HTML
// boxes' rules (internal pages through the link, web pages only through the browser). Its one
// button goes back and forth between the two newest pages of the followed-link ring.
#include "chat/MessengerGump.h"

#include <string>

class MessengerWebGump : public MessengerGump {
public:
    MessengerWebGump(int x, int y, int width, int height);
    ~MessengerWebGump() override;

    // A new page from the link: the box's text and the window's title.
    void SetPage(const std::u16string& page);
    void HandleButtonPress(int kind) override;
    void UpdateToolbar() override;

    static MessengerGeometry savedGeometry;
};

// The open web window, or null.
MessengerWebGump* MessengerWebGumpInstance();
// Raises or creates the web window, then asks the link for the home page.
void OpenMessengerWebWindow();

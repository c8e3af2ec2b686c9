#pragma once
// AddressListBox: the address book's and the address picker's list of the stored addresses, one
// row each, scrolled by whole 18-pixel rows and rebuilt from the store at every redraw.
#include "gump/HTMLRowBoxes.h"

#include <vector>

class ChatScrollBar;

class AddressListBox : public AddressRowList {
public:
    explicit AddressListBox(CGump* parent);

    void SetRect(const Rect& rect);
    void Redraw() override;
    void Draw(const Rect& clip) override;
    void HandleKey(int code) override;
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;

    std::vector<AddressRowBox*> rows;
    Rect inner;
    int scrollRange = 1;
    int scrollPosition = 0;
    ChatScrollBar* scrollBar = nullptr;

private:
    void DeleteRows();
};

// The text of an address's row and of the recipient display: the name, then " (" description
// ")" for an ordinary address with a description.
std::u16string AddressDisplay(const struct MessengerAddress& address);

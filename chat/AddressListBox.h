#pragma once
// AddressListBox: the address book's and the address picker's list of the stored addresses, one
// row each, scrolled by whole 18-pixel rows and rebuilt from the store at every redraw.
#include "chat/MessageListBox.h"

#include <vector>

class AddressListBox : public ScrolledRowList<AddressRowList> {
public:
    explicit AddressListBox(CGump* parent);

    void SetRect(const Rect& rect);
    void Redraw() override;

    std::vector<AddressRowBox*> rows;

private:
    void DeleteRows();
};

// The text of an address's row and of the recipient display: the name, then " (" description
// ")" for an ordinary address with a description.
std::u16string AddressDisplay(const struct MessengerAddress& address);

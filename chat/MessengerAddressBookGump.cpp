/*
 * Lets the player pick an entry from the shared address store, either to act on it in the address
 * book or to hand it to a mail window through the picker. Button presses read the selected row,
 * and actions that change data first open a dialog; its OK comes back through
 * HandleToolbarCommand, which sends the command to the server and updates the store. Entries are
 * copied out under the store lock, so dialogs, new windows and commands run with the lock
 * released. Both windows register in the shared OpenMessengerWindows slots, which keeps one of
 * each alive and lets other windows find them.
 */
#include "chat/MessengerAddressBookGump.h"

#include "chat/AddressListBox.h"
#include "chat/GMSCommands.h"
#include "chat/MailFormat.h"
#include "chat/MessageStore.h"
#include "chat/MessengerComposeGump.h"
#include "chat/MessengerDialogGump.h"

#include <mutex>

namespace {

constexpr int kLinkAddAddress = 3;
constexpr int kLinkDeleteReceived = 4;
constexpr int kLinkDeleteGiven = 5;
constexpr int kLinkList = 9;

// A copy of the selected entry that stays usable after the store lock is released. With exists
// false the strings are empty and special is false, so callers test exists first.
struct Chosen {
    bool exists = false;
    bool special = false;
    std::u16string name;
    std::u16string description;
    std::u16string text;
};

Chosen ChosenAddress(const AddressListBox* list) {
    Chosen c;
    if (!list) {
        return c;
    }
    // The entry pointer is used only while this lock is held. The strings are copied before it
    // ends, because the store may change once other code can take the lock.
    std::lock_guard<std::mutex> lock(MessengerStoreLock());
    if (const MessengerAddress* a = MessengerAddressAt(list->selectedIndex)) {
        c.exists = true;
        c.special = a->special;
        c.name = a->name;
        c.description = a->description;
        c.text = MessengerAddressText(a->address, a->name, a->description);
    }
    return c;
}

} // namespace

MessengerAddressBookGump::MessengerAddressBookGump(MessengerGump*, int newX, int newY, int newWidth,
                                                   int newHeight) {
    gumpName = "messenger address book gump";
    // Deletes an address book that is still open before this one takes its place.
    ClaimWindowSlot(OpenMessengerWindows().addressBook);
    SetBounds(newX, newY, newWidth, newHeight, 400, 400);
    title = u"Addresses";
    addressList = new AddressListBox(this);
    AddToolbarButton(kMsgClose, 0);
    AddToolbarButton(kMsgResize, 0);
    AddToolbarButton(kMsgSend, 1);
    AddToolbarButton(kMsgDeleteCard, 2);
    AddToolbarButton(kMsgEdit, 5);
    // Comes after the list and the buttons, because it lays out the children that exist at this
    // point.
    FinishConstruction(nullptr);
}

MessengerAddressBookGump::~MessengerAddressBookGump() {
    ReleaseWindowSlot(OpenMessengerWindows().addressBook);
}

void MessengerAddressBookGump::HandleButtonPress(int kind) {
    const Chosen chosen = ChosenAddress(addressList);
    // The description is added only if its first character code is above 5. A name "Ann" with
    // description "baker" reads "Ann (baker)", while an empty description leaves just "Ann".
    const std::u16string shown = chosen.name + (!chosen.description.empty() && chosen.description[0] > 5
                                                    ? u" (" + chosen.description + u")"
                                                    : std::u16string());
    switch (kind) {
    case kMsgSend:
        if (chosen.exists) {
            // The two -1 values mean neither a reply nor a forward, so only the recipient is
            // filled in.
            new MessengerComposeGump(this, 5, 5, width, height, addressList->selectedIndex, -1, -1);
        }
        break;
    case kMsgDeleteCard:
        if (chosen.exists && !chosen.special) {
            // Nothing is deleted here. The question carries kMsgDeleteCard back to
            // HandleToolbarCommand when OK is pressed; Cancel just closes it.
            MessengerAsk(this, kMsgDeleteCard,
                         u"This will permanently delete the greeting card you gave " + shown +
                             u". Are you sure you want to do this?");
        }
        break;
    case kMsgDelete:
        if (chosen.exists && !chosen.special) {
            MessengerAsk(this, kMsgDelete,
                         u"This will permanently delete the greeting card you received from " + shown +
                             u". Are you sure you want to do this?",
                         220);
        }
        break;
    case kMsgEdit:
        if (chosen.exists && !chosen.special) {
            // Centres the 250 by 150 editor on this window: at 400 by 400 it goes to x 75, y 125.
            // The name is the label and the description is the text to edit.
            new MessengerEditDescriptionGump(this, width / 2 - 125, height / 2 - 75, 250, 150, kMsgEdit,
                                             chosen.name, chosen.description);
        }
        break;
    default:
        break;
    }
}

bool MessengerAddressBookGump::HandleToolbarCommand(int command, const char16_t* text, int) {
    // Read again instead of remembered from the button press, as the selection or the store may
    // have changed while the dialog was open. Returning true on a missing or special entry lets
    // the dialog close.
    const Chosen chosen = ChosenAddress(addressList);
    if (!chosen.exists || chosen.special) {
        return true;
    }
    const int index = addressList->selectedIndex;
    switch (command) {
    case kMsgDelete:
        SendGMSCommand(kLinkDeleteReceived, chosen.text);
        MessengerDeleteAddress(index);
        break;
    case kMsgDeleteCard:
        SendGMSCommand(kLinkDeleteGiven, chosen.text);
        MessengerDeleteAddress(index);
        SendGMSCommand(kLinkList, u"");
        break;
    case kMsgEdit: {
        // A null text counts as an empty description, and Field cuts a long one to the field
        // limit.
        std::u16string edited = Field(text ? std::u16string_view(text) : std::u16string_view());
        std::u16string updated;
        {
            // The entry is looked up again because the lock was released after ChosenAddress. The
            // inner block ends the lock before the command is sent.
            std::lock_guard<std::mutex> lock(MessengerStoreLock());
            MessengerAddress* a = MessengerAddressAt(index);
            if (!a) {
                return true;
            }
            a->description = edited;
            updated = MessengerAddressText(a->address, a->name, a->description);
        }
        SendGMSCommand(kLinkAddAddress, u"<" + MessengerSenderId() + u"> " + updated);
        break;
    }
    default:
        return true;
    }
    // After a deletion the old index could point at a different entry, so the selection is dropped
    // before the list is laid out again.
    addressList->selectedIndex = -1;
    Layout();
    return true;
}

void MessengerAddressBookGump::UpdateToolbar() {
    const Chosen chosen = ChosenAddress(addressList);
    // Send is also disabled while a compose or send window is open, since opening another would
    // delete that one and its unsent text.
    EnableButton(kMsgSend, chosen.exists && OpenMessengerWindows().composeOrSend == nullptr);
    EnableButton(kMsgDelete, chosen.exists && !chosen.special);
    EnableButton(kMsgDeleteCard, chosen.exists && !chosen.special);
    EnableButton(kMsgEdit, chosen.exists && !chosen.special);
}

MessengerAddressPickerGump::MessengerAddressPickerGump(MessengerGump* pickerOwner, int newX, int newY,
                                                       int newWidth, int newHeight)
    : owner(pickerOwner) {
    gumpName = "messenger address picker gump";
    ClaimWindowSlot(OpenMessengerWindows().picker);
    SetBounds(newX, newY, newWidth, newHeight, 400, 200);
    title = u"Addresses";
    addressList = new AddressListBox(this);
    AddToolbarButton(kMsgClose, 0);
    AddToolbarButton(kMsgResize, 0);
    AddToolbarButton(kMsgOK, 1);
    AddToolbarButton(kMsgCancel, 5);
    FinishConstruction(nullptr);
}

MessengerAddressPickerGump::~MessengerAddressPickerGump() {
    ReleaseWindowSlot(OpenMessengerWindows().picker);
}

void MessengerAddressPickerGump::HandleButtonPress(int kind) {
    if (kind == kMsgOK) {
        const int index = addressList ? addressList->selectedIndex : -1;
        bool exists = false;
        {
            std::lock_guard<std::mutex> lock(MessengerStoreLock());
            exists = MessengerAddressAt(index) != nullptr;
        }
        MessengerGump* target = owner;
        // The owner is a plain pointer to a window that may have been closed in the meantime, so
        // it is checked against the live gumps before the call. Only the index is passed; the
        // owner looks the entry up itself.
        if (target && IsLiveGump(target) && exists) {
            target->HandleToolbarCommand(kMsgCommandPickAddress, nullptr, index);
        }
        // The owner's handler runs before this point, and a mail window deletes the open picker
        // when it is destroyed. The picker's destructor clears the slot, so a slot that still
        // holds this window shows that it has not been deleted yet.
        if (OpenMessengerWindows().picker == this) {
            delete this;
        }
    } else if (kind == kMsgCancel) {
        delete this;
    }
}

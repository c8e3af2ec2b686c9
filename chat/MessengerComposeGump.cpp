/*
 * Builds outgoing messages in two windows, one for new messages, replies and forwards and one for
 * forms prepared by a caller, and sends them as mail commands. Both keep an index into the address
 * store and resolve it under the store lock when they need the recipient, so a vanished entry
 * disables Send. Constructors create the fields first, then the buttons, and call
 * FinishConstruction last. Choosing a recipient goes through the picker and returns as
 * kMsgCommandPickAddress; discarding goes through a question and returns as kMsgCancel. Sending or
 * discarding deletes the window, which also closes the picker.
 */
#include "chat/MessengerComposeGump.h"

#include "chat/AddressListBox.h"
#include "chat/GMSCommands.h"
#include "chat/MailFormat.h"
#include "chat/MessageStore.h"
#include "chat/MessengerAddressBookGump.h"
#include "chat/MessengerDialogGump.h"
#include "gump/CGumpManager.h"
#include "gump/HTMLBox.h"

#include <mutex>

namespace {

constexpr int kLinkMail = 7;
constexpr uint32_t kRecipientFlags = 823;
constexpr uint32_t kSubjectFlags = 309;
constexpr uint32_t kFixedSubjectFlags = 311;
// The bodies never follow links: a quoted letter is shown, not obeyed.
constexpr uint32_t kBodyFlags = 64;
constexpr uint32_t kFixedBodyFlags = 66;
constexpr int32_t kTextColour = 1;
constexpr const char16_t* kToggleLabel = u"Include Original Message";

// The windows whose toolbars follow a new compose or send window.
void RefreshToolbars() {
    MessengerWindows& open = OpenMessengerWindows();
    for (MessengerGump* w : {open.list, open.read, open.addressBook, open.picker}) {
        if (w) {
            w->RefreshHeader();
        }
    }
}

// The box is created as a child of the window. Passing placeholder as true marks the text to be
// cleared at the first edit, so hints vanish but prefilled subjects stay.
HTMLBox* MakeBox(MessengerGump* window, int userId, uint32_t flags, const std::u16string& text,
                 bool placeholder, bool tabToParent) {
    auto* box = new HTMLBox(window, userId, flags, tabToParent, true);
    box->SetText(text.c_str(), kTextColour);
    box->clearOnFirstEdit = placeholder;
    return box;
}

} // namespace

// --- shared ---

MessengerMailGump::MessengerMailGump() {
    // FinishConstruction raises smaller requests to this size, so a window asked for at 400 by 400
    // opens at 450 by 400.
    minWidth = 450;
    minHeight = 300;
    showTo = showFrom = showSubject = true;
}

MessengerMailGump::~MessengerMailGump() {
    MessengerWindows& open = OpenMessengerWindows();
    ReleaseWindowSlot(open.composeOrSend);
    // The picker would otherwise stay open with no window to report to. Its own destructor clears
    // the picker slot.
    if (open.picker && IsLiveGump(open.picker)) {
        delete open.picker;
    }
}

// Either condition is enough for the account form of the sender. Without a matching address only
// the argument decides. The lock covers just the lookup and is released before the text is built.
void MessengerMailGump::ComputeFrom(bool accountSender) {
    bool special = false;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        if (const MessengerAddress* a = MessengerAddressAt(addressIndex)) {
            special = a->special;
        }
    }
    fromText = Field(MessengerFromText(special || accountSender));
}

void MessengerMailGump::ShowRecipient() {
    std::u16string display = kRecipientPlaceholder;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        if (const MessengerAddress* a = MessengerAddressAt(addressIndex)) {
            display = AddressDisplay(*a);
        }
    }
    // A window with a recipient box shows the name there; otherwise it goes into toText, which
    // DrawHeaderLines paints on the TO line. The box must therefore be created before this is
    // called, and a later change of toText needs a redraw.
    if (recipientField) {
        recipientField->SetText(display.c_str(), kTextColour);
        recipientField->clearOnFirstEdit = false;
    } else {
        toText = Field(display);
    }
}

std::u16string MessengerMailGump::FirstRun() const {
    return contentBox ? contentBox->Text() : std::u16string();
}

std::u16string MessengerMailGump::SubjectText() const {
    std::u16string subject = subjectField ? subjectField->Text() : std::u16string();
    // An untouched hint is sent as an empty subject, not as its own wording.
    return subject == kSubjectPlaceholder ? std::u16string() : subject;
}

void MessengerMailGump::AskDiscard() {
    // The answer returns as kMsgCancel to HandleToolbarCommand, which deletes the window; pressing
    // Cancel in the question keeps the message.
    MessengerAsk(this, kMsgCancel, u"You have not sent this message. Are you sure you want to discard it?");
}

void MessengerMailGump::OpenPicker() {
    // Asks for half the size at a quarter offset, but the picker has a 400 by 200 minimum. From a
    // 450 by 300 window the request is 225 by 150 at (112, 75), and the picker opens there at 400
    // by 200.
    new MessengerAddressPickerGump(this, width / 4, height / 4, width / 2, height / 2);
}

bool MessengerMailGump::HandleToolbarCommand(int command, const char16_t*, int index) {
    if (command == kMsgCancel) {
        delete this;
        // False tells the dialog that reported the command that this window is gone, so the dialog
        // must not delete itself as well.
        return false;
    }
    if (command == kMsgCommandPickAddress && index >= 0) {
        addressIndex = index;
        // The sender text depends on whether the address is special, so it is worked out again for
        // each pick, and RefreshHeader then repaints the FROM line.
        ComputeFrom(false);
        ShowRecipient();
        RefreshHeader();
    }
    return true;
}

// Moves editing on to the body. The subject boxes are the ones created with tabToParent set.
void MessengerMailGump::HandleTab() {
    if (!contentBox) {
        return;
    }
    contentBox->BeginEditing();
}

// --- compose ---

MessengerComposeGump::MessengerComposeGump(MessengerGump* parent, int newX, int newY, int newWidth,
                                           int newHeight, int address, int reply, int forward)
    : replyIndex(reply), forwardIndex(forward) {
    gumpName = "messenger compose gump";
    // An open compose or send window is deleted here, together with its picker and unsent text.
    ClaimWindowSlot(OpenMessengerWindows().composeOrSend);
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    addressIndex = address;
    const bool replying = reply >= 0;
    // A reply wins if both indexes are given: reply 2 and forward 5 quote message 2 under the
    // reply title. With both at -1 nothing is quoted.
    const bool forwarding = !replying && forward >= 0;
    const int quoted = replying ? reply : forwarding ? forward : -1;
    std::u16string quotedSubject;
    std::u16string quotedBody;
    bool haveQuoted = false;
    {
        // Subject and body are copied while the lock is held, because the boxes are built after it
        // ends. A message without a loaded body gives an empty quote.
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        if (const MessengerMessage* m = MessengerMessageAt(quoted)) {
            haveQuoted = true;
            quotedSubject = m->subject;
            quotedBody = m->body ? *m->body : std::u16string();
            if (replying) {
                for (int i = 0; MessengerAddressAt(i); ++i) {
                    const MessengerAddress* a = MessengerAddressAt(i);
                    // Both address and name must match, and the first match wins. If none matches,
                    // the index passed to the constructor stays.
                    if (a->address == m->fromAddress && a->name == m->fromName) {
                        addressIndex = i;
                        break;
                    }
                }
            }
        }
    }
    title = replying ? u"Reply To Message" : forwarding ? u"Forward Message" : u"Send Message";
    // Needs the final addressIndex, which a reply may have just changed above.
    ComputeFrom(false);
    // A reply has a fixed recipient, so it gets no box and ShowRecipient writes the TO line
    // instead. The box carries the id that HandleButtonPress answers by opening the picker.
    if (!replying) {
        recipientField =
            MakeBox(this, kMsgCommandPickAddress, kRecipientFlags, kRecipientPlaceholder, false, false);
    }
    ShowRecipient();
    if (replying && haveQuoted) {
        // The prefix is added before Field cuts the text, so it counts towards the limit and a
        // very long subject loses its end, not its "Re: ".
        subjectField = MakeBox(this, 0, kSubjectFlags, Field(u"Re: " + quotedSubject), false, true);
    } else if (forwarding && haveQuoted) {
        subjectField = MakeBox(this, 0, kSubjectFlags, Field(u"Fwd: " + quotedSubject), false, true);
    } else {
        subjectField = MakeBox(this, 0, kSubjectFlags, kSubjectPlaceholder, true, true);
    }
    if (!parent || quoted < 0) {
        contentBox = MakeBox(this, 0, kBodyFlags, kBodyPlaceholder, true, false);
    } else {
        // The hint comes first so that the player's own text is the first run and the quoted
        // letter follows in later runs. CanSend, the toggle and the sending code all depend on
        // that order.
        std::u16string body = kBodyPlaceholder;
        body += u"\n";
        if (haveQuoted) {
            body += u"<BQ>" + quotedBody + u"\n</BQ>";
        }
        contentBox = MakeBox(this, 0, kBodyFlags, body, true, false);
    }
    quoteIncluded = replying || forwarding;
    AddToolbarButton(kMsgMinimize, 0);
    AddToolbarButton(kMsgClose, 0);
    AddToolbarButton(kMsgResize, 0);
    // Only a reply can hide the quoted letter. The toggle takes the left place, so Send moves to
    // position 4; otherwise Send itself is on the left.
    if (replying) {
        AddToolbarButton(kMsgToggle, 1);
        AddToolbarButton(kMsgSend, 4);
        toggleLabel = kToggleLabel;
    } else {
        AddToolbarButton(kMsgSend, 1);
    }
    AddToolbarButton(kMsgCancel, 5);
    FinishConstruction(nullptr);
    RefreshToolbars();
    // Runs after the lock above has ended, because MessengerMarkRead takes the same std::mutex and
    // locking it twice on one thread is not allowed.
    if (haveQuoted) {
        MessengerMarkRead(quoted);
    }
}

// Send needs an address that still exists and a body that differs from the hint. An emptied body
// differs from the hint too, so it can be sent.
bool MessengerComposeGump::CanSend() const {
    bool addressed = false;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        addressed = MessengerAddressAt(addressIndex) != nullptr;
    }
    return addressed && FirstRun() != kBodyPlaceholder;
}

void MessengerComposeGump::HandleButtonPress(int kind) {
    switch (kind) {
    case kMsgCancel:
        AskDiscard();
        break;
    case kMsgSend: {
        // The button state dates from the last draw, so the rule is tested again at the press.
        if (!CanSend()) {
            break;
        }
        std::u16string address;
        std::u16string name;
        std::u16string description;
        {
            std::lock_guard<std::mutex> lock(MessengerStoreLock());
            const MessengerAddress* a = MessengerAddressAt(addressIndex);
            address = a->address;
            name = a->name;
            description = a->description;
        }
        std::u16string body = FirstRun();
        // Run 0 is the player's text, already taken by FirstRun; later runs are quotes and get
        // their tags back. Runs "Hi" and "Old" become "Hi<BQ>Old\n</BQ>". With the quote switched
        // off only "Hi" is sent.
        if (quoteIncluded && contentBox && contentBox->document) {
            const auto& runs = contentBox->document->runs;
            for (size_t i = 1; i < runs.size(); ++i) {
                body += u"<BQ>" + runs[i].text + u"\n</BQ>";
            }
        }
        SendGMSCommand(kLinkMail,
                       WriteMessengerMail(MessengerMail{address, name, description, MessengerSenderId(),
                                                        fromText, SubjectText(), body}));
        // No member may be used after this; the destructor frees the window slot and closes the
        // picker.
        delete this;
        break;
    }
    case kMsgToggle:
        if (contentBox && contentBox->document) {
            // Tests the state before the switch: an included quote is now hidden, a hidden one
            // shown. Only a display flag changes and the runs stay in the document, so the quote
            // can be brought back.
            if (quoteIncluded) {
                contentBox->document->flags |= kHtmlFirstRunOnly;
            } else {
                contentBox->document->flags &= ~kHtmlFirstRunOnly;
            }
            quoteIncluded = !quoteIncluded;
            contentBox->Render();
        }
        Layout();
        break;
    case kMsgCommandPickAddress:
        OpenPicker();
        break;
    default:
        break;
    }
}

void MessengerComposeGump::UpdateToolbar() {
    EnableButton(kMsgSend, CanSend());
}

// --- send ---

MessengerSendGump::MessengerSendGump(MessengerGump*, int newX, int newY, int newWidth, int newHeight,
                                     const MessengerMailForm& request)
    : recipientAddress(Field(request.recipientAddress)), accountSender(request.accountSender),
      senderId(request.senderId) {
    gumpName = "messenger send gump";
    ClaimWindowSlot(OpenMessengerWindows().composeOrSend);
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    title = request.title.empty() ? u"Send Message" : Field(request.title);
    // No address is chosen yet, so the request alone decides between the two sender forms.
    ComputeFrom(accountSender);
    // Having a recipient box or not is what CanSend later uses to tell a chosen recipient from a
    // prepared one.
    if (request.chooseRecipient) {
        recipientField =
            MakeBox(this, kMsgCommandPickAddress, kRecipientFlags, kRecipientPlaceholder, false, false);
    } else {
        toText = Field(request.recipientName);
    }
    const uint32_t subjectFlags = request.subjectEditable ? kSubjectFlags : kFixedSubjectFlags;
    if (request.subject.empty()) {
        // The hint clears itself only in an editable subject. SubjectText turns it into an empty
        // subject when sending, in either case.
        subjectField = MakeBox(this, 0, subjectFlags, kSubjectPlaceholder, request.subjectEditable, true);
    } else {
        subjectField = MakeBox(this, 0, subjectFlags, Field(request.subject), false, true);
    }
    const uint32_t bodyFlags = request.bodyEditable ? kBodyFlags : kFixedBodyFlags;
    if (request.body.empty()) {
        contentBox = MakeBox(this, 0, bodyFlags, u"[Enter message body here.]", request.bodyEditable, false);
    } else {
        // A prepared body is not marked as a hint, so it can be sent unchanged and the first edit
        // does not wipe it.
        contentBox = MakeBox(this, 0, bodyFlags, request.body, false, false);
    }
    AddToolbarButton(kMsgMinimize, 0);
    AddToolbarButton(kMsgClose, 0);
    AddToolbarButton(kMsgResize, 0);
    AddToolbarButton(kMsgSend, 1);
    AddToolbarButton(kMsgCancel, 5);
    FinishConstruction(nullptr);
    RefreshToolbars();
}

bool MessengerSendGump::CanSend() const {
    // A recipient from the request needs no entry in the address store. With a recipient box, the
    // chosen index must still resolve.
    bool addressed = !recipientField;
    if (!addressed) {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        addressed = MessengerAddressAt(addressIndex) != nullptr;
    }
    const std::u16string first = FirstRun();
    // Both spellings of the hint are refused: the shared constant ends in a newline, the text set
    // by this constructor does not.
    return addressed && first != kBodyPlaceholder && first != u"[Enter message body here.]";
}

void MessengerSendGump::HandleButtonPress(int kind) {
    switch (kind) {
    case kMsgCancel:
        AskDiscard();
        break;
    case kMsgSend: {
        if (!CanSend()) {
            break;
        }
        // Starts from the recipient in the request; an address found in the store replaces all
        // three values together, so the parts of two recipients are not mixed.
        std::u16string address = recipientAddress;
        std::u16string name = toText;
        std::u16string description = u"dummy";
        {
            std::lock_guard<std::mutex> lock(MessengerStoreLock());
            if (const MessengerAddress* a = MessengerAddressAt(addressIndex)) {
                address = a->address;
                name = a->name;
                description = a->description;
            }
        }
        // The test is whether a sender id was given, not whether it has text: an empty but present
        // id is still used.
        const std::u16string sender = senderId ? MessengerSenderAddress(*senderId) : MessengerSenderId();
        SendGMSCommand(kLinkMail, WriteMessengerMail(MessengerMail{address, name, description, sender,
                                                                   fromText, SubjectText(), FirstRun()}));
        delete this;
        break;
    }
    case kMsgCommandPickAddress:
        OpenPicker();
        break;
    default:
        break;
    }
}

void MessengerSendGump::UpdateToolbar() {
    EnableButton(kMsgSend, CanSend());
}

void OpenMessengerSendGump(const MessengerMailForm& request) {
    const MessengerGump* list = OpenMessengerWindows().list;
    // Without a Messages window the request is 400 by 400, which the mail window's minimum widens
    // to 450 by 400.
    new MessengerSendGump(nullptr, 0, 0, list ? list->width : 400, list ? list->height : 400, request);
}

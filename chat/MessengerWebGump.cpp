#include "chat/MessengerWebGump.h"

#include "app/ShellState.h"
#include "chat/GMSCommands.h"
#include "gump/CGumpManager.h"
#include "gump/HTMLBox.h"
#include "gump/HTMLDocument.h"

namespace {

constexpr int kLinkPage = 1;
constexpr int kLinkEcho = 0;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr const char16_t* kLoadingPage = u"<TITLE>LOADING</TITLE><BODY>Loading page, please wait...</BODY>";

} // namespace

MessengerGeometry MessengerWebGump::savedGeometry;

MessengerWebGump* MessengerWebGumpInstance() {
    return static_cast<MessengerWebGump*>(OpenMessengerWindows().web);
}

MessengerWebGump::MessengerWebGump(int newX, int newY, int newWidth, int newHeight) {
    gumpName = "messenger web gump";
    OpenMessengerWindows().web = this;
    CGumpManager::pWebGump = this;
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    titleCentred = true;
    contentBox = new HTMLBox(this, 0, 0, false, true);
    contentBox->clearOnFirstEdit = false;
    contentBox->SetText(kLoadingPage, 1);
    if (contentBox->document) {
        title = Field(contentBox->document->title);
    }
    if (HTMLVisitedRing::Count() == 0) {
        HTMLVisitedRing::Add(GetMessengerSettings().homePage);
        HTMLVisitedRing::SetPosition(0);
    }
    AddToolbarButton(kMsgClose, 0);
    AddToolbarButton(kMsgResize, 0);
    AddToolbarButton(kMsgBack, 5);
    FinishConstruction(nullptr);
}

MessengerWebGump::~MessengerWebGump() {
    savedGeometry =
        MessengerGeometry{minimized ? restoreX : x, minimized ? restoreY : y, width, height, minimized != 0};
    if (OpenMessengerWindows().web == this) {
        OpenMessengerWindows().web = nullptr;
    }
    if (CGumpManager::pWebGump == this) {
        CGumpManager::pWebGump = nullptr;
    }
    if (inGameFlag) {
        SendGMSCommand(kLinkEcho, u"leaving");
    }
}

void MessengerWebGump::SetPage(const std::u16string& page) {
    if (!contentBox) {
        return;
    }
    contentBox->SetText(page.c_str(), 1);
    if (contentBox->document) {
        title = Field(contentBox->document->title);
    }
    RefreshHeader();
}

void MessengerWebGump::HandleButtonPress(int kind) {
    if (kind != kMsgBack) {
        return;
    }
    const int cursor = HTMLVisitedRing::Position();
    if (cursor < 0) {
        return;
    }
    if (const std::u16string* page = HTMLVisitedRing::Slot(cursor % HTMLVisitedRing::kSlots)) {
        SendGMSCommand(kLinkPage, *page);
    }
    HTMLVisitedRing::SetPosition(HTMLVisitedRing::Count() == cursor + 1 ? cursor - 1 : cursor + 1);
}

void MessengerWebGump::UpdateToolbar() {
    EnableButton(kMsgBack, HTMLVisitedRing::Position() >= 0);
}

void OpenMessengerWebWindow() {
    if (MessengerWebGump* web = MessengerWebGumpInstance()) {
        if (web->minimized) {
            web->Restore();
        }
        web->BringToFront(false);
    } else {
        const MessengerGeometry& saved = MessengerWebGump::savedGeometry;
        if (saved.x >= 0) {
            auto* web = new MessengerWebGump(saved.x, saved.y, saved.width, saved.height);
            if (saved.minimized) {
                web->Minimize();
            }
        } else {
            new MessengerWebGump(0, 0, kDefaultWidth, kDefaultHeight);
        }
    }
    SendGMSCommand(kLinkPage, GetMessengerSettings().homePage);
}

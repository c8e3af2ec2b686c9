/*
 * Turns chat requests into packets for the game connection, each built in a buffer local to its
 * sender. When the chat window is already open, a request to open it restores and raises that
 * window and sends nothing.
 */
#include "chat/ChatSend.h"

#include "chat/ChatGump.h"
#include "net/ChatBuilders.h"
#include "net/ClientSock.h"

#include <vector>

void SendChatOpen(const std::u16string& name) {
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(kChatOpenLength);
    BuildChatOpenPacket(buffer, name);
    pClientSock->SendPacket(buffer);
}

void SendChatCommand(const std::u16string& command) {
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(0xFFFF);
    BuildChatCommandPacket(buffer, command);
    pClientSock->SendPacket(buffer);
}

void RequestChatOpen() {
    if (ChatGump* chat = ChatGump::instance) {
        if (chat->minimized) {
            chat->Restore();
        }
        chat->BringToFront(false);
        return;
    }
    SendChatOpen(u"");
}

// The server's menus (0x7C) and text requests (0xAB) of any contents, opened as their windows the
// way the shell wires them, then played with: the mouse moving, pressing and releasing over them,
// the arrows, the ticks of the animation and the keys, until the windows answer or are closed.
// Every answer goes to a connection that is never opened.
#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "handlers/SpeechPackets.h"
#include "net/ClientSock.h"
#include "platform/Clock.h"
#include "shell/HookWiring.h"
#include "windows/CObjPickerGump.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

platform::FakeClock fuzzClock{1000};

bool IsObjectPicker(const CGump* window) {
    return std::string_view(window->gumpName) == "objpicker gump";
}

// One event on the front window, from three bytes: what, x, y.
void Play(uint8_t what, uint8_t bx, uint8_t by) {
    CGump* window = CGumpManager::pHead;
    if (!window) {
        return;
    }
    const int x = bx + (what & 0x40 ? 256 : 0) - 16;
    const int y = by - 16;
    switch (what % 12) {
    case 0:
        window->HandleMouseMove(x, y);
        break;
    case 1:
        window->HandleLButtonDown(x, y);
        break;
    case 2:
        window->HandleLButtonUp(x, y);
        break;
    case 3:
        window->HandleMouseDrag(x, y);
        break;
    case 4:
        window->HandleMouseTick();
        break;
    case 5:
        fuzzClock.Advance(bx * 4u);
        window->Update();
        break;
    case 6:
        if (IsObjectPicker(window)) {
            ObjPickerScrollLeftCallback(window);
        }
        break;
    case 7:
        if (IsObjectPicker(window)) {
            ObjPickerScrollRightCallback(window);
        }
        break;
    case 8:
        // A press and release on a child: the boxes, the buttons and the field.
        if (CGump* child = window->GetGumpAt(x, y, nullptr); child && child != window) {
            child->HandleLButtonDown(1, 1);
            if (IsLiveGump(child)) {
                child->HandleLButtonUp(1, 1);
            }
        }
        break;
    case 9:
        if (CGumpManager::pFocus) {
            CGumpManager::pFocus->HandleKey(bx);
        }
        break;
    case 10:
        window->HandleRButtonUp(x, y);
        break;
    default:
        if (bx & 1) {
            window->HandleEnter();
        } else {
            window->HandleEscape();
        }
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        platform::SetClock(&fuzzClock);
        InstallLayerHooks();
        pClientSock = new CClientSock();
        return true;
    }();
    (void)ready;
    if (size < 3) {
        return 0;
    }
    // A first byte picking the packet, a 16-bit body length, the body; then the events.
    const bool menu = (data[0] & 1) == 0;
    const size_t length = std::min<size_t>(static_cast<size_t>(data[1]) << 8 | data[2], size - 3);
    std::vector<uint8_t> packet{static_cast<uint8_t>(menu ? 0x7C : 0xAB), 0, 0};
    for (size_t i = 0; i < length; ++i) {
        packet.push_back(data[3 + i]);
    }
    packet[1] = static_cast<uint8_t>(packet.size());
    packet[2] = static_cast<uint8_t>(packet.size() >> 8);
    if (menu) {
        HandlePickerMenuPacket(packet);
    } else {
        HandleTextEntryPacket(packet);
    }
    for (size_t at = 3 + length; at + 3 <= size; at += 3) {
        Play(data[at], data[at + 1], data[at + 2]);
    }
    pClientSock->sendLen = 0;
    CGumpManager::ResetForTests();
    pClientSock->sendLen = 0;
    return 0;
}

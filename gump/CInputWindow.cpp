/*
 * Turns navigation keys into walking and collects typed characters into the line. HandleKeyDown
 * claims each key of its table, so the caller sees it as handled even when no step is taken,
 * outside the world or with text in the line.
 */
#include "gump/CInputWindow.h"

#include "app/ShellState.h"
#include "platform/KeyCodes.h"
#include "world/Walking.h"

CInputWindow* pInputWindow = nullptr;

CInputWindow::CInputWindow() = default;
CInputWindow::~CInputWindow() = default;

bool CInputWindow::HandleKeyDown(int virtualKey, unsigned keyFlags) {
    // The navigation keys walk while the line is empty in the world.
    static constexpr struct {
        int key;
        int direction;
    } kWalkKeys[] = {{0x26, 0}, {0x21, 1}, {0x27, 2}, {0x22, 3}, {0x28, 4}, {0x23, 5}, {0x25, 6}, {0x24, 7}};
    constexpr unsigned kAutoRepeatFlag = 0x40000000;
    for (const auto& k : kWalkKeys) {
        if (k.key != virtualKey) {
            continue;
        }
        if (!inGameFlag || !line.empty()) {
            return true;
        }
        // The table counts directions from 0 and WalkKey is given one more: the up key 0x26 has
        // direction 0 and passes 1.
        WalkKey(k.direction + 1, (keyFlags & kAutoRepeatFlag) != 0,
                platform::IsKeyDown(platform::vk::CONTROL));
        return true;
    }
    return false;
}

void CInputWindow::HandleChar(int code) {
    // Control codes such as Enter (13) fall below 32 and are not stored.
    if (code >= 32 && code <= 255) {
        line.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    }
}

void CInputWindow::SendPromptReply(int, const std::string&) {
    promptPending = false;
    line.clear();
    ++repliesSent;
}

void CInputWindow::SendRequest() {}

void CInputWindow::SetFocus() {}

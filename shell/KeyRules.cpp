#include "shell/KeyRules.h"

#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputWindow.h"
#include "gump/Macros.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/TargetBuilders.h"
#include "render/FramePresentation.h"
#include "screens/OptionsGump.h"
#include "shell/CApp.h"
#include "shell/MainWindow.h"
#include "world/CPlayerMobile.h"

namespace {

bool PlayerInWarMode() {
    return pPlayerObject && pPlayerObject->warMode != 0;
}

// The paste limits of the three kinds of receiver.
constexpr size_t PASTE_SPEECH_LINE = 240;
constexpr size_t PASTE_INPUT_CONTROL = 80;
constexpr size_t PASTE_OTHER_FOCUS = 1000;

} // namespace

void HandleKeyDown(int virtualKey, uint32_t keyFlags, bool ctrl, bool shift, bool alt) {
    // 1. Tab and war mode; the key then goes on like any other.
    if (virtualKey == VK_TAB && inGameFlag) {
        if (settings.HoldTabForCombat) {
            bool request = CApp::pendingWarMode == -1 ? !PlayerInWarMode() : CApp::pendingWarMode == 0;
            if (request) {
                RequestWarMode(1);
            }
        } else if ((keyFlags & KEY_FLAG_REPEAT) == 0) {
            RequestWarMode(-1);
        }
    }

    // 2. The options window's key-capture field takes the raw key.
    CGump* focus = CGumpManager::pFocus;
    if (focus && focus->pParent && focus->pParent->IsOptionsGump()) {
        OptionsGump* options = static_cast<OptionsGump*>(focus->pParent);
        if (focus == options->pKeyCapture) {
            lastRawKey = virtualKey;
            lastRawKeyFlags = keyFlags;
            keyCtrlDown = ctrl;
            keyShiftDown = shift;
            keyAltDown = alt;
            options->capturedKey = virtualKey;
            options->capturedKeyData = keyFlags;
            options->HandleChildChanged(focus);
            return;
        }
    }

    // 3. The modifier states of this press.
    keyCtrlDown = ctrl;
    keyShiftDown = shift;
    keyAltDown = alt;

    // 4. Macros.
    int macro = FindMacro(virtualKey, ctrl, alt, shift);
    if (macro >= 0) {
        RunMacro(macro);
        return;
    }

    // 5. Extended keys go to the focus window.
    if (focus) {
        if ((virtualKey >= 0x21 && virtualKey <= 0x28) || virtualKey == 0x2D || virtualKey == 0x2E) {
            focus->HandleKey(0xE000 + virtualKey);
        }
        return;
    }

    // 6. The speech line.
    if (pInputWindow) {
        pInputWindow->HandleKeyDown(virtualKey, keyFlags);
    }
}

void HandleKeyUp(int virtualKey) {
    if (virtualKey != VK_TAB || !settings.HoldTabForCombat || !inGameFlag) {
        return;
    }
    if ((PlayerInWarMode() && CApp::pendingWarMode == -1) || CApp::pendingWarMode == 1) {
        RequestWarMode(0);
    }
}

void CharHandler(int code) {
    CGump* focus = CGumpManager::pFocus;
    if (code == 27) {
        if (pInputWindow && serverPrompt.pending) {
            pInputWindow->SendPromptReply(0, "");
            return;
        }
        if (CApp::targeting) {
            SendTargetCancel();
            return;
        }
        code = 9; // otherwise as tab
    }
    if (code == 9) {
        if (focus) {
            focus->HandleKey(9);
        }
        return;
    }
    if (focus) {
        focus->HandleKey(code);
    } else if (pInputWindow) {
        pInputWindow->HandleChar(code);
    }
}

void PasteText(const std::string& text) {
    CGump* focus = CGumpManager::pFocus;
    size_t limit = PASTE_SPEECH_LINE;
    bool returnEnds = true;
    if (focus) {
        if (focus->IsInputControlGump() || focus->IsUnicodeInputControlGump()) {
            limit = PASTE_INPUT_CONTROL;
        } else {
            limit = PASTE_OTHER_FOCUS;
            returnEnds = false;
        }
    }
    size_t count = 0;
    for (char c : text) {
        if (count >= limit || c == '\0') {
            break;
        }
        unsigned char code = static_cast<unsigned char>(c);
        if (code == '\r' && returnEnds) {
            break;
        }
        CharHandler(code);
        ++count;
    }
}

void HandleCommand(int command) {
    switch (command) {
    case CMD_CLOSE:
        DestroyMainWindow();
        break;
    case CMD_OPTIONS:
    case CMD_OPTIONS_ALT:
        if (inGameFlag) {
            CGumpManager::OpenGump(nullptr, 5000, nullptr, false);
        }
        break;
    case CMD_FULLSCREEN_ALT:
    case CMD_FULLSCREEN:
        fullScreenSwitchInProgress = true;
        ToggleFullScreen();
        fullScreenSwitchInProgress = false;
        break;
    case CMD_TOGGLE_MUSIC:
        MusicManager::EnableMusic(!MusicManager::IsMusicEnabled());
        break;
    case CMD_TOGGLE_SOUND:
        SoundManager::EnableSound(!SoundManager::IsSoundEnabled());
        break;
    case CMD_WAR_MODE:
        if (inGameFlag) {
            RequestWarMode(-1);
        }
        break;
    case CMD_SPELLBOOK:
        if (inGameFlag) {
            SendSpellbookRequest();
        }
        break;
    case CMD_RADAR:
        if (inGameFlag) {
            CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
        }
        break;
    case CMD_OBSCENITY_FILTER:
        settings.ObscenityFilter = !settings.ObscenityFilter;
        break;
    case CMD_SEND_REQUEST:
        if (pInputWindow) {
            pInputWindow->SendRequest();
        }
        break;
    case CMD_FOOTSTEPS:
        settings.Footsteps = !settings.Footsteps;
        break;
    default:
        break;
    }
}

/*
 * Assigns the shell's shared global settings the same values their header definitions start with,
 * so a default changed there must be changed here too.
 */
#include "app/shell/ShellSettings.h"

namespace shellsettings {

void ResetForTests() {
    UnicodeSpeech = false;
    MouseThread = true;
    HoldTabForCombat = true;
    AllowWindowResize = true;
    FullScreen = false;
    FrameSkipping = false;
    ObscenityFilter = true;
    Footsteps = true;
    Sound = true;
    Music = true;
    ShowIntroAnim = false;
    ClientFirstLaunch = true;
    SpamLimit = 30;
    GamePlayWindowSize = "640x480";
    AcctID.clear();
    AcctLastName.clear();
}

} // namespace shellsettings

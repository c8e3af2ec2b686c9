#pragma once
// The settings the shell reads, under their configuration-key names. They stand in for the
// process-wide settings of the configuration reader until that reader is part of the build;
// the values here are the keys' defaults.
#include <string>

namespace shellsettings {

inline bool UnicodeSpeech = false;
inline bool MouseThread = true;
inline bool HoldTabForCombat = true;
inline bool AllowWindowResize = true;
inline bool FullScreen = false;
inline bool FrameSkipping = false;
inline bool ObscenityFilter = true;
inline bool Footsteps = true;
inline bool Sound = true;
inline bool Music = true;
inline bool ShowIntroAnim = false;
inline bool ClientFirstLaunch = true;
inline int SpamLimit = 30;
inline std::string GamePlayWindowSize = "640x480";
inline std::string AcctID;
inline std::string AcctLastName;

// Restores every default (tests).
void ResetForTests();

} // namespace shellsettings

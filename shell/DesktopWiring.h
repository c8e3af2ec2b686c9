#pragma once
// Connects the desktop file of the gump framework to the windows, settings and sound above it.
void InstallDesktopHooks();

#pragma once
// Connects the lower libraries' calls upwards (their hook tables) to the managers above them.
// Start-up installs them before the first start step.
void InstallLayerHooks();

#pragma once
// Connects the lower libraries' calls upwards (their hook tables, net's packet-handler table) to the
// managers and handlers above them.
// Start-up installs them before the first start step.
void InstallLayerHooks();

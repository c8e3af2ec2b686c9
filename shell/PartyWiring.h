#pragma once
// Connects the party table, the party windows, the target bars, the fighting style window and
// the quest pointer to the lower layers that reach them.
void InstallPartyHooks();

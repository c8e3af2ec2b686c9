#pragma once
// The roof cut-off over the player: everything at or above DrawManager::cutoffZ is hidden, so
// the player is seen inside buildings. Recomputed after every step of the player, at login
// confirmation and on a season or facet change.
void UpdateRoofCutoff();
// The lowest z of the roof pieces joined to the one in cell (x, y) within 6 of `reference`.
int FloodRoofCells(int lowest, int x, int y, int reference);

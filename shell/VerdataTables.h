#pragma once
// Copies the patches of "verdata.mul" for the tables loaded whole at start into those tables:
// the hue records, the fonts and the tile data. (The animation-data patches wait for the owner
// of that table.)
void ApplyVerdataTablePatches();

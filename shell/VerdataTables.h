#pragma once
// Copies the patches of "verdata.mul" for the tables loaded whole at start into those tables:
// the hue records, the fonts, the tile data and the animation data.
void ApplyVerdataTablePatches();

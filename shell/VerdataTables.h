#pragma once
// Copies the patches of "verdata.mul" for the tables loaded whole at start into those tables:
// the hue records and the fonts. (The tile-data and animation-data patches wait for the owners
// of those tables.)
void ApplyVerdataTablePatches();

#pragma once
// Free functions of the objects' behaviour: the highest top of a cell, item names, the flesh
// and blood graphics.
#include <cstdint>
#include <string>

// The highest top at a cell: the land (mean of its east and south corners, 0 while the
// underground cut-off is on) or any visible world object standing exactly there.
int GetTopZAt(int x, int y);

// The tile-data name of an item graphic: with its article when singular, and the singular or
// plural text of a %plural/singular% section.
std::string GetItemName(int graphic, bool plural);

bool IsFleshGraphic(int graphic);
bool IsBloodGraphic(int graphic);

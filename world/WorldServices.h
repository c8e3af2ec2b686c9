#pragma once
// Small world services the shell calls: the marked-mobile nodes, the skill-name table, the walk
// queue, the light levels and the season.
#include <cstdint>

#include "world/MarkedMobiles.h"
#include "world/Seasons.h"
#include "world/SkillTable.h"

// The player's walk: stepped every 100 ms and cleared on a world reset.
void UpdateWalk();
void ResetWalkQueue();

// Light levels 0 (bright) to 31 (dark). The personal level follows the player's own light.
extern int32_t globalLightLevel;
extern int32_t personalLightLevel;

// Tests: call counts of the per-tick entry points.
int UpdateWalkCount();
int ResetWalkQueueCount();
int FreeObjectNodesCount();
void ResetWorldServicesForTests();

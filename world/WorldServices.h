#pragma once
// Small world services the shell calls: the marked-object nodes, the skill-name table, the walk
// queue, the light levels and the season. Each holds only what start-up and the tick need so far.
#include <cstdint>

// The marked-mobile nodes: emptied at start-up and when war mode is requested.
void ResetObjectNodes();
void FreeObjectNodes();

// Reads the skill names from the skills data file (once, at start-up).
void LoadSkillTable();

// The player's walk: stepped every 100 ms and cleared on a world reset.
void UpdateWalk();
void ResetWalkQueue();

// Light levels 0 (bright) to 31 (dark), and the season 0-4 (1 at start).
extern int32_t globalLightLevel;
extern int32_t personalLightLevel;
extern int32_t season;

// Tests: call counts of the per-tick entry points.
int UpdateWalkCount();
int ResetWalkQueueCount();
int FreeObjectNodesCount();
void ResetWorldServicesForTests();

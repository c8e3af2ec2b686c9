/*
 * Stores the light levels and reads out call counters, two of which belong to the walk code.
 */
#include "world/WorldServices.h"

#include "world/Walking.h"

int32_t globalLightLevel = 0;
int32_t personalLightLevel = 0;

// Counted by the walk (world/Walking.cpp).
extern int walkUpdateCalls;
extern int walkResetCalls;

int freeObjectNodesCount = 0;

int UpdateWalkCount() {
    return walkUpdateCalls;
}

int ResetWalkQueueCount() {
    return walkResetCalls;
}

int FreeObjectNodesCount() {
    return freeObjectNodesCount;
}

void ResetWorldServicesForTests() {
    ResetWalkingForTests();
    freeObjectNodesCount = 0;
    globalLightLevel = 0;
    personalLightLevel = 0;
    // The season goes back to 1, not to zero like the values above.
    season = 1;
}

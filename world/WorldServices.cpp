#include "world/WorldServices.h"

int32_t globalLightLevel = 0;
int32_t personalLightLevel = 0;

namespace {
int updateWalkCount = 0;
int resetWalkQueueCount = 0;
} // namespace

int freeObjectNodesCount = 0;

void UpdateWalk() {
    ++updateWalkCount;
}

void ResetWalkQueue() {
    ++resetWalkQueueCount;
}

int UpdateWalkCount() {
    return updateWalkCount;
}

int ResetWalkQueueCount() {
    return resetWalkQueueCount;
}

int FreeObjectNodesCount() {
    return freeObjectNodesCount;
}

void ResetWorldServicesForTests() {
    updateWalkCount = 0;
    resetWalkQueueCount = 0;
    freeObjectNodesCount = 0;
    globalLightLevel = 0;
    personalLightLevel = 0;
    season = 1;
}

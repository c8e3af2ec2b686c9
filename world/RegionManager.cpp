#include "world/RegionManager.h"

void RegionManager::startup() {}

void RegionManager::shutdown() {}

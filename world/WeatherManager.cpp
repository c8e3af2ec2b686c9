/*
 * Holds only a counter of weather steps, which Update raises and ResetForTests zeroes; Clear and
 * shutdown do nothing, and startup just logs.
 */
#include "world/WeatherManager.h"

#include "app/KVReport.h"

namespace {
int updateCount = 0;
}

void WeatherManager::startup() {
    KVReport::print("WeatherManager::startup: begin.\n");
}

void WeatherManager::shutdown() {}

void WeatherManager::Update() {
    ++updateCount;
}

int WeatherManager::UpdateCount() {
    return updateCount;
}

void WeatherManager::ResetForTests() {
    updateCount = 0;
}

void WeatherManager::Clear() {}

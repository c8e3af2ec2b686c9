/*
 * Defines the shared settings object and restores its defaults for tests.
 */
#include "app/Settings.h"

KVSettings settings;

void ResetSettingsForTests() {
    settings = KVSettings{};
}

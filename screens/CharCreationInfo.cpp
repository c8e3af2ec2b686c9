/*
 * Holds the creation values globally and resets them by whole assignment, which restores defaults
 * such as startingPlace 0xFF.
 */
#include "screens/CharCreationInfo.h"

CharCreationValuesState CharCreationInfo;
bool customProfession = false;

void ResetCharCreationInfo() {
    CharCreationInfo = CharCreationValuesState{};
    customProfession = false;
}

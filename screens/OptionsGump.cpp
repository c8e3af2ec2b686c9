#include "screens/OptionsGump.h"

void OptionsGump::HandleChildChanged(CGump* child) {
    lastChanged = child;
}

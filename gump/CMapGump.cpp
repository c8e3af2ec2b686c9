#include "gump/CMapGump.h"

void CMapGump::UpdatePathWalk() {}

void CMapGump::DropHoverHighlight() {}

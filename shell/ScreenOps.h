#pragma once
// Clearing the back buffer: all of it, or the game area of the ring-ordered buffer.

void ClearBackBuffer();
void ClearGameArea();

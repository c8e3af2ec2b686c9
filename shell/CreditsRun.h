#pragma once
// The credits button's roll: the credits take over the window's events until a key or a mouse
// button, the music plays, and the login screens come back when the roll ends.

// Plays the roll on the real window (nothing without credits.dat).
void RunCreditsRoll();

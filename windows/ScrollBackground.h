#pragma once
// The vertical scroll background of the scroll windows (skills, journal, tips, profile, boards):
// a top piece, middle pieces repeated down to a bottom piece. Every piece keeps its zero pixels
// transparent. And how their children follow a resize.
class Bitmap16;
class CGump;
class CThumbGump;

// Draws into the picture: art firstArt at (0, topY); below it the middle arts firstArt + 1 to
// firstArt + middleCount in turn (the first overlapping the top's last row), centred under the
// top when narrower, down to the bottom piece (art firstArt + middleCount + 1), which overlaps
// the last middle row and ends bottomReserve rows above the picture's bottom. Without a first middle art only
// the top is drawn.
void DrawScrollBackground(int firstArt, int middleCount, Bitmap16& picture, int topY, int bottomReserve);

// A scroll window about to take a new size: the children past the middle follow the right and
// bottom edges, and the thumb moves with the right edge while its track grows with the bottom.
// operation names the caller in the log line of a broken child list.
void FollowResizedEdges(CGump& window, CThumbGump* thumb, int newWidth, int newHeight, const char* operation);

// Scroll windows are as wide as a multiple of 8 pixels.
inline int RoundUpTo8(int value) {
    return (value + 7) / 8 * 8;
}

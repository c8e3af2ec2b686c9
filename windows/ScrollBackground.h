#pragma once
// The vertical scroll background of the scroll-shaped windows (journal, skills, tips, profile,
// boards): a top piece, middle pieces repeated down to the bottom piece. Every piece is drawn
// with its zero pixels transparent.
class Bitmap16;

// Draws into the picture: art firstArt at (0, topY); the middle pieces firstArt + 1 to firstArt +
// middleCount in turn from one pixel above the top piece's bottom edge, centred under the top
// piece when narrower, the last one cut one row below the bottom piece's place; the bottom piece
// (firstArt + middleCount + 1) one row above bottomReserve + its height from the picture's bottom.
// Without a first middle piece only the top piece is drawn.
void DrawScrollBackground(int firstArt, int middleCount, Bitmap16& picture, int topY, int bottomReserve);

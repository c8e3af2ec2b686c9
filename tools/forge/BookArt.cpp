// The gump art of the book window: the open book (two parchment pages inside a leather cover,
// with a spine down the middle) and the top-left page corner that turns back. The top-right
// corner's id, 512, is the generic "OK" button of the plain gump set (Gumps.cpp), which stays its
// writer: the book shows that button as its turning corner.
#include "Forge.h"
#include "Pictures.h"

namespace forge {
namespace {

const uint16_t kLeather = Rgb(14, 5, 3);
const uint16_t kLeatherLight = Rgb(19, 8, 4);
const uint16_t kPaper = Rgb(29, 27, 21);
const uint16_t kPaperShade = Rgb(25, 23, 17);
const uint16_t kSpine = Rgb(9, 3, 2);
const uint16_t kFold = Rgb(20, 18, 13);

constexpr uint32_t kOpenBook = 510;
constexpr uint32_t kLeftCorner = 511;
constexpr int kWidth = 412;
constexpr int kHeight = 232;
constexpr int kCorner = 22;

Picture OpenBook() {
    Picture p(kWidth, kHeight, kLeather);
    p.Frame(0, 0, kWidth, kHeight, 3, kLeatherLight);
    // The pages: the left one from x 22, the right one to x 390, both from y 14 to y 220.
    p.FillRect(22, 14, 184, 206, kPaper);
    p.FillRect(206, 14, 184, 206, kPaper);
    p.FillRect(22, 214, 184, 6, kPaperShade);
    p.FillRect(206, 214, 184, 6, kPaperShade);
    p.FillRect(198, 14, 8, 206, kFold);
    p.FillRect(206, 14, 8, 206, kFold);
    p.FillRect(204, 8, 4, 218, kSpine);
    return p;
}

// A folded-over page corner: a triangle of the page's shade with an arrow towards its side.
Picture Corner(bool leftSide = true) {
    Picture p(kCorner, kCorner);
    for (int y = 0; y < kCorner; ++y) {
        for (int x = 0; x < kCorner; ++x) {
            const bool inside = leftSide ? x + y < kCorner : x >= y;
            if (inside) {
                p.Set(x, y, kPaperShade);
            }
        }
    }
    const int tip = leftSide ? 3 : kCorner - 4;
    const int back = leftSide ? 11 : kCorner - 12;
    p.Line(tip, 4, back, 4, kSpine);
    p.Line(tip, 4, tip + (leftSide ? 3 : -3), 1, kSpine);
    p.Line(tip, 4, tip + (leftSide ? 3 : -3), 7, kSpine);
    return p;
}

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

} // namespace

FORGE_WRITER(BookArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kOpenBook, OpenBook());
    Put(gumps, kLeftCorner, Corner(true));
}

} // namespace forge

// The gump art of the profile window: the two dividers (left end, middle, right end: a plain
// rule under the title and a knotted one over the fixed text) and the window's small form. The
// scroll itself is the scroll windows' shared art (TipsArt.cpp).
#include "Forge.h"
#include "Pictures.h"

namespace forge {
namespace {

const uint16_t kRoll = Rgb(17, 11, 5);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kParchment = Rgb(27, 24, 18);

constexpr uint32_t kUpperDivider = 92;
constexpr uint32_t kLowerDivider = 95;
constexpr uint32_t kSmallForm = 2516;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

} // namespace

FORGE_WRITER(ProfileArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    // The rule under the title: round ends and a thin gold line between them.
    for (int end = 0; end < 2; ++end) {
        Picture cap(10, 10);
        cap.FillCircle(end ? 3 : 6, 5, 4, kRoll);
        cap.FillCircle(end ? 3 : 6, 5, 1, kGold);
        Put(gumps, kUpperDivider + static_cast<uint32_t>(end ? 2 : 0), cap);
    }
    {
        Picture middle(16, 10);
        middle.FillRect(0, 4, 16, 2, kRoll);
        middle.FillRect(0, 5, 16, 1, kGold);
        Put(gumps, kUpperDivider + 1, middle);
    }
    // The knotted rule over the fixed text (its middle pieces hang 9 pixels lower).
    for (int end = 0; end < 2; ++end) {
        Picture knot(12, 20);
        knot.FillCircle(6, 10, 5, kRoll);
        knot.FillCircle(6, 10, 2, kGold);
        Put(gumps, kLowerDivider + static_cast<uint32_t>(end ? 2 : 0), knot);
    }
    {
        Picture middle(16, 3, kRoll);
        middle.FillRect(0, 1, 16, 1, kGold);
        Put(gumps, kLowerDivider + 1, middle);
    }
    {
        Picture small(64, 40, kRoll);
        small.FillRect(0, 8, 64, 24, kParchment);
        small.TextCentred(0, 8, 64, 24, "PROFILE", kInk);
        Put(gumps, kSmallForm, small);
    }
}

} // namespace forge

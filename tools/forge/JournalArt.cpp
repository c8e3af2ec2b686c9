// The gump art of the journal window's own: its heading, the hold mark of its hold toggle and its
// small form. The scroll it is drawn on, its arrows, divider, minimise bar, resize grip and thumb
// are the scroll windows' shared pieces (TipsArt.cpp).
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kPaper = Rgb(28, 25, 19);
const uint16_t kWood = Rgb(15, 9, 4);
const uint16_t kBrass = Rgb(28, 22, 7);
const uint16_t kInk = Rgb(5, 3, 2);
const uint16_t kBlue = Rgb(5, 8, 20);

constexpr uint32_t kJournalHeading = 2090;
constexpr uint32_t kHoldMark = 2092;
constexpr uint32_t kJournalSmallForm = 2096;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture Heading() {
    const std::string text = "JOURNAL";
    Picture p(Picture::TextWidth(text) + 6, 13);
    p.Text(3, 3, text, kBlue);
    p.FillRect(0, 11, p.Width(), 1, kBlue);
    return p;
}

// The hold mark: a brass pin through the margin.
Picture HoldMark() {
    Picture p(12, 16);
    p.FillCircle(5, 4, 4, kBrass);
    p.FillCircle(5, 4, 1, kWood);
    p.FillRect(5, 8, 2, 7, kInk);
    return p;
}

// The small form: a rolled-up scroll with the window's name.
Picture SmallForm() {
    Picture p(72, 34, kPaper);
    p.FillRect(0, 0, 72, 7, kWood);
    p.FillRect(0, 27, 72, 7, kWood);
    p.FillRect(0, 1, 4, 5, kBrass);
    p.FillRect(68, 1, 4, 5, kBrass);
    p.FillRect(0, 28, 4, 5, kBrass);
    p.FillRect(68, 28, 4, 5, kBrass);
    p.TextCentred(0, 7, 72, 20, "JOURNAL", kInk);
    return p;
}

} // namespace

FORGE_WRITER(JournalArtFile, 26) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kJournalHeading, Heading());
    Put(gumps, kHoldMark, HoldMark());
    Put(gumps, kJournalSmallForm, SmallForm());
}

} // namespace forge

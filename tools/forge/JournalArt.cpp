// The gump art of the journal window: its heading, the hold mark of its hold toggle and its small
// form; and the pieces every scroll window is built from (the parchment scroll of top roll, two
// alternating middle strips and bottom roll, the line arrows, the ruled divider, the minimise bar,
// the resize grip and the scroll thumb). Another writer may already have put the shared pieces;
// only the ones still missing are written here, so the first look given to them stays.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kPaper = Rgb(28, 25, 19);
const uint16_t kPaperShade = Rgb(23, 20, 14);
const uint16_t kWood = Rgb(15, 9, 4);
const uint16_t kWoodLight = Rgb(21, 14, 7);
const uint16_t kBrass = Rgb(28, 22, 7);
const uint16_t kInk = Rgb(5, 3, 2);
const uint16_t kBlue = Rgb(5, 8, 20);

// The scroll windows' shared pieces.
constexpr uint32_t kThumb = 31;
constexpr uint32_t kScrollTop = 2080;
constexpr uint32_t kScrollMiddleA = 2081;
constexpr uint32_t kScrollMiddleB = 2082;
constexpr uint32_t kScrollBottom = 2083;
constexpr uint32_t kLineUp = 2084;
constexpr uint32_t kLineDown = 2085;
constexpr uint32_t kDivider = 2091;
constexpr uint32_t kMinimiseBar = 2093;
constexpr uint32_t kResizeGrip = 2094;
constexpr uint32_t kResizeGripLit = 2095;
// The journal's own.
constexpr uint32_t kJournalHeading = 2090;
constexpr uint32_t kHoldMark = 2092;
constexpr uint32_t kJournalSmallForm = 2096;

constexpr int kScrollWidth = 304; // a multiple of 8: the window is as wide as the top roll
constexpr int kRollHeight = 26;
constexpr int kStripWidth = 266;
constexpr int kStripHeight = 50;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

void PutIfMissing(IndexedFile& gumps, uint32_t id, const Picture& p) {
    if (gumps.records.count(id) == 0) {
        Put(gumps, id, p);
    }
}

// A scroll end: the wooden roll with brass caps and a band of parchment towards the middle.
Picture ScrollEnd(bool top) {
    Picture p(kScrollWidth, kRollHeight);
    const int rollY = top ? 0 : kRollHeight - 12;
    const int paperY = top ? 12 : 0;
    const int stripX = (kScrollWidth - kStripWidth) / 2;
    p.FillRect(stripX, paperY, kStripWidth, kRollHeight - 12, kPaper);
    p.FillRect(stripX, paperY, 2, kRollHeight - 12, kPaperShade);
    p.FillRect(stripX + kStripWidth - 2, paperY, 2, kRollHeight - 12, kPaperShade);
    p.FillRect(6, rollY, kScrollWidth - 12, 12, kWood);
    p.FillRect(6, rollY + 2, kScrollWidth - 12, 2, kWoodLight);
    p.FillRect(0, rollY + 1, 8, 10, kBrass);
    p.FillRect(kScrollWidth - 8, rollY + 1, 8, 10, kBrass);
    return p;
}

// A middle strip: parchment with shaded edges and faint fibres, different in each strip.
Picture Strip(uint32_t seed) {
    Picture p(kStripWidth, kStripHeight, kPaper);
    for (int y = 0; y < kStripHeight; ++y) {
        for (int x = 2; x < kStripWidth - 2; ++x) {
            if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) % 29 == 0) {
                p.Set(x, y, kPaperShade);
            }
        }
    }
    p.FillRect(0, 0, 2, kStripHeight, kPaperShade);
    p.FillRect(kStripWidth - 2, 0, 2, kStripHeight, kPaperShade);
    return p;
}

// A line arrow: an ink triangle pointing up or down.
Picture LineArrow(bool up) {
    Picture p(18, 12);
    for (int r = 0; r < 7; ++r) {
        const int y = up ? 2 + r : 9 - r;
        p.FillRect(8 - r, y, 2 * r + 2, 1, kInk);
    }
    return p;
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
    // The shared scroll pieces, where nobody has put them yet.
    PutIfMissing(gumps, kScrollTop, ScrollEnd(true));
    PutIfMissing(gumps, kScrollMiddleA, Strip(kScrollMiddleA));
    PutIfMissing(gumps, kScrollMiddleB, Strip(kScrollMiddleB));
    PutIfMissing(gumps, kScrollBottom, ScrollEnd(false));
    PutIfMissing(gumps, kLineUp, LineArrow(true));
    PutIfMissing(gumps, kLineDown, LineArrow(false));
    {
        Picture divider(212, 3);
        divider.FillRect(0, 1, 212, 1, kWood);
        divider.FillRect(0, 0, 3, 3, kWood);
        divider.FillRect(209, 0, 3, 3, kWood);
        PutIfMissing(gumps, kDivider, divider);
    }
    {
        Picture bar(30, 10, kWood);
        bar.FillRect(9, 4, 12, 2, kBrass);
        PutIfMissing(gumps, kMinimiseBar, bar);
    }
    for (uint32_t id : {kResizeGrip, kResizeGripLit}) {
        Picture grip(30, 14, kWood);
        for (int k = 0; k < 4; ++k) {
            grip.FillRect(8 + 4 * k, 4, 2, 6, id == kResizeGripLit ? kBrass : kWoodLight);
        }
        PutIfMissing(gumps, id, grip);
    }
    {
        Picture thumb(12, 14, kWood);
        thumb.FillRect(2, 2, 8, 10, kBrass);
        thumb.FillRect(4, 6, 4, 2, kWood);
        PutIfMissing(gumps, kThumb, thumb);
    }
    // The journal's own.
    Put(gumps, kJournalHeading, Heading());
    Put(gumps, kHoldMark, HoldMark());
    Put(gumps, kJournalSmallForm, SmallForm());
}

} // namespace forge

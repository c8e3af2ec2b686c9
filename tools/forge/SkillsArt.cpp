// The gump art of the skills window: the group arrows (open and closed), its scroll thumb, the
// "SKILLS" heading, the rule after a group's name, the "Total" label, the use button (and its
// lit form), the small form, the new-group button and the lock buttons of states 0 and 1 (an up
// and a down arrow; the locked state takes the journal's hold mark). The scroll, its dividers,
// line arrows, minimise bar and grip are the scroll windows' shared parts. Ids as the window
// names them.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kRoll = Rgb(17, 11, 5);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kRed = Rgb(20, 4, 3);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kGreen = Rgb(4, 18, 6);
const uint16_t kBlue = Rgb(4, 8, 22);

// The skills window's own wider scroll: top, two middle strips, bottom.
constexpr uint32_t kWideScroll = 8000;
constexpr int kWideWidth = 344; // a multiple of 8: the window is exactly as wide
constexpr int kWideRollHeight = 28;
constexpr int kWideMiddleWidth = 300;
constexpr int kWideMiddleHeight = 60;
const uint16_t kParchmentDark = Rgb(22, 19, 13);
const uint16_t kRollLight = Rgb(24, 17, 8);

constexpr uint32_t kOpenArrow = 2086;
constexpr uint32_t kClosedArrow = 2087;
constexpr uint32_t kHeading = 2100;
constexpr uint32_t kHeaderRule = 2101;
constexpr uint32_t kTotalLabel = 2102;
constexpr uint32_t kUseButton = 2103; // 2104 under the mouse
constexpr uint32_t kSmallForm = 2105;
constexpr uint32_t kNewGroup = 2106;
// The lock arrows are the small list arrows under the mouse as well (ControlArt writes the
// arrows themselves at 2435 and 2437).
constexpr uint32_t kLockUp = 2436;
constexpr uint32_t kLockDown = 2438;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture WideRoll(bool top) {
    Picture p(kWideWidth, kWideRollHeight);
    const int rollTop = top ? 0 : kWideRollHeight - 14;
    const int paperTop = top ? 14 : 0;
    const int paperLeft = (kWideWidth - kWideMiddleWidth) / 2;
    p.FillRect(paperLeft, paperTop, kWideMiddleWidth, kWideRollHeight - 14, kParchment);
    p.FillRect(4, rollTop, kWideWidth - 8, 14, kRoll);
    p.FillRect(4, rollTop + 3, kWideWidth - 8, 3, kRollLight);
    p.FillCircle(6, rollTop + 7, 6, kRollLight);
    p.FillCircle(kWideWidth - 7, rollTop + 7, 6, kRollLight);
    p.FillCircle(6, rollTop + 7, 2, kGold);
    p.FillCircle(kWideWidth - 7, rollTop + 7, 2, kGold);
    return p;
}

Picture WideMiddle(uint32_t seed) {
    Picture p(kWideMiddleWidth, kWideMiddleHeight, kParchment);
    for (int y = 0; y < kWideMiddleHeight; ++y) {
        for (int x = 0; x < kWideMiddleWidth; ++x) {
            if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) % 29 == 0) {
                p.Set(x, y, kParchmentDark);
            }
        }
    }
    p.FillRect(0, 0, 3, kWideMiddleHeight, kParchmentDark);
    p.FillRect(kWideMiddleWidth - 3, 0, 3, kWideMiddleHeight, kParchmentDark);
    return p;
}

// A small triangle pointing down (open) or right (closed).
Picture GroupArrow(bool open) {
    Picture p(14, 14);
    for (int r = 0; r < 5; ++r) {
        if (open) {
            p.FillRect(3 + r, 4 + r, 9 - 2 * r, 1, kInk);
        } else {
            p.FillRect(4 + r, 2 + r, 1, 10 - 2 * r, kInk);
        }
    }
    return p;
}

Picture Label(const std::string& text, uint16_t colour) {
    Picture p(Picture::TextWidth(text) + 4, 12);
    p.Text(2, 2, text, colour);
    return p;
}

// The lock buttons: a frame with an arrow up (the skill may rise) or down (it may fall).
Picture LockArrow(bool up) {
    Picture p(12, 14, kParchment);
    p.Frame(0, 0, 12, 14, 1, kInk);
    for (int r = 0; r < 4; ++r) {
        const int y = up ? 3 + r : 10 - r;
        p.FillRect(5 - r, y, 2 * r + 2, 1, up ? kGreen : kRed);
    }
    return p;
}

Picture UseButton(bool lit) {
    Picture p(12, 12);
    p.FillCircle(6, 6, 5, lit ? kGold : kBlue);
    p.FillCircle(6, 6, 2, kParchment);
    return p;
}

} // namespace

FORGE_WRITER(SkillsArtFile, 27) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kWideScroll, WideRoll(true));
    Put(gumps, kWideScroll + 1, WideMiddle(kWideScroll + 1));
    Put(gumps, kWideScroll + 2, WideMiddle(kWideScroll + 2));
    Put(gumps, kWideScroll + 3, WideRoll(false));
    Put(gumps, kOpenArrow, GroupArrow(true));
    Put(gumps, kClosedArrow, GroupArrow(false));
    // The scroll thumb (2088) is the shop window's too; the shop's art writes it.
    Put(gumps, kHeading, Label("SKILLS", kRed));
    {
        Picture rule(8, 1, kRoll);
        rule.Set(7, 0, 0); // a gap between repeats
        Put(gumps, kHeaderRule, rule);
    }
    Put(gumps, kTotalLabel, Label("Total", kInk));
    Put(gumps, kUseButton, UseButton(false));
    Put(gumps, kUseButton + 1, UseButton(true));
    {
        Picture small(64, 40, kParchment);
        small.FillRect(0, 0, 64, 8, kRoll);
        small.FillRect(0, 32, 64, 8, kRoll);
        small.TextCentred(0, 8, 64, 24, "SKILL", kInk);
        Put(gumps, kSmallForm, small);
    }
    {
        Picture button(Picture::TextWidth("New Group") + 8, 14, kParchment);
        button.Frame(0, 0, button.Width(), 14, 1, kInk);
        button.Text(4, 3, "New Group", kInk);
        Put(gumps, kNewGroup, button);
    }
    Put(gumps, kLockUp, LockArrow(true));
    Put(gumps, kLockDown, LockArrow(false));
}

// A skill-groups file in the install folder: "Miscellaneous" plus two groups, skills 0 to 9 in
// "Crafting", 10 to 19 in "Combat" (count, the 17-byte names of groups 1 and 2, then the group
// of skills 0 to 49, all 32-bit numbers little-endian).
FORGE_WRITER(SkillGroupsFile, 10) {
    Bytes b;
    b.u32(3);
    b.text("Crafting", 17).text("Combat", 17);
    for (uint32_t skill = 0; skill < 50; ++skill) {
        b.u32(skill < 10 ? 1 : (skill < 20 ? 2 : 0));
    }
    install.File("skillgrp.mul") = std::move(b.data);
}

} // namespace forge

// The gump art of the paperdoll: the own and the other backgrounds (and the two window-kind arts of
// the same size the opener places them by), the column of buttons with their three faces, the
// small form, the profile icon, the mail icons, the two body figures, and the paperdoll pictures
// of the forged worn items (the hat and the cape, by their tile data picture numbers).
#include "Forge.h"
#include "Pictures.h"
#include "Tiles.h"

#include <string>

namespace forge {
namespace {

const uint16_t kParchment = Rgb(26, 22, 15);
const uint16_t kParchmentDark = Rgb(17, 13, 8);
const uint16_t kFrameLight = Rgb(24, 18, 9);
const uint16_t kFrameDark = Rgb(8, 5, 2);
const uint16_t kInk = Rgb(5, 3, 2);
const uint16_t kButtonFace = Rgb(12, 9, 5);
const uint16_t kButtonPressed = Rgb(7, 5, 3);
const uint16_t kButtonHover = Rgb(16, 12, 7);
const uint16_t kLabel = Rgb(29, 25, 14);
const uint16_t kRed = Rgb(26, 6, 4);
// Grey figures and clothes: partial hues tint the grey pixels only.
const uint16_t kSkin = Rgb(20, 20, 20);
const uint16_t kSkinShade = Rgb(14, 14, 14);
const uint16_t kHatBrown = Rgb(14, 8, 3);
const uint16_t kCapeGrey = Rgb(18, 18, 18);
const uint16_t kCapeClasp = Rgb(28, 22, 7);

constexpr int kWidth = 262;
constexpr int kHeight = 324;
constexpr uint32_t kOwnBackground = 2000;
constexpr uint32_t kOtherBackground = 2001;
constexpr uint32_t kOwnKindArt = 10;
constexpr uint32_t kOtherKindArt = 11;
constexpr uint32_t kProfileIcon = 2002;
constexpr uint32_t kSmallForm = 2030;
constexpr uint32_t kMailUnread = 4000;
constexpr uint32_t kMailNone = 4001;
constexpr uint32_t kMaleBody = 12;
constexpr uint32_t kFemaleBody = 13;
constexpr uint32_t kRobeOverlay = 50987;
constexpr uint32_t kMalePictureBase = 50000;
constexpr uint32_t kFemalePictureBase = 60000;
constexpr int kFigureWidth = 180;
constexpr int kFigureHeight = 236;

struct ButtonArt {
    uint32_t first; // normal, pressed, under the mouse
    const char* label;
};
constexpr ButtonArt kButtons[] = {
    {2031, "HELP"}, {2006, "OPTIONS"}, {2009, "LOG OUT"}, {2012, "JOURNAL"}, {2015, "SKILLS"},
    {2018, "CHAT"}, {2021, "PEACE"},   {2024, "WAR"},     {2027, "STATUS"},
};
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 22;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture Background(bool own) {
    Picture p(kWidth, kHeight, kParchment);
    p.Bevel(0, 0, kWidth, kHeight, kFrameLight, kFrameDark);
    p.Frame(3, 3, kWidth - 6, kHeight - 6, 1, kFrameDark);
    // The name plate under the figure and, on the own paperdoll, the minimise spot.
    p.FillRect(36, 260, 190, 40, kParchmentDark);
    if (own) {
        p.FillRect(223, 258, 23, 23, kFrameDark);
        p.Text(230, 266, "_", kLabel);
    }
    return p;
}

Picture Button(const char* label, uint16_t face) {
    Picture p(kButtonWidth, kButtonHeight, face);
    p.Bevel(0, 0, kButtonWidth, kButtonHeight, kFrameLight, kFrameDark);
    p.TextCentred(0, 0, kButtonWidth, kButtonHeight, label, kLabel);
    return p;
}

Picture SmallForm() {
    Picture p(96, 24, kParchment);
    p.Bevel(0, 0, 96, 24, kFrameLight, kFrameDark);
    p.TextCentred(0, 0, 96, 24, "PAPERDOLL", kInk);
    return p;
}

Picture ProfileIcon() {
    Picture p(12, 16, kParchmentDark);
    p.Frame(0, 0, 12, 16, 1, kInk);
    p.FillRect(3, 4, 6, 1, kInk);
    p.FillRect(3, 8, 6, 1, kInk);
    return p;
}

Picture MailIcon(bool unread) {
    Picture p(30, 20, kParchment);
    p.Frame(0, 0, 30, 20, 1, kInk);
    p.Line(0, 0, 15, 10, kInk);
    p.Line(29, 0, 15, 10, kInk);
    if (unread) {
        p.FillCircle(25, 15, 3, kRed);
    }
    return p;
}

// A standing figure: head, body, arms and legs; the female one narrower at the shoulders with a
// longer skirt line.
Picture Body(bool female) {
    Picture p(kFigureWidth, kFigureHeight);
    const int cx = kFigureWidth / 2;
    p.FillCircle(cx, 24, 16, kSkin);
    const int shoulders = female ? 26 : 32;
    p.FillRect(cx - shoulders, 44, shoulders * 2, 76, kSkin);
    p.FillRect(cx - shoulders - 12, 48, 12, 70, kSkinShade);
    p.FillRect(cx + shoulders, 48, 12, 70, kSkinShade);
    p.FillRect(cx - 24, 120, 20, 110, kSkin);
    p.FillRect(cx + 4, 120, 20, 110, kSkin);
    if (female) {
        p.FillRect(cx - 30, 110, 60, 30, kSkinShade);
    }
    return p;
}

// The robe over body 987, drawn on the figure's place.
Picture RobeOverlay() {
    Picture p(kFigureWidth, kFigureHeight);
    p.FillRect(kFigureWidth / 2 - 40, 44, 80, 186, kCapeGrey);
    return p;
}

// The hat on the figure's head; the female variant sits a little lower.
Picture Hat(bool female) {
    Picture p(kFigureWidth, kFigureHeight);
    const int top = female ? 6 : 2;
    p.FillRect(kFigureWidth / 2 - 22, top + 12, 44, 6, kHatBrown);
    p.FillRect(kFigureWidth / 2 - 12, top, 24, 12, kHatBrown);
    return p;
}

// The backpack on the figure's back, showing at its right side.
Picture Backpack() {
    Picture p(kFigureWidth, kFigureHeight);
    p.FillRect(kFigureWidth / 2 + 30, 70, 34, 44, Rgb(16, 10, 5));
    p.Frame(kFigureWidth / 2 + 30, 70, 34, 44, 1, Rgb(8, 5, 2));
    p.FillRect(kFigureWidth / 2 + 34, 78, 26, 4, Rgb(20, 14, 8));
    return p;
}

// The cape behind the shoulders, grey so that its hue tints it, with a clasp that keeps its
// colour.
Picture Cape() {
    Picture p(kFigureWidth, kFigureHeight);
    p.FillRect(kFigureWidth / 2 - 46, 42, 92, 120, kCapeGrey);
    p.FillRect(kFigureWidth / 2 - 4, 42, 8, 6, kCapeClasp);
    return p;
}

} // namespace

FORGE_WRITER(PaperdollArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kOwnBackground, Background(true));
    Put(gumps, kOtherBackground, Background(false));
    Put(gumps, kOwnKindArt, Background(true));
    Put(gumps, kOtherKindArt, Background(false));
    for (const ButtonArt& b : kButtons) {
        Put(gumps, b.first, Button(b.label, kButtonFace));
        Put(gumps, b.first + 1, Button(b.label, kButtonPressed));
        Put(gumps, b.first + 2, Button(b.label, kButtonHover));
    }
    Put(gumps, kSmallForm, SmallForm());
    Put(gumps, kProfileIcon, ProfileIcon());
    Put(gumps, kMailUnread, MailIcon(true));
    Put(gumps, kMailNone, MailIcon(false));
    Put(gumps, kMaleBody, Body(false));
    Put(gumps, kFemaleBody, Body(true));
    Put(gumps, kRobeOverlay, RobeOverlay());
    Put(gumps, kMalePictureBase + kHatAnim, Hat(false));
    Put(gumps, kFemalePictureBase + kHatAnim, Hat(true));
    Put(gumps, kMalePictureBase + kCapeAnim, Cape());
    Put(gumps, kMalePictureBase + kBackpackAnim, Backpack());
    Put(gumps, kFemalePictureBase + kBackpackAnim, Backpack());
}

} // namespace forge

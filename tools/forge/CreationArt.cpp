// Character creation and the credits: the profession tree (prof.txt) with its pictures and texts,
// the slider track and thumb, the up button, the appearance window's paper doll (bodies, under-
// wear, shirts, pants, skirt, every hair and beard style), its decorations, gender buttons and
// column frame, the starting-city map with its markers and place texts, and the credits file
// with its background. Gump art ids as the screens name them; the doll's pieces are grey so that
// the hue of each colour choice shows.
#include "Forge.h"
#include "LanguageIff.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

// Several colours here repeat values that CourseMap.cpp defines for itself, such as the ink and
// the parchment. Each file keeps its own copy in an unnamed namespace, so a change here leaves the
// chart's art as it was.
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kDarkGold = Rgb(18, 13, 3);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kStone = Rgb(12, 12, 13);

// Art ids.
constexpr uint32_t kTrackLeft = 213; // then the middle and the right end
constexpr uint32_t kSliderThumb = 216;
constexpr uint32_t kCityMarker = 1209; // and the highlighted marker
constexpr uint32_t kCreditsBackground = 1280;
constexpr uint32_t kProfessionBanner = 1419;
constexpr uint32_t kDollBackdrop = 1800; // 1800-1804 decorations
constexpr uint32_t kFemaleButton = 1805; // normal, under the mouse, pressed
constexpr uint32_t kMaleButton = 1808;   // normal, under the mouse, pressed
constexpr uint32_t kFemaleShirt = 1812;
constexpr uint32_t kMalePants = 1848;
constexpr uint32_t kMaleShirt = 1849;
constexpr uint32_t kFemaleBody = 1888;
constexpr uint32_t kMaleBody = 1889;
constexpr uint32_t kMaleUnder = 1890;
constexpr uint32_t kFemaleUnder = 1891;
constexpr uint32_t kSkirt = 1892;
constexpr uint32_t kColumnFrame = 3600;   // nine parts; the centre 3604 is the login backdrop tile
constexpr uint32_t kUpButton = 4506;      // 4509 under the mouse, 4510 pressed
// The pressed form lies two ids up, not one as for the profession pictures below, so the writer
// adds 2 for this picture and 1 for those.
constexpr uint32_t kCustomPicture = 5504; // 5506 pressed
constexpr uint32_t kCityMap = 5528;
constexpr uint32_t kPictureSize = 5545;
// The profession pictures (each with its pressed form one higher).
constexpr uint32_t kWarriorPicture = 5550;
// The even ids from 5550 to 5558 are also typed out as Gump lines in kProfessions. Nothing ties
// the two together, so a number changed here has to be changed there as well.
constexpr uint32_t kMagePicture = 5552;
constexpr uint32_t kCraftsmanPicture = 5554;
constexpr uint32_t kSmithPicture = 5556;
constexpr uint32_t kTailorPicture = 5558;

// The doll's canvas, drawn at one origin for every piece.
constexpr int kDollWidth = 120;
// Every doll piece uses this full canvas, even a small moustache, so pieces laid over each other
// at one position line up without offsets. Cropping a piece to its painted part would shift it on
// the figure.
constexpr int kDollHeight = 230;

// The encoded picture and its extra value come from the same Picture, so the two cannot disagree
// about what was stored under the id.
void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// Equal channels give a shade without a colour of its own. The pieces use different levels, for
// example skin 24, shirt 20, trousers 18 and hair 16, which keeps them apart from one another.
uint16_t Grey(int level) {
    return Rgb(level, level, level);
}

// The groove runs the full width with no end caps, so the two ends and the middle piece join
// without a seam. Its dark band covers rows 5 to 8 and the gold rows 6 and 7, which leaves a dark
// line above and below. The height of 14 matches the thumb.
Picture Track(int width) {
    Picture p(width, 14);
    p.FillRect(0, 5, width, 4, Rgb(8, 6, 3));
    p.FillRect(0, 6, width, 2, kDarkGold);
    return p;
}

Picture Thumb() {
    Picture p(10, 14, kGold);
    p.Bevel(0, 0, 10, 14, Rgb(31, 29, 16), kDarkGold);
    return p;
}

// Both forms share size, centre and radii, so swapping one for the other changes the colours but
// does not move the marker.
Picture Marker(bool highlighted) {
    Picture p(12, 12);
    p.FillCircle(6, 6, 5, highlighted ? Rgb(31, 8, 4) : kInk);
    p.FillCircle(6, 6, 2, highlighted ? Rgb(31, 28, 12) : kGold);
    return p;
}

Picture CreditsBackground() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        // Integer division turns the blue into six bands of 80 rows: row 0 gives 3, row 80 gives 4
        // and row 479 gives 3 + 2874 / 480 = 8.
        p.FillRect(0, y, 640, 1, Rgb(1, 1, 3 + y * 6 / 480));
    }
    // The second Noise argument separates the column from the row of a star; with the same value
    // in both, the two would be tied together. The remainders keep each star within the 640 x 480
    // picture. Two stars may fall on one pixel, so 60 is an upper limit.
    for (int i = 0; i < 60; ++i) {
        p.Set(static_cast<int>(Noise(i, 1, 7) % 640), static_cast<int>(Noise(i, 2, 7) % 480),
              Rgb(24, 24, 28));
    }
    return p;
}

Picture Banner() {
    Picture p(70, 44, kParchment);
    p.Frame(0, 0, 70, 44, 3, kDarkGold);
    p.TextCentred(0, 0, 70, 44, "CLASS", kInk);
    return p;
}

// A framed square picture with a symbol drawn by the given function.
template <typename Draw> Picture Emblem(bool pressed, Draw draw) {
    Picture p(64, 64, pressed ? Rgb(10, 8, 4) : Rgb(14, 11, 5));
    p.Frame(0, 0, 64, 64, 2, pressed ? kDarkGold : kGold);
    // The symbol is drawn last, over background and frame, and receives the same accent colour as
    // the frame. Pressing therefore darkens both together, while parts that a symbol paints in a
    // fixed colour, such as a handle, stay the same.
    draw(p, pressed ? kDarkGold : kGold);
    return p;
}

Picture SwordEmblem(bool pressed) {
    return Emblem(pressed, [](Picture& p, uint16_t c) {
        p.FillRect(30, 10, 4, 34, c);
        p.FillRect(20, 42, 24, 4, c);
        p.FillRect(30, 46, 4, 10, Rgb(14, 8, 3));
    });
}

Picture StaffEmblem(bool pressed) {
    return Emblem(pressed, [](Picture& p, uint16_t c) {
        p.FillRect(30, 18, 4, 38, Rgb(16, 10, 4));
        // The orb has to come before its core: the circle of radius 7 would otherwise cover the
        // one of radius 3. It also hides the top of the shaft, which starts at row 18.
        p.FillCircle(32, 15, 7, Rgb(10, 18, 31));
        p.FillCircle(32, 15, 3, c);
    });
}

Picture HammerEmblem(bool pressed) {
    return Emblem(pressed, [](Picture& p, uint16_t c) {
        p.FillRect(30, 22, 4, 32, Rgb(16, 10, 4));
        p.FillRect(18, 12, 28, 12, c);
    });
}

Picture AnvilEmblem(bool pressed) {
    return Emblem(pressed, [](Picture& p, uint16_t c) {
        p.FillRect(14, 22, 36, 10, c);
        p.FillRect(24, 32, 16, 12, c);
        p.FillRect(18, 44, 28, 6, c);
    });
}

Picture NeedleEmblem(bool pressed) {
    return Emblem(pressed, [](Picture& p, uint16_t c) {
        // Two lines one column apart make the needle thicker than a single line. The light circle
        // follows them so that it lies on top near the upper end.
        p.Line(14, 50, 50, 14, c);
        p.Line(15, 50, 51, 14, c);
        p.FillCircle(47, 17, 3, Rgb(30, 30, 30));
    });
}

Picture CustomEmblem(bool pressed) {
    return Emblem(pressed, [](Picture& p, uint16_t c) { p.TextCentred(0, 0, 64, 64, "?", c, 4); });
}

// State 0 is the normal face, 1 under the mouse and 2 pressed. The writer asks only for 1 and 2
// here. GenderButton uses the same numbers and colours, so a change of style belongs in both.
Picture UpButton(int state) {
    Picture p(34, 24, state == 2 ? Rgb(8, 6, 3) : state == 1 ? Rgb(16, 12, 5) : Rgb(12, 9, 4));
    p.Frame(0, 0, 34, 24, 1, kGold);
    p.TextCentred(0, 0, 34, 24, "UP", state == 1 ? Rgb(31, 31, 26) : kGold);
    return p;
}

Picture GenderButton(const std::string& label, int state) {
    Picture p(70, 24, state == 2 ? Rgb(8, 6, 3) : state == 1 ? Rgb(16, 12, 5) : Rgb(12, 9, 4));
    p.Frame(0, 0, 70, 24, 1, kGold);
    p.TextCentred(0, 0, 70, 24, label, state == 1 ? Rgb(31, 31, 26) : kGold);
    return p;
}

Picture FramePiece(int part) {
    // corners 12 x 12, edges 12 wide or high, centre 32 x 32 (not written here)
    const int w = part % 3 == 1 ? 32 : 12;
    // Parts count row by row, so part % 3 is the column and part / 3 the row. Part 5 has column 2
    // and row 1: a right edge, 12 wide and 32 high.
    const int h = part / 3 == 1 ? 32 : 12;
    Picture p(w, h, Rgb(9, 7, 4));
    // Each gold bar is 3 thick and lies 2 pixels in from the outer side; on the right, w - 5 = 7
    // fills columns 7 to 9 of 12. The tests are separate and not an else chain because a corner
    // needs both a horizontal and a vertical bar. The bars run the piece's full length so that
    // they meet those of the neighbours.
    if (part / 3 == 0) {
        p.FillRect(0, 2, w, 3, kGold);
    }
    if (part / 3 == 2) {
        p.FillRect(0, h - 5, w, 3, kGold);
    }
    if (part % 3 == 0) {
        p.FillRect(2, 0, 3, h, kGold);
    }
    if (part % 3 == 2) {
        p.FillRect(w - 5, 0, 3, h, kGold);
    }
    return p;
}

// The doll: a standing figure on a 120 x 230 canvas, head centred at (60, 28).
Picture Body(bool female) {
    Picture p(kDollWidth, kDollHeight);
    const uint16_t skin = Grey(24);
    p.FillCircle(60, 28, 15, skin);                               // head
    p.FillRect(55, 42, 10, 8, skin);                              // neck
    // Both torsos are centred on column 60: the female one covers 40 to 79, the male one 36 to 83.
    // Shirt and Under repeat numbers fitted to these, so a changed torso means changing the
    // clothes too.
    p.FillRect(female ? 40 : 36, 50, female ? 40 : 48, 70, skin); // torso
    p.FillRect(female ? 28 : 22, 52, 12, 64, skin);               // arms
    p.FillRect(female ? 80 : 84, 52, 12, 64, skin);
    p.FillRect(42, 120, 15, 96, skin); // legs
    p.FillRect(63, 120, 15, 96, skin);
    // The feet start at row 214 while the legs reach row 215, so they must be drawn after the legs
    // to cover the last two rows.
    p.FillRect(38, 214, 19, 8, Grey(10)); // feet
    p.FillRect(63, 214, 19, 8, Grey(10));
    p.Set(54, 26, Grey(4)); // eyes
    p.Set(66, 26, Grey(4));
    return p;
}

Picture Under(bool female) {
    Picture p(kDollWidth, kDollHeight);
    // Rows 112 to 127 cover the bottom of the torso, which ends at row 119, and the top of the
    // legs.
    p.FillRect(42, 112, 36, 16, Grey(28));
    if (female) {
        p.FillRect(40, 62, 40, 12, Grey(28));
    }
    return p;
}

Picture Shirt(bool female) {
    Picture p(kDollWidth, kDollHeight);
    const uint16_t c = Grey(20);
    // The shirt is two columns wider than the torso on each side, 38 to 81 over 40 to 79 for the
    // female figure. It ends at row 113 while pants and skirt start at row 112, so the overlap
    // leaves no strip of skin at the waist.
    p.FillRect(female ? 38 : 34, 50, female ? 44 : 52, 64, c);
    p.FillRect(female ? 28 : 22, 50, 14, 34, c);
    p.FillRect(female ? 78 : 84, 50, 14, 34, c);
    p.FillRect(57, 52, 6, 20, Grey(14));
    return p;
}

Picture Pants() {
    Picture p(kDollWidth, kDollHeight);
    p.FillRect(40, 112, 40, 14, Grey(18));
    // The trouser legs run from row 126 to row 213 and stop just where the feet begin. Each is
    // slightly wider than the leg beneath, 40 to 57 over 42 to 56 on the left.
    p.FillRect(40, 126, 18, 88, Grey(18));
    p.FillRect(62, 126, 18, 88, Grey(18));
    return p;
}

Picture Skirt() {
    Picture p(kDollWidth, kDollHeight);
    for (int y = 0; y < 80; ++y) {
        // The half width grows by one every three rows, from 20 at the waist to 20 + 79 / 3 = 46
        // at the hem. The skirt thus widens from 40 to 92 columns and stays inside the canvas of
        // 120.
        const int half = 20 + y / 3;
        p.FillRect(60 - half, 112 + y, 2 * half, 1, Grey(18));
    }
    return p;
}

// One hair style: a shape around the head, drawn by style number.
Picture Hair(int style, bool female) {
    // The head is a circle of radius 15 around (60, 28), so its top is near row 13 and the caps
    // starting at row 11 rise just above it. A number without a case paints no style; for a man
    // the picture then stays blank.
    Picture p(kDollWidth, kDollHeight);
    const uint16_t c = Grey(16);
    switch (style) {
    case 1: // short
        p.FillRect(45, 11, 30, 8, c);
        break;
    case 2: // long
        p.FillRect(44, 11, 32, 8, c);
        p.FillRect(42, 15, 6, 48, c);
        p.FillRect(72, 15, 6, 48, c);
        break;
    case 3: // pony tail
        p.FillRect(45, 11, 30, 7, c);
        p.FillRect(74, 18, 6, 34, c);
        break;
    case 4: // mohawk
        p.FillRect(56, 2, 8, 18, c);
        break;
    case 5: // pageboy
        p.FillRect(44, 11, 32, 8, c);
        p.FillRect(43, 15, 5, 22, c);
        p.FillRect(72, 15, 5, 22, c);
        break;
    case 6: // topknot
        p.FillCircle(60, 8, 6, c);
        p.FillRect(46, 12, 28, 6, c);
        break;
    case 7: // curly
        for (int k = 0; k < 7; ++k) {
            p.FillCircle(45 + 5 * k, 14, 4, c);
        }
        break;
    case 8: // receding
        p.FillRect(44, 18, 6, 14, c);
        p.FillRect(70, 18, 6, 14, c);
        break;
    case 9: // two tails
        p.FillRect(45, 11, 30, 7, c);
        p.FillRect(38, 20, 6, 30, c);
        p.FillRect(76, 20, 6, 30, c);
        break;
    case 10: // buns
        p.FillRect(46, 11, 28, 7, c);
        p.FillCircle(42, 20, 6, c);
        p.FillCircle(78, 20, 6, c);
        break;
    default:
        break;
    }
    // Women get a lock at each temple, except with the mohawk and the receding style, whose shapes
    // leave the sides or the top bare. With the short style this adds columns 44 to 47 and 72 to
    // 75 down to row 30. Styles 2 and 5 already fill those areas in the same grey, so they look
    // alike for both sexes.
    if (female && style != 4 && style != 8) {
        p.FillRect(44, 15, 4, 16, c);
        p.FillRect(72, 15, 4, 16, c);
    }
    return p;
}

// One facial-hair style around the chin.
Picture Beard(int style) {
    Picture p(kDollWidth, kDollHeight);
    const uint16_t c = Grey(16);
    // A style is built from two independent parts, a moustache and a beard of some length. Style 4
    // has only the moustache, styles 1 to 3 only the beard, and 5 to 7 both. Any other number gets
    // neither and yields a blank canvas.
    const bool moustache = style == 4 || style == 5 || style == 6 || style == 7;
    const int beardLength = style == 2 || style == 6   ? 22
                            : style == 3 || style == 5 ? 10
                            : style == 1 || style == 7 ? 8
                                                       : 0;
    if (moustache) {
        p.FillRect(52, 34, 16, 3, c);
    }
    if (beardLength > 0) {
        // The narrow width makes a chin tuft. Style 7 fills columns 55 to 64 for 8 rows from row
        // 38, below its moustache on rows 34 to 36; style 2 fills columns 47 to 72 for 22 rows.
        const int width = style == 1 || style == 7 ? 10 : 26;
        p.FillRect(60 - width / 2, 38, width, beardLength, c);
    }
    return p;
}

Picture DollBackdrop() {
    Picture p(kDollWidth, kDollHeight);
    for (int y = 0; y < kDollHeight; ++y) {
        // The shape widens by one column per side every five rows. It reaches the canvas's full
        // 120 columns at row 150, and from row 155 the spans go past both edges and count on
        // FillRect to clip them.
        const int half = 30 + y / 5;
        p.FillRect(60 - half, y, 2 * half, 1, Rgb(6, 5, 9));
    }
    return p;
}

Picture Gem(uint16_t c) {
    Picture p(14, 14);
    // The dark gold disc goes first and the colour over it, which leaves a setting two pixels wide
    // around the stone.
    p.FillCircle(7, 7, 6, kDarkGold);
    p.FillCircle(7, 7, 4, c);
    return p;
}

Picture NamePlate() {
    Picture p(90, 8);
    p.FillRect(0, 2, 90, 4, kGold);
    return p;
}

// The world map: sea, land masses, a few rivers and roads.
Picture CityMap() {
    Picture p(380, 380, Rgb(3, 7, 16));
    const struct {
        int x, y, r;
    } land[] = {{90, 110, 70},  {190, 80, 60},  {130, 180, 70}, {280, 130, 70},
                {160, 280, 75}, {280, 230, 60}, {120, 340, 45}, {60, 200, 40}};
    for (const auto& l : land) {
        p.FillCircle(l.x, l.y, l.r, Rgb(9, 15, 6));
    }
    // The highlands need a second pass, after all land is down. In a single loop the mass at (130,
    // 180) would paint over part of the highland at (90, 110): the centres are about 81 apart and
    // its radius is 70.
    for (const auto& l : land) {
        p.FillCircle(l.x, l.y, l.r / 3, Rgb(12, 18, 8));
    }
    for (int i = 0; i < 300; ++i) {
        const int x = static_cast<int>(Noise(i, 3, 11) % 380);
        const int y = static_cast<int>(Noise(i, 4, 11) % 380);
        // Only plain lowland is speckled; sea and highland have other colours and are left alone.
        // Fewer than 300 dots appear, since many points miss or repeat. Changing the lowland
        // colour above without changing this test would remove the speckles.
        if (p.At(x, y) == Rgb(9, 15, 6)) {
            p.Set(x, y, Rgb(6, 11, 4));
        }
    }
    // The lines join centres from the land table, so moving a land mass means moving the ends here
    // as well.
    p.Line(90, 110, 190, 80, Rgb(16, 12, 6));
    p.Line(190, 80, 280, 130, Rgb(16, 12, 6));
    p.Line(130, 180, 160, 280, Rgb(16, 12, 6));
    // The frame is drawn last because the mass at (120, 340) with radius 45 reaches the bottom
    // edge and would break it.
    p.Frame(0, 0, 380, 380, 3, kDarkGold);
    return p;
}

Picture PictureSize() {
    return Picture(64, 64, kStone);
}

// Each byte becomes one UTF-16 unit without any decoding, so the text has to be plain ASCII. An
// accented letter in UTF-8 would turn into two wrong characters.
std::u16string Widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The file's whole content is replaced by the text's bytes, with no closing zero and with line
// ends as they stand in the literal.
void Lines(Install& install, const std::string& name, const std::string& text) {
    install.File(name).assign(text.begin(), text.end());
}

// Desc ties a record to its texts in the "professn" section, so records and strings must keep one
// order. Names under Children have to match the Name of other records, and those records carry no
// TopLevel line. Keep the sums when editing: in each Profession record the skills add up to 100
// and the stats to 65, as in 45 + 10 + 10 for the warrior.
constexpr const char* kProfessions = R"(# Professions of character creation
Begin
Name warrior
TrueName "Warrior"
Desc 0
TopLevel true
Gump 5550
Type Profession
Skill Swordsmanship 50
Skill Tactics 30
Skill Healing 20
Stat Str 45
Stat Dex 10
Stat Int 10
End
Begin
Name mage
TrueName "Mage"
Desc 1
TopLevel true
Gump 5552
Type Profession
Skill Magery 50
Skill EvaluateIntelligence 30
Skill Meditation 20
Stat Str 10
Stat Dex 10
Stat Int 45
End
Begin
Name craftsman
TrueName "Craftsman"
Desc 2
TopLevel true
Gump 5554
Type Category
Children blacksmith, tailor
End
Begin
Name blacksmith
TrueName "Blacksmith"
Desc 3
Gump 5556
Type Profession
Skill Blacksmith 50
Skill Mining 30
Skill ArmsLore 20
Stat Str 40
Stat Dex 15
Stat Int 10
End
Begin
Name tailor
TrueName "Tailor"
Desc 4
Gump 5558
Type Profession
Skill Tailoring 50
Skill Cartography 25
Skill Camping 25
Stat Str 20
Stat Dex 25
Stat Int 20
End
)";

constexpr const char* kCredits = R"(! defaultcolor #F0E0A0 defaultfont 1 song 2 song 5
! color #FFD040 font 0
KORVANE

! color #A0C0FF
Programming
The Korvane developers

! color #A0C0FF
Art and data
The forge

! color #A0C0FF
Testing
Everyone who walked the demo world

Thank you for playing.
)";

} // namespace

FORGE_WRITER(CreationArtFile, 45) {
    // The chart's writer in CourseMap.cpp puts its gumps into this same pair of files, so ids must
    // stay distinct across both, not just within this list.
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kTrackLeft, Track(6));
    Put(gumps, kTrackLeft + 1, Track(30));
    Put(gumps, kTrackLeft + 2, Track(6));
    Put(gumps, kSliderThumb, Thumb());
    Put(gumps, kCityMarker, Marker(false));
    Put(gumps, kCityMarker + 1, Marker(true));
    Put(gumps, kCreditsBackground, CreditsBackground());
    Put(gumps, kProfessionBanner, Banner());
    Put(gumps, kDollBackdrop, DollBackdrop());
    Put(gumps, kDollBackdrop + 1, NamePlate());
    Put(gumps, kDollBackdrop + 2, Gem(Rgb(28, 6, 6)));
    Put(gumps, kDollBackdrop + 3, Gem(Rgb(6, 20, 28)));
    Put(gumps, kDollBackdrop + 4, Gem(Rgb(6, 24, 8)));
    for (int state = 0; state < 3; ++state) {
        // normal, under the mouse, pressed
        const auto s = static_cast<uint32_t>(state);
        // Three states fill 1805 to 1807 and the male button starts at 1808. A fourth state would
        // overwrite it.
        Put(gumps, kFemaleButton + s, GenderButton("FEMALE", state));
        Put(gumps, kMaleButton + s, GenderButton("MALE", state));
    }
    // The Up button's face (4506) is one of the quest pointer's direction arrows, written there.
    Put(gumps, kUpButton + 3, UpButton(1));
    // Offsets 3 and 4 lead to 4509 and 4510; the ids between the normal face and these are not
    // written here.
    Put(gumps, kUpButton + 4, UpButton(2));
    Put(gumps, kFemaleShirt, Shirt(true));
    Put(gumps, kMaleShirt, Shirt(false));
    Put(gumps, kMalePants, Pants());
    Put(gumps, kSkirt, Skirt());
    Put(gumps, kFemaleBody, Body(true));
    Put(gumps, kMaleBody, Body(false));
    Put(gumps, kMaleUnder, Under(false));
    Put(gumps, kFemaleUnder, Under(true));
    // Hair: the paper-doll arts of styles 1 to 10, men and women.
    const struct {
        // The ids follow no formula from the style number, and the order differs between men and
        // women, so each pair is listed. Both pictures of a row come from the same style.
        int style;
        uint32_t male;
        uint32_t female;
    } hair[] = {{1, 1875, 1847}, {2, 1876, 1842}, {3, 1879, 1845}, {4, 1877, 1843}, {5, 1871, 1844},
                {6, 1874, 1840}, {7, 1873, 1839}, {8, 1880, 1846}, {9, 1870, 1836}};
    for (const auto& h : hair) {
        Put(gumps, h.male, Hair(h.style, false));
        Put(gumps, h.female, Hair(h.style, true));
    }
    // Style 10 is written for women only, which is why it stands outside the table of pairs.
    Put(gumps, 1841, Hair(10, true));
    // Facial hair 1881-1887: goatee, long beard, long beard and moustache, moustache, short beard,
    // short beard and moustache, vandyke.
    const struct {
        uint32_t art;
        int style;
    } beards[] = {{1881, 1}, {1882, 6}, {1883, 2}, {1884, 4}, {1885, 3}, {1886, 5}, {1887, 7}};
    for (const auto& b : beards) {
        Put(gumps, b.art, Beard(b.style));
    }
    for (int part = 0; part < 9; ++part) {
        // Part 4 would land on 3600 + 4 = 3604 and replace the tile that belongs there.
        if (part != 4) {
            Put(gumps, kColumnFrame + static_cast<uint32_t>(part), FramePiece(part));
        }
    }
    Put(gumps, kCustomPicture, CustomEmblem(false));
    Put(gumps, kCustomPicture + 2, CustomEmblem(true));
    Put(gumps, kPictureSize, PictureSize());
    Put(gumps, kCityMap, CityMap());
    Put(gumps, kWarriorPicture, SwordEmblem(false));
    Put(gumps, kWarriorPicture + 1, SwordEmblem(true));
    Put(gumps, kMagePicture, StaffEmblem(false));
    Put(gumps, kMagePicture + 1, StaffEmblem(true));
    Put(gumps, kCraftsmanPicture, HammerEmblem(false));
    Put(gumps, kCraftsmanPicture + 1, HammerEmblem(true));
    Put(gumps, kSmithPicture, AnvilEmblem(false));
    Put(gumps, kSmithPicture + 1, AnvilEmblem(true));
    Put(gumps, kTailorPicture, NeedleEmblem(false));
    Put(gumps, kTailorPicture + 1, NeedleEmblem(true));

    Lines(install, "prof.txt", kProfessions);
    Lines(install, "credits.dat", kCredits);

    // The profession texts: the custom title, one title per record (Desc + 1), an empty entry, the
    // introduction, the custom text, then each record's text in Desc order.
    LanguageSectionData professions;
    professions.file = "professn";
    professions.code = "enu";
    // Position matters here. A record's title is found at Desc + 1, so the tailor with Desc 4 has
    // string 5. The empty entry holds place 6; dropping it would move every later text down by
    // one.
    for (const char* s : {"Advanced", "Warrior", "Mage", "Craftsman", "Blacksmith", "Tailor", ""}) {
        professions.strings.push_back(Widen(s));
    }
    for (const char* s : {
             "Choose a profession for your new character, or make your own with Advanced.",
             "Pick any three skills and set your stats and skill values yourself.",
             "A fighter trained with the sword, hardy and strong.",
             "A student of the arcane arts, weak of arm but sharp of mind.",
             "Those who make things with their hands. Choose a craft.",
             "Forges arms and armour from the ore that they mine.",
             "Sews clothing and travels the land with maps in hand.",
         }) {
        // These follow at places 7 to 13: the introduction at 7, the custom text at 8, and a
        // record's description at Desc + 9, which is 13 for the tailor. A new profession needs a
        // title and a description, and both formulas shift with the number of titles.
        professions.strings.push_back(Widen(s));
    }
    PutLanguageSection(install, professions);

    // The starting places: a preamble, then one run of text per place, each after a ".END".
    LanguageSectionData cities;
    cities.file = "citytext";
    cities.code = "enu";
    cities.strings.push_back(u"Starting places");
    for (const char* s : {
             "Brackwater|A fishing town on the western cliffs.",
             "Velmora|The capital, seat of the crown and its markets.",
             "Harrowmere|A lake town of boatwrights and millers.",
             "Stonereach|A mountain hold of miners and smiths.",
             "Ashford|A river crossing where the caravans rest.",
             "Greymoor|A grim keep above the marshes.",
             "Saltmarsh|Salt pans and smugglers on the southern coast.",
             "Thornwick|A village of hedges and herb gardens.",
             "Eastwatch|A border fort that guards the eastern road.",
         }) {
        // Each place adds three strings: the mark, the name and the description. After the
        // preamble at 0, place n counted from 0 has its mark at 1 + 3n, so Velmora's is string 4
        // and its name string 5. Nine places give 28 strings in all.
        cities.strings.push_back(u".END");
        const std::string entry(s);
        // The first bar splits name from description, so a name cannot contain one. Without a bar,
        // find returns npos and bar + 1 wraps to 0, so the whole text would be stored as both name
        // and description.
        const size_t bar = entry.find('|');
        cities.strings.push_back(Widen(entry.substr(0, bar)));
        cities.strings.push_back(Widen(entry.substr(bar + 1)));
    }
    PutLanguageSection(install, cities);
}

} // namespace forge

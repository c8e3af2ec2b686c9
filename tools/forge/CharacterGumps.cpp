// The gump art of the shard choice and the character selection: the shard picture under the
// Select arrow, the Select and Back arrows, the New and Delete buttons, and the character
// password dialog with its field and its OK and Cancel buttons. Ids as the screens name them.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kParchment = Rgb(27, 24, 18);

constexpr uint32_t kPasswordDialog = 1140;
constexpr uint32_t kPasswordField = 1141; // normal, under the mouse, selected
constexpr uint32_t kCancelButton = 1144;  // normal, pressed, under the mouse
constexpr uint32_t kOkButton = 1147;      // normal, pressed, under the mouse
constexpr uint32_t kShardPicture = 1417;
constexpr uint32_t kDeleteButton = 5530; // normal, under the mouse, pressed
constexpr uint32_t kNewButton = 5533;    // normal, under the mouse, pressed
constexpr uint32_t kBackArrow = 5537;    // normal, under the mouse, pressed
constexpr uint32_t kSelectArrow = 5608;  // normal, under the mouse, pressed

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

// state 0 normal, 1 under the mouse, 2 pressed
uint16_t ArrowColour(int state) {
    return state == 1 ? Rgb(31, 28, 12) : state == 2 ? Rgb(20, 15, 3) : kGold;
}

Picture Arrow(int state, bool pointsLeft) {
    Picture p(26, 26);
    p.FillCircle(13, 13, 12, state == 2 ? Rgb(4, 3, 2) : Rgb(8, 6, 3));
    for (int r = 0; r < 8; ++r) {
        const int x = pointsLeft ? 16 - r : 9 + r;
        p.FillRect(x, 5 + r, 2, 16 - 2 * r, ArrowColour(state));
    }
    return p;
}

// A wide gold arrow with a label, pointing right.
Picture SelectArrow(int state) {
    Picture p(72, 26);
    p.FillRect(0, 6, 52, 14, state == 2 ? Rgb(4, 3, 2) : Rgb(8, 6, 3));
    p.Frame(0, 6, 52, 14, 1, ArrowColour(state));
    for (int r = 0; r < 13; ++r) {
        p.FillRect(52 + r, r, 1, 26 - 2 * r, ArrowColour(state));
    }
    p.Text(5, 10, "SELECT", ArrowColour(state));
    return p;
}

Picture LabelButton(const std::string& label, int width, int state) {
    // state 0 normal, 1 under the mouse, 2 pressed
    const uint16_t face = state == 2 ? Rgb(8, 6, 3) : state == 1 ? Rgb(16, 12, 5) : Rgb(12, 9, 4);
    Picture p(width, 22, face);
    p.Frame(0, 0, width, 22, 1, kInk);
    p.Bevel(1, 1, width - 2, 20, state == 2 ? Shade(face, 1, 2) : Shade(face, 3, 2),
            state == 2 ? Shade(face, 3, 2) : Shade(face, 1, 2));
    const int shift = state == 2 ? 1 : 0;
    p.TextCentred(shift, shift, width, 22, label, state == 1 ? Rgb(31, 31, 26) : kGold);
    return p;
}

// A shard emblem: a gold ring with a gem.
Picture ShardPicture() {
    Picture p(70, 56);
    p.FillCircle(35, 28, 26, kGold);
    p.FillCircle(35, 28, 21, Rgb(4, 6, 14));
    p.FillCircle(35, 28, 9, Rgb(8, 20, 28));
    p.FillCircle(32, 25, 3, Rgb(24, 30, 31));
    return p;
}

Picture PasswordDialog() {
    Picture p(400, 230, kParchment);
    p.Frame(0, 0, 400, 230, 5, Rgb(16, 11, 6));
    p.Bevel(0, 0, 400, 230, Rgb(24, 17, 9), Rgb(9, 6, 3));
    return p;
}

Picture PasswordField(int state) {
    Picture p(280, 30, state == 2 ? Rgb(31, 29, 22) : Rgb(30, 28, 21));
    p.Frame(0, 0, 280, 30, 2, state == 0 ? kInk : Rgb(20, 12, 3));
    return p;
}

} // namespace

FORGE_WRITER(CharacterGumpsFile, 24) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kShardPicture, ShardPicture());
    for (int state = 0; state < 3; ++state) {
        const auto s = static_cast<uint32_t>(state);
        Put(gumps, kBackArrow + s, Arrow(state, true));
        Put(gumps, kSelectArrow + s, SelectArrow(state));
        Put(gumps, kNewButton + s, LabelButton("NEW", 80, state));
        Put(gumps, kDeleteButton + s, LabelButton("DELETE", 80, state));
        Put(gumps, kPasswordField + s, PasswordField(state));
        // These two run normal, pressed, under the mouse.
        const int face = state == 0 ? 0 : state == 1 ? 2 : 1;
        Put(gumps, kCancelButton + s, LabelButton("CANCEL", 70, face));
        Put(gumps, kOkButton + s, LabelButton("OK", 70, face));
    }
    Put(gumps, kPasswordDialog, PasswordDialog());
}

} // namespace forge

// The gump art of the bulletin boards: the board (a cork board in a wooden frame with the list's
// paper, the scroll track and the "post a message" note on the left), a message line's bullet and
// the thread icon's area, and the message window's heading and buttons. The thread icons
// themselves are the plus and minus of the shop's art (55, 56); the message window's scroll is
// the scroll windows' shared art.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kFrame = Rgb(14, 9, 4);
const uint16_t kFrameLight = Rgb(21, 14, 7);
const uint16_t kCork = Rgb(22, 16, 9);
const uint16_t kCorkDark = Rgb(18, 12, 6);
const uint16_t kPaper = Rgb(29, 28, 24);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kPin = Rgb(26, 4, 4);
const uint16_t kButtonFace = Rgb(8, 10, 22);
const uint16_t kButtonText = Rgb(29, 29, 29);

constexpr uint32_t kBoard = 2170;
constexpr uint32_t kComposeHeading = 2179;
constexpr uint32_t kReply = 2180;
constexpr uint32_t kRemove = 2181;
constexpr uint32_t kPost = 2182;
constexpr uint32_t kThreadArea = 5401;
constexpr uint32_t kBullet = 5411;
constexpr int kWidth = 400;
constexpr int kHeight = 360;

Picture Board() {
    Picture p(kWidth, kHeight, kFrame);
    p.Bevel(0, 0, kWidth, kHeight, kFrameLight, kFrame);
    p.FillRect(12, 12, kWidth - 24, kHeight - 24, kCork);
    for (int y = 14; y < kHeight - 14; y += 6) {
        for (int x = 14 + (y / 6) % 3 * 2; x < kWidth - 14; x += 7) {
            p.Set(x, y, kCorkDark);
        }
    }
    // The title's strip, the list's paper and the scroll track.
    p.FillRect(130, 36, 220, 22, kPaper);
    p.FillRect(105, 140, 252, 190, kPaper);
    p.Frame(105, 140, 252, 190, 1, kCorkDark);
    p.FillRect(356, 144, 19, 190, kCorkDark);
    p.FillCircle(365, 150, 5, kFrameLight);
    p.FillCircle(365, 327, 5, kFrameLight);
    // The note that posts a new message.
    p.FillRect(21, 171, 72, 80, kPaper);
    p.FillCircle(57, 175, 3, kPin);
    p.TextCentred(21, 185, 72, 14, "POST", kInk);
    p.TextCentred(21, 203, 72, 14, "A NOTE", kInk);
    return p;
}

Picture Button(const std::string& label) {
    Picture p(64, 20, kButtonFace);
    p.Bevel(0, 0, 64, 20, kButtonText, kInk);
    p.TextCentred(0, 0, 64, 20, label, kButtonText);
    return p;
}

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

} // namespace

FORGE_WRITER(BoardArtFile, 28) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    Put(gumps, kBoard, Board());
    {
        Picture heading(120, 20);
        heading.TextCentred(0, 0, 120, 20, "NEW MESSAGE", kInk);
        Put(gumps, kComposeHeading, heading);
    }
    Put(gumps, kReply, Button("REPLY"));
    Put(gumps, kRemove, Button("REMOVE"));
    Put(gumps, kPost, Button("POST"));
    {
        Picture area(16, 18);
        area.Set(0, 0, kCorkDark); // the area's own pixels are cleared by the line
        Put(gumps, kThreadArea, area);
    }
    {
        Picture bullet(4, 18);
        bullet.FillRect(0, 7, 4, 4, kInk);
        Put(gumps, kBullet, bullet);
    }
}

} // namespace forge

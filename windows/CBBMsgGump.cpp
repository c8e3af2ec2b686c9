// The message window of the bulletin boards: a message read from the board, or a new message or
// reply being written.
#include "windows/CBBGump.h"

#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CThumbGump.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/ScrollBackground.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"

#include <algorithm>
#include <cstring>

namespace {

// The layout numbers below are pixels from the window's top left corner. Names ending in AboveGrip
// are distances upward from the top of the grip picture, so those parts sit at height - grip
// height - distance and follow the bottom edge if the height changes.
constexpr int kArt = 2080;
constexpr int kMiddlePieces = 2;
constexpr int kHeight = 300;
constexpr int kComposeHeadingArt = 2179;
constexpr int kComposeHeadingX = 97;
constexpr int kComposeHeadingY = 12;
constexpr int kDividerArt = 2091;
constexpr int kDividerX = 30;
constexpr int kDividerTop = 34;
constexpr int kDividerAboveGrip = 48;
constexpr int kResizeGripArt = 2094;
constexpr int kLabelFont = 6;
constexpr int kLabelHue = 0;
constexpr int kValueFont = 9;
constexpr int kValueHue = 902;
constexpr int kLabelX = 30;
constexpr int kAuthorLabelY = 40;
constexpr int kTimeLabelY = 56;
constexpr int kSubjectLabelY = 72;
constexpr int kValueDrop = 6;
constexpr int kLabelGap = 4;
constexpr int kSubjectFieldY = 76;
constexpr int kSubjectFieldHeight = 16;
constexpr int kSubjectMaximum = 60;
constexpr int kCaretHue = 8;
constexpr int kCaretDrop = 4;
constexpr int kColumnArt = 2101;
constexpr int kColumnTop = 110;
constexpr int kBodyLeft = 30;
constexpr int kBodyTop = 120;
constexpr int kBodyRight = 245;
constexpr int kBodyBottomAboveGrip = 50;
// The body is 245 - 30 = 215 pixels wide; wrapping at 213 leaves two pixels before the clip edge.
constexpr int kWrapWidth = 213;
constexpr int kThumbArt = 2088;
constexpr int kThumbX = 254;
constexpr int kLineUpArt = 2084;
constexpr int kLineDownArt = 2085;
constexpr int kLineUpX = 246;
constexpr int kLineUpY = 106;
constexpr int kLineDownAboveGrip = 52;
constexpr int kButtonX = 37;
constexpr int kRemoveX = 235;
constexpr int kButtonsAboveGrip = 24;
constexpr int kReplyArt = 2180;
constexpr int kRemoveArt = 2181;
constexpr int kPostArt = 2182;
constexpr uint8_t kPostMessage = 5;
constexpr uint8_t kRemoveMessage = 6;
constexpr size_t kRequestLength = 12;
// Size of the working buffer only; BBPostCallback cuts the packet to its real length before it is
// sent.
constexpr size_t kPostLimit = 0x8000;
// The special keys lie above 255, outside the 32 to 255 range that HandleKey accepts as typed
// characters, so a cursor key can never insert text.
constexpr int kKeyPageUp = 0xE021;
constexpr int kKeyPageDown = 0xE022;
constexpr int kKeyEnd = 0xE023;
constexpr int kKeyHome = 0xE024;
constexpr int kKeyLeft = 0xE025;
constexpr int kKeyUp = 0xE026;
constexpr int kKeyRight = 0xE027;
constexpr int kKeyDown = 0xE028;

void DrawArt(int art, int x, int y, Bitmap16& picture, const Rect& clip) {
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, x, y, picture.Pixels(),
                       picture.width, picture.height);
}

// The live check has to come before IsBBMsgGump, because that call reads the gump and the pointer
// may belong to one already deleted. Callers get null for a null, dead or different gump and need
// only one test.
CBBMsgGump* AsMessage(CGump* g) {
    return g && IsLiveGump(g) && g->IsBBMsgGump() ? static_cast<CBBMsgGump*>(g) : nullptr;
}

int TextWidth(const std::string& s) {
    return FontManager::GetStringWidthN(kValueFont, static_cast<int>(s.size()), s.c_str());
}

} // namespace

// The three texts are cut to their maximum lengths here, so later code can use them whole. Only
// the serial of the message is kept, not the object pointer, and the destructor and the button
// callbacks look the object up again. Font measures come first, then the background, then the
// child gumps, and DrawBody last, because each step uses what the ones before it set up.
CBBMsgGump::CBBMsgGump(CDynamicObj* object, uint32_t replyToSerial, const std::string& authorText,
                       const std::string& subjectText, const std::string& timeText, bool composeMode)
    : CGump(0, 0, nullptr, object, 2, RoundUpTo8(GumpArtWidth(kArt)), kHeight), compose(composeMode),
      replyTo(replyToSerial), messageSerial(object ? object->serial : 0),
      author(authorText.substr(0, std::min(authorText.size(), kAuthorLength))),
      subject(subjectText.substr(0, std::min(subjectText.size(), kSubjectLength))),
      time(timeText.substr(0, std::min(timeText.size(), kTimeLength))) {
    gumpName = "bbmsg gump";
    gumpArt = kArt;
    pitch = width;
    miniWidth = width;
    miniHeight = height;
    if (object) {
        // One message window per message: an older one goes, so no window is left on a message
        // that leaves the world.
        if (CBBMsgGump* older = AsMessage(object->pGump2); older && older != this) {
            // With the link cleared first, the older window's destructor no longer finds itself on
            // the object and leaves pGump2 alone.
            object->pGump2 = nullptr;
            delete older;
        }
        object->pGump2 = this;
    }
    int w = 0;
    int h = 0;
    // "Aq" has both a tall capital and a descender, so its height serves as the line step. The
    // ascent must be known before DrawBackground, which places the values with it. The minimum of
    // 1 protects the divisions by lineHeight in HandleKey and HandleLButtonDown when the font
    // gives no height.
    FontManager::GetStringInfo(kValueFont, "Aq", w, h, ascent);
    lineHeight = std::max(h, 1);
    // Frame 1 keeps the fixed background and frame 0 is composed from it by DrawBody. Both need
    // the same size, since the pixels are copied over as a whole.
    CreateFrame(0, width, height);
    CreateFrame(1, width, height);
    DrawBackground();
    const int h94 = GumpArtHeight(kResizeGripArt);
    if (compose) {
        // The field begins right after its label and runs to the body's right edge. With a label
        // 50 pixels wide it starts at 30 + 50 + 4 = 84 and is 245 - 84 = 161 wide. The 8 is the
        // number of characters in "Subject:".
        const int fieldX = kLabelX + FontManager::GetStringWidthN(kLabelFont, 8, "Subject:") + kLabelGap;
        subjectField = new CInputControlGump(fieldX, kSubjectFieldY, this, std::max(kBodyRight - fieldX, 1),
                                             kSubjectFieldHeight, CInputControlGump::kKindText,
                                             kSubjectMaximum, kValueFont, kCaretHue, true, false, false);
        subjectField->SetText(subject.c_str());
        subjectField->Redraw();
        CGumpManager::AddGump(subjectField, this);
    }
    thumb = new CThumbGump(kThumbX, kBodyTop, true, BodyBottom(), this, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    auto add = [this](int bx, int by, int art, ButtonCallback cb, ButtonMode mode) {
        auto* b = new CButtonGump(bx, by, this, static_cast<int>(mode), 0, cb, art, art, 0);
        CGumpManager::AddGump(b, this);
        return b;
    };
    add(kLineUpX, kLineUpY, kLineUpArt, BBMsgScrollUpCallback, ButtonMode::Repeat);
    add(kLineUpX, height - h94 - kLineDownAboveGrip, kLineDownArt, BBMsgScrollDownCallback,
        ButtonMode::Repeat);
    if (compose) {
        postOrReply =
            add(kButtonX, height - h94 - kButtonsAboveGrip, kPostArt, BBPostCallback, ButtonMode::Push);
    } else {
        postOrReply =
            add(kButtonX, height - h94 - kButtonsAboveGrip, kReplyArt, BBReplyCallback, ButtonMode::Push);
        // Whether the message has replies is read from its line in the board window, reached
        // through object->pGump. Without a live line gump there the answer is unknown, and the
        // remove button is not offered.
        bool hasReplies = false;
        bool hasLine = false;
        if (object) {
            if (CGump* g = object->pGump; g && IsLiveGump(g) && g->IsBBLineGump()) {
                hasLine = true;
                hasReplies = static_cast<CBBLineGump*>(g)->threadState >= 0;
            }
        }
        // Three things must hold: the player's name equals the author text, the line was found,
        // and its threadState is negative.
        if (author == settings.PlayerName && hasLine && !hasReplies) {
            removeButton = add(kRemoveX, height - h94 - kButtonsAboveGrip, kRemoveArt, BBRemoveCallback,
                               ButtonMode::Push);
        }
    }
    DrawBody();
}

// The object is looked up by serial because it may have left the world before the window closes.
// The comparison with this keeps a window that was already replaced from clearing the link of its
// successor.
CBBMsgGump::~CBBMsgGump() {
    if (CDynamicObj* item = messageSerial ? CObjectManager::FindObject(messageSerial) : nullptr;
        item && item->pGump2 == this) {
        item->pGump2 = nullptr;
    }
}

// Lower limit of the text area, shared by drawing, hit checks and caret scrolling so that they
// agree. With a grip picture 20 pixels high and a window height of 300 it is 300 - 20 - 50 = 230.
int CBBMsgGump::BodyBottom() const {
    return height - GumpArtHeight(kResizeGripArt) - kBodyBottomAboveGrip;
}

// Paints into frame 1 whatever stays the same while the body scrolls or is edited: scroll,
// dividers, labels and header values. DrawBody then only has to copy it and add the text. A later
// change to author, time or subject shows up only after this has run again.
void CBBMsgGump::DrawBackground() {
    Bitmap16* picture = Frame(1);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    const Rect all{0, 0, picture->width, picture->height};
    const int h94 = GumpArtHeight(kResizeGripArt);
    DrawScrollBackground(kArt, kMiddlePieces, *picture, 0, h94);
    if (compose) {
        DrawArt(kComposeHeadingArt, kComposeHeadingX, kComposeHeadingY, *picture, all);
    }
    DrawArt(kDividerArt, kDividerX, kDividerTop, *picture, all);
    DrawArt(kDividerArt, kDividerX, height - h94 - kDividerAboveGrip, *picture, all);
    // DrawString is given a baseline, so the label font's own ascent is added to each row's top.
    // It differs from the member ascent, which belongs to the value font.
    const int labelAscent = [] {
        int w = 0;
        int h = 0;
        int a = 0;
        FontManager::GetStringInfo(kLabelFont, "Aq", w, h, a);
        return a;
    }();
    const struct {
        const char* label;
        int y;
        const std::string* value;
    } rows[] = {{"Author:", kAuthorLabelY, &author},
                {"Time:", kTimeLabelY, &time},
                {"Subject:", kSubjectLabelY, &subject}};
    for (const auto& row : rows) {
        FontManager::DrawString(kLabelX, row.y + labelAscent, kLabelFont, kLabelHue, row.label,
                                picture->Pixels(), picture->width, all);
        // The rows are told apart by address and not by content, so an author text equal to the
        // subject is still drawn. When composing, the input field covers this place and shows the
        // subject itself.
        if (compose && row.value == &subject) {
            continue;
        }
        const int vx =
            kLabelX +
            FontManager::GetStringWidthN(kLabelFont, static_cast<int>(std::strlen(row.label)), row.label) +
            kLabelGap;
        FontManager::DrawString(vx, row.y + kValueDrop + ascent, kValueFont, kValueHue, row.value->c_str(),
                                picture->Pixels(), picture->width, all);
    }
    // Taking at least kBodyTop as the bottom keeps the rectangle from turning inside out when the
    // grip picture leaves no room for text.
    const Rect body{kBodyLeft, kBodyTop, std::min<int>(kBodyRight, picture->width),
                    std::max(BodyBottom(), kBodyTop)};
    // A missing column picture would give a height of 0 and the loop below would never end, hence
    // the minimum of 1. With a height of 60 the pieces start at 110, 170 and so on, and the clip
    // cuts the last one at the body's bottom.
    const int columnHeight = std::max(GumpArtHeight(kColumnArt), 1);
    for (int cy = kColumnTop; cy < body.bottom; cy += columnHeight) {
        DrawArt(kColumnArt, kBodyLeft, cy, *picture, Rect{0, kColumnTop, picture->width, body.bottom});
    }
}

// Appends one received line without wrapping it; characters past kMaxLineLength are cut. False
// means the line limit is reached and the text was not stored. Nothing is redrawn here, so
// DrawBody has to follow once the lines are in.
bool CBBMsgGump::AddBodyLine(const std::string& line) {
    if (static_cast<int>(lines.size()) >= kMaxReceivedLines) {
        return false;
    }
    lines.push_back(line.substr(0, std::min(line.size(), kMaxLineLength)));
    return true;
}

// Rebuilds frame 0 from the background, which wipes the previous text and caret, then draws the
// lines from firstVisible on. It has to be called after every change to lines, firstVisible, the
// caret or the focus.
void CBBMsgGump::DrawBody() {
    Bitmap16* picture = Frame(0);
    const Bitmap16* background = Frame(1);
    if (!picture || !background) {
        return;
    }
    picture->pixels = background->pixels;
    const Rect clip{kBodyLeft, kBodyTop, std::min<int>(kBodyRight, picture->width),
                    std::max(BodyBottom(), kBodyTop)};
    const int count = static_cast<int>(lines.size());
    int row = 0;
    for (int k = std::max(firstVisible, 0); k < count; ++k, ++row) {
        const int top = kBodyTop + row * lineHeight;
        // Only whole rows are drawn. With a bottom of 230 and rows of 14 pixels, seven fit, since
        // the seventh ends at 218 and an eighth would end at 232.
        if (top + lineHeight > clip.bottom) {
            break;
        }
        FontManager::DrawStringBufEllips(kBodyLeft, top + ascent, kValueFont, kValueHue, lines[k].c_str(),
                                         picture->Pixels(), picture->width, clip);
    }
    const bool focused = CGumpManager::pFocus == this;
    // The caret shows only while the window itself has the focus, not while the subject field has
    // it. A caret line scrolled off the top is skipped here, and one below the body by the check
    // on top.
    if (compose && focused && caretLine >= firstVisible) {
        const int top = kBodyTop + (caretLine - firstVisible) * lineHeight;
        // caretLine may equal the number of lines, for an empty body or a click below the last
        // line; the caret then stands at the left edge.
        const int cx = caretLine < count ? kBodyLeft + FontManager::GetStringWidthN(kValueFont, caretColumn,
                                                                                    lines[caretLine].c_str())
                                         : kBodyLeft;
        if (top + lineHeight <= clip.bottom) {
            FontManager::DrawString(cx, top + ascent + kCaretDrop, kValueFont, kCaretHue, "_",
                                    picture->Pixels(), picture->width, clip);
        }
    }
}

// The live check covers a button that has already been deleted by other means, and the cleared
// pointer makes a second call harmless.
void CBBMsgGump::DropRemoveButton() {
    if (removeButton && IsLiveGump(removeButton)) {
        delete removeButton;
    }
    removeButton = nullptr;
}

// Moves the overflow of a line to the front of the next one, then examines that line in turn,
// until one fits in both width and length. One typed character can therefore shift text through
// many lines, and the caret is carried along if its text moves.
void CBBMsgGump::WrapLine(int index) {
    for (int k = index; k >= 0 && k < static_cast<int>(lines.size()); ++k) {
        std::string& line = lines[static_cast<size_t>(k)];
        if (TextWidth(line) <= kWrapWidth && line.size() <= kMaxLineLength) {
            return;
        }
        const int cut = FontManager::FindBreak(kValueFont, line.c_str(), kWrapWidth);
        // FindBreak's result is used as the index of the last character that stays, so 20 keeps 21
        // characters. A negative result keeps the whole line, subject to the length limit. Keeping
        // at least one character means no line is emptied by the cut.
        size_t keep = cut >= 0 ? static_cast<size_t>(cut) + 1 : line.size();
        keep = std::clamp<size_t>(keep, 1, kMaxLineLength);
        std::string rest = line.substr(keep);
        if (!rest.empty() && rest.front() == ' ') {
            rest.erase(0, 1); // the blank at the break is dropped
        }
        line.resize(keep);
        // A caret exactly at the cut stays at the end of this line; only one beyond it belongs to
        // the text that moves.
        const bool caretMoves = caretLine == k && caretColumn > static_cast<int>(keep);
        if (k + 1 >= static_cast<int>(lines.size())) {
            if (static_cast<int>(lines.size()) >= kMaxComposeLines) {
                return; // no room for another line: the rest is cut
            }
            // Growing the vector may move its strings, so the reference line must not be used from
            // here on. That is why the line was shortened before and the next one is reached by
            // index.
            lines.emplace_back();
        }
        lines[static_cast<size_t>(k + 1)] = rest + lines[static_cast<size_t>(k + 1)];
        if (caretMoves) {
            caretLine = k + 1;
            caretColumn = std::max(caretColumn - static_cast<int>(keep) - 1, 0);
        }
    }
}

// Applies one key to the text being written, then brings the caret column into range, scrolls the
// caret line into view and redraws. The cases may therefore leave a column that is too large.
void CBBMsgGump::HandleKey(int code) {
    if (!compose) {
        return;
    }
    const int count = static_cast<int>(lines.size());
    caretLine = std::clamp(caretLine, 0, count);
    // Reads the present size of lines, not count, which was taken before the edit and is stale
    // after a case adds or removes lines. A line that does not exist has length 0.
    const auto lengthOf = [this](int k) {
        return k < static_cast<int>(lines.size()) ? static_cast<int>(lines[static_cast<size_t>(k)].size())
                                                  : 0;
    };
    switch (code) {
    // Backspace. Inside a line it removes the character before the caret; at column 0 it joins the
    // line to the one above.
    case 8:
        if (caretColumn > 0 && caretLine < count) {
            lines[static_cast<size_t>(caretLine)].erase(static_cast<size_t>(caretColumn - 1), 1);
            --caretColumn;
        } else if (caretColumn == 0 && caretLine > 0 && caretLine < count) {
            // The upper line's length is taken before the text is added, so the caret lands on the
            // seam: joining "ab" and "cd" puts it at column 2. The joined line may be too wide, so
            // it is wrapped again.
            const int join = lengthOf(caretLine - 1);
            lines[static_cast<size_t>(caretLine - 1)] += lines[static_cast<size_t>(caretLine)];
            lines.erase(lines.begin() + caretLine);
            --caretLine;
            caretColumn = join;
            WrapLine(caretLine);
        }
        // A single empty line counts as no text at all, so a body that was fully erased is posted
        // with no lines.
        if (lines.size() == 1 && lines[0].empty()) {
            lines.clear();
        }
        break;
    // Enter splits the line at the caret: "hello" with the caret at 2 becomes "he" and "llo", and
    // the caret goes to the start of "llo". The tail is copied before the line is shortened and
    // the new line inserted, because the insertion may move the strings.
    case 13:
        if (count < kMaxComposeLines) {
            if (caretLine >= count) {
                lines.emplace_back();
            }
            std::string& line = lines[static_cast<size_t>(caretLine)];
            const size_t at = std::min(static_cast<size_t>(caretColumn), line.size());
            std::string tail = line.substr(at);
            line.resize(at);
            lines.insert(lines.begin() + caretLine + 1, tail);
            ++caretLine;
            caretColumn = 0;
        }
        break;
    // The page keys go to the first or last line of the whole text, not one page on. The column is
    // kept and fitted to the new line after the switch.
    case kKeyPageUp:
        caretLine = 0;
        break;
    case kKeyPageDown:
        caretLine = std::max(count - 1, 0);
        break;
    case kKeyEnd:
        caretColumn = lengthOf(caretLine);
        break;
    case kKeyHome:
        caretColumn = 0;
        break;
    case kKeyLeft:
        if (caretColumn > 0) {
            --caretColumn;
        } else if (caretLine > 0) {
            --caretLine;
            caretColumn = lengthOf(caretLine);
        }
        break;
    case kKeyRight:
        if (caretColumn < lengthOf(caretLine)) {
            ++caretColumn;
        } else if (caretLine + 1 < count) {
            ++caretLine;
            caretColumn = 0;
        }
        break;
    case kKeyUp:
        caretLine = std::max(caretLine - 1, 0);
        break;
    case kKeyDown:
        caretLine = std::min(caretLine + 1, std::max(count - 1, 0));
        break;
    default:
        // Characters without a glyph in the value font are ignored, as they could be neither drawn
        // nor measured.
        if (code >= 32 && code < 256 && FontManager::HasGlyph(kValueFont, static_cast<unsigned>(code))) {
            if (caretLine >= count) {
                if (count >= kMaxComposeLines) {
                    break;
                }
                lines.emplace_back();
                caretColumn = 0;
            }
            std::string& line = lines[static_cast<size_t>(caretLine)];
            if (line.size() >= kMaxLineLength * 2) {
                break;
            }
            line.insert(line.begin() + std::min(static_cast<size_t>(caretColumn), line.size()),
                        static_cast<char>(code));
            ++caretColumn;
            WrapLine(caretLine);
            // WrapLine may have moved the caret to the next line or moved the strings in memory,
            // so the line is fetched again by caretLine instead of through the reference above.
            if (lines[static_cast<size_t>(caretLine)].size() > kMaxLineLength) {
                lines[static_cast<size_t>(caretLine)].resize(kMaxLineLength);
            }
        }
        break;
    }
    // Moving from column 30 to a line of 12 characters puts the caret at 12.
    caretColumn = std::clamp(caretColumn, 0, lengthOf(caretLine));
    // The caret line stays in sight.
    const int rows = std::max((BodyBottom() - kBodyTop) / lineHeight, 1);
    if (caretLine < firstVisible) {
        firstVisible = caretLine;
    } else if (caretLine >= firstVisible + rows) {
        firstVisible = caretLine - rows + 1;
    }
    DrawBody();
}

void CBBMsgGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CBBMsgGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

// Any press brings the window forward and prepares a drag. A press inside the body of a message
// being written also takes the focus, which DrawBody requires for the caret, and places the caret.
void CBBMsgGump::HandleLButtonDown(int px, int py) {
    BringToFront(false);
    MouseManager::SetCapture(this);
    grabX = px;
    grabY = py;
    buttonHeld = 1;
    if (compose && px >= kBodyLeft && px < kBodyRight && py >= kBodyTop && py < BodyBottom()) {
        CGumpManager::ClearFocus();
        CGumpManager::SetFocus(this);
        const int count = static_cast<int>(lines.size());
        caretLine = std::min(firstVisible + (py - kBodyTop) / lineHeight, count);
        caretColumn = caretLine < count
                          ? FontManager::GetFitCount(
                                kValueFont, lines[static_cast<size_t>(caretLine)].c_str(), px - kBodyLeft)
                          : 0;
        DrawBody();
    }
}

void CBBMsgGump::HandleLButtonUp(int, int) {
    buttonHeld = 0;
    ReleaseCaptureHandler();
}

void CBBMsgGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CBBMsgGump::HandleMouseDrag(int px, int py) {
    if (buttonHeld) {
        Move(px - grabX, py - grabY, true);
    }
}

void CBBMsgGump::HandleScroll(int position, int range, CGump*) {
    const int count = static_cast<int>(lines.size());
    if (range <= 0 || count < 1) {
        return;
    }
    firstVisible = std::clamp(static_cast<int>(static_cast<int64_t>(position) * count / range), 0, count - 1);
    DrawBody();
}

// A reply needs the message object in the world, held by a board whose window is open, because
// that window creates the compose window. If one of these is absent the click does nothing. The
// prefix is added each time, so replying to "RE: Hello" passes on "RE: RE: Hello".
void BBReplyCallback(CGump* message) {
    CBBMsgGump* window = AsMessage(message);
    CDynamicObj* item =
        window && window->messageSerial ? CObjectManager::FindObject(window->messageSerial) : nullptr;
    if (!item) {
        return;
    }
    CObj* holder = item->pContainer;
    CBBGump* board =
        holder && holder->IsDynamic() ? FindBoardWindow(static_cast<CDynamicObj*>(holder)) : nullptr;
    if (!board) {
        return;
    }
    // Replies hang under the thread's top message.
    const uint32_t replyTo = window->replyTo ? window->replyTo : item->serial;
    board->ComposeMessage(replyTo, "RE: " + window->subject);
}

// Sends the written message and closes the window. The subject comes from the input field while
// that is alive, otherwise from the text the window was opened with.
void BBPostCallback(CGump* message) {
    CBBMsgGump* window = AsMessage(message);
    if (!window) {
        return;
    }
    BulletinPost post;
    post.boardSerial = window->composeBoard;
    post.replyTo = window->replyTo;
    post.subject = window->subjectField && IsLiveGump(window->subjectField) ? window->subjectField->GetText()
                                                                            : window->subject;
    post.lines = window->lines;
    std::vector<uint8_t> packet(kPostLimit);
    BuildBulletinPostPacket(packet, kPostMessage, post);
    // The buffer is far larger than the message; the length recorded in the packet decides how
    // many bytes go out.
    packet.resize(PacketGetLength(packet));
    SendOnClientSock(packet);
    // The post holds its own copies of the texts, and nothing may use window after this point.
    delete window;
}

// Only sends the request; neither the message object nor this window is removed here. The board
// serial is 0 when the message does not lie in a dynamic object.
void BBRemoveCallback(CGump* message) {
    CBBMsgGump* window = AsMessage(message);
    CDynamicObj* item =
        window && window->messageSerial ? CObjectManager::FindObject(window->messageSerial) : nullptr;
    if (!item) {
        return;
    }
    const uint32_t board = item->pContainer && item->pContainer->IsDynamic()
                               ? static_cast<CDynamicObj*>(item->pContainer)->serial
                               : 0;
    std::vector<uint8_t> packet(kRequestLength);
    BuildBulletinRequestPacket(packet, kRemoveMessage, board, item->serial);
    SendOnClientSock(packet);
}

// Moves one line at a time. The thumb is set afterwards from the same firstVisible, so text and
// thumb agree.
void BBMsgScrollUpCallback(CGump* message) {
    if (CBBMsgGump* window = AsMessage(message); window && window->firstVisible > 0) {
        --window->firstVisible;
        window->DrawBody();
        if (window->thumb && IsLiveGump(window->thumb)) {
            window->thumb->SetPosition(window->firstVisible, static_cast<int>(window->lines.size()));
        }
    }
}

// Scrolling stops when the last line is the first one shown, so the text can move up until only
// that line is left. An empty body does not scroll.
void BBMsgScrollDownCallback(CGump* message) {
    if (CBBMsgGump* window = AsMessage(message);
        window && window->firstVisible + 1 < static_cast<int>(window->lines.size())) {
        ++window->firstVisible;
        window->DrawBody();
        if (window->thumb && IsLiveGump(window->thumb)) {
            window->thumb->SetPosition(window->firstVisible, static_cast<int>(window->lines.size()));
        }
    }
}

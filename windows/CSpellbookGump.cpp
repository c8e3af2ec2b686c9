/*
 * Paints the open book into frame 0 and turns clicks, double clicks and drags into page turns,
 * casts and dragged-out spell icons. RedrawPages rereads the owner's contents into the spells
 * list, and the hit tests return positions in that list, where position p has page 9 + p. leftPage
 * names the left page of the open spread and stays odd; drawing and hit testing both work from it,
 * so each change to it is followed by a redraw. A press notes the spell icon under it, and the
 * drag that follows uses this to choose between moving the window and pulling an icon out.
 */
#include "windows/CSpellbookGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/CSpellIconGump.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/Spells.h"
#include "world/CObj.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

// Left edge of each circle's tab, entry k belonging to circle k + 1. Drawing and OnClick both read
// this table, so a moved tab stays clickable where it is seen.
constexpr std::array<int, 8> kTabX = {58, 93, 130, 164, 227, 260, 297, 332};
// The minimise hot spot (both corners included).
constexpr int kMinimizeLeft = 3;
constexpr int kMinimizeTop = 100;
constexpr int kMinimizeRight = 21;
constexpr int kMinimizeBottom = 118;
// Added to the background art's height to get the height of the window and of frame 0, so the
// frame reaches below the art.
constexpr int kExtraHeight = 20;
constexpr int kIndexX = 106;
constexpr int kRightIndexX = 269;
constexpr int kHeadingY = 10;
constexpr int kCircleY = 30;
constexpr int kTitleY = 34;
// Line step in pixels for wrapped titles, incantations and the reagent list, and also the least
// height reserved for a title.
constexpr int kWrapLine = 14;
constexpr int kLeftBookmarkX = 184;
constexpr int kRightBookmarkX = 203;
// A book holds at most one page per spell; a hostile contents list longer than this is not walked.
constexpr size_t kMostContents = 1024;
// A press moves this far (more than 4 pixels across, at least 5 down) before it drags a spell out.
constexpr int kDragOutX = 4;
constexpr int kDragOutY = 5;

void MinimizeBook(CGump* window) {
    if (window) {
        window->Minimize();
    }
}

struct FontMetrics {
    int height = 1;
    int ascent = 0;
};

// Measures a capital and a letter with a descender, so the result covers a full line. The height
// is kept at 1 or more because it serves as the row step and as a divisor when a click is turned
// into a row.
FontMetrics Metrics(int font) {
    int w = 0;
    int h = 0;
    int asc = 0;
    FontManager::GetStringInfo(font, "Aq", w, h, asc);
    return FontMetrics{std::max(h, 1), asc};
}

int WidthOf(int font, const std::string& text) {
    return FontManager::GetStringWidthN(font, static_cast<int>(text.size()), text.c_str());
}

int IconWidth(int index) {
    return GumpArtWidth(static_cast<uint32_t>(CSpellbookGump::kFirstIconArt + index));
}

int IconHeight(int index) {
    return GumpArtHeight(static_cast<uint32_t>(CSpellbookGump::kFirstIconArt + index));
}

// Headings are set in font 6; one too wide for its room (the circle names in a wide font 6) is
// set in the smaller list font instead of being cut off.
int HeadingFont(const std::string& text, int room) {
    return WidthOf(CSpellbookGump::kHeadingFont, text) < room ? CSpellbookGump::kHeadingFont
                                                              : CSpellbookGump::kCastFont;
}

// The heading font is drawn with hue 0, while a heading that fell back to the list font takes the
// ink hue of the list text. Pass the font that HeadingFont returned.
int HeadingHue(int font) {
    return font == CSpellbookGump::kHeadingFont ? 0 : CSpellbookGump::kInkHue;
}

// The order matters: liveness is tested before the object's own method is called, so an owner that
// has already gone is not asked whether it is a container. Callers rely on a true result before
// casting to CContainerObj.
bool LiveBook(const CObj* o) {
    return o && CValidatedObject::IsLive(o) && o->IsContainer();
}

// The right and bottom edges are exclusive: x0 = 62 with w = 44 covers 62 to 105. A width or
// height of 0 contains no point, so art without a size cannot be hit.
bool Inside(int px, int py, int x0, int y0, int w, int h) {
    return px >= x0 && py >= y0 && px < x0 + w && py < y0 + h;
}

} // namespace

CSpellbookGump::CSpellbookGump(int px, int py, CContainerObj* book) {
    gumpName = "spellbook gump";
    pOwner = book;
    baseArt = kBackgroundArt;
    gumpArt = kBackgroundArt;
    int w = 0;
    int h = 0;
    GetGumpArtSize(kBackgroundArt, &w, &h);
    width = std::max(w, 1);
    height = std::max(h + kExtraHeight, 1);
    pitch = width;
    // Frame 0 is the open book, repainted on each redraw; frame 1 is the minimised picture, drawn
    // once here and only when its art has a size.
    pFrames.resize(2);
    numFrames = 2;
    CreateFrame(0, width, height);
    GetGumpArtSize(kMinimizedArt, &miniWidth, &miniHeight);
    if (miniWidth > 0 && miniHeight > 0) {
        Bitmap16* mini = CreateFrame(1, miniWidth, miniHeight);
        DrawGumpArt(SpanCopyOpaque, kMinimizedArt, 0, 0, mini->Pixels(), miniWidth, miniHeight);
    }
    // Measured in the same font RedrawPages uses for the index list, so ListedSpellAt divides by
    // the row height that was drawn. Changing the font of one needs the same change in the other.
    const FontMetrics text = Metrics(kCastFont);
    lineHeight = text.height;
    ascent = text.ascent;
    // Only px is compared with -1; py is then ignored and both coordinates are replaced. The size
    // must be known by this point, since half of it is subtracted.
    if (px == -1) {
        px = GraphicManager::getGameplayWindowCenterX() - width / 2;
        py = GraphicManager::getGameplayWindowCenterY() - height / 2;
    }
    x = restoreX = miniX = px;
    y = restoreY = miniY = py;
    spells = HeldSpells();
    spellCount = static_cast<int>(spells.size());
    pageCount = kIndexPages + spellCount;
    leftPage = 1;
    // The opening spread is settled before the first redraw. If the last spell cast belongs to
    // circle 6, IndexSpreadOf gives 5, whose right page lists that circle. A negative
    // LastCastSpell, or a spell this book lacks, leaves spread 1.
    if (LastCastSpell >= 0 && std::find(spells.begin(), spells.end(), LastCastSpell) != spells.end()) {
        leftPage = IndexSpreadOf(LastCastSpell / kSpellsPerCircle + 1);
    }
    auto* hotSpot = new CButtonGump(kMinimizeLeft, kMinimizeTop, kMinimizeRight, kMinimizeBottom, this,
                                    static_cast<int>(ButtonMode::Push), 0, MinimizeBook, 0);
    CGumpManager::AddGump(hotSpot, this);
    // Links the book back to its window; the destructor undoes this link.
    if (book) {
        book->pContainerGump = this;
    }
    RedrawPages();
    PlaySound();
}

CGump* CSpellbookGump::Open(CObj* book) {
    if (!LiveBook(book)) {
        return nullptr;
    }
    auto* window = new CSpellbookGump(-1, -1, static_cast<CContainerObj*>(book));
    CGumpManager::AddGump(window, nullptr);
    return window;
}

void CSpellbookGump::Redraw(CGump* window) {
    // Liveness comes before the type query, and the type query before the cast. The open spread is
    // kept, so a contents update does not throw the reader back to the index.
    if (window && IsLiveGump(window) && window->IsSpellbookGump()) {
        static_cast<CSpellbookGump*>(window)->RedrawPages();
    }
}

CSpellbookGump::~CSpellbookGump() {
    if (LiveBook(pOwner)) {
        auto* book = static_cast<CContainerObj*>(pOwner);
        // The link is cleared only if it still points here; otherwise closing this window would
        // cut the book off from another one registered since.
        if (book->pContainerGump == this) {
            book->pContainerGump = nullptr;
        }
    }
    PlaySound();
    // The book window's own teardown has nothing to send or sound for a spellbook.
    pOwner = nullptr;
}

void CSpellbookGump::PlaySound() {
    BookWindowHooks& hooks = GetBookWindowHooks();
    if (hooks.playSound) {
        hooks.playSound(kPageSound);
    }
}

uint32_t CSpellbookGump::Serial() const {
    // Only dynamic objects carry a serial, so the cast depends on this test; a missing or
    // non-dynamic owner gives 0.
    return pOwner && pOwner->IsDynamic() ? static_cast<const CDynamicObj*>(pOwner)->serial : 0;
}

std::vector<int> CSpellbookGump::HeldSpells() const {
    std::vector<int> out;
    if (!LiveBook(pOwner)) {
        return out;
    }
    const auto* book = static_cast<const CContainerObj*>(pOwner);
    size_t walked = 0;
    // The limit counts items walked, not spells accepted, so a list linked into a loop ends as
    // well. Amounts are 1-based and indexes 0-based: amount 1 becomes index 0, and amount 0
    // becomes -1 and is dropped. Duplicates are kept, each getting its own entry and page.
    for (const CObj* o = book->pContents; o && walked < kMostContents; o = o->worldNext, ++walked) {
        const int index = static_cast<int>(o->amount) - 1;
        if (index >= 0 && index < kSpellCount) {
            out.push_back(index);
        }
    }
    return out;
}

void CSpellbookGump::Draw(const Rect& clip) {
    if (visible) {
        DrawCurrentFrame(this, clip);
    }
}

bool CSpellbookGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py);
}

void CSpellbookGump::RedrawPages() {
    spells = HeldSpells();
    spellCount = static_cast<int>(spells.size());
    pageCount = kIndexPages + spellCount;
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    // Wipes the previous spread first, since its pixels could otherwise remain wherever the new
    // art does not paint.
    picture->Fill(0);
    uint16_t* px = picture->Pixels();
    const int pw = picture->width;
    const int ph = picture->height;
    const Rect all{0, 0, pw, ph};
    const auto art = [&](int id, int ax, int ay, const Rect& clip) {
        DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(id), clip, ax, ay, px, pw, ph);
    };
    // 1. The book, the corners that turn and the circle tabs.
    art(kBackgroundArt, 0, 0, all);
    if (leftPage > 1) {
        art(kPrevCornerArt, kPrevCornerX, kCornerY, all);
    }
    // leftPage + 1 is the right-hand page, so the corner shows only if a page lies beyond it. With
    // 3 spells there are 11 pages: at 9, 10 < 11 shows it; at 11 it is gone. NextPage and the
    // click handlers use the same condition.
    if (leftPage + 1 < pageCount) {
        art(kNextCornerArt, kNextCornerX, kCornerY, all);
    }
    for (size_t k = 0; k < kTabX.size(); ++k) {
        art(kFirstTabArt + static_cast<int>(k), kTabX[k], kTabY, all);
    }
    const FontMetrics heading = Metrics(kHeadingFont);
    const FontMetrics list = Metrics(kCastFont);
    const Rect leftArea{kLeftX, kPageTop, kLeftRight, kPageBottom};
    const Rect rightArea{kRightX, kPageTop, kRightRight, kPageBottom};
    const auto bookmark = [&](bool onLeft, int tailY) {
        if (onLeft) {
            art(kBookmarkLeftTop, kLeftBookmarkX, 2, all);
            art(kBookmarkLeftTail, kLeftBookmarkX, tailY, all);
        } else {
            art(kBookmarkRightTop, kRightBookmarkX, 3, all);
            art(kBookmarkRightTail, kRightBookmarkX, tailY, all);
        }
    };

    // 2. An index spread: each page lists the held spells of its circle.
    if (leftPage <= kIndexPages) {
        const auto indexPage = [&](int circle, int pageX, int indexX, const Rect& area) {
            FontManager::DrawString(indexX, heading.ascent + kHeadingY, kHeadingFont, 0, "INDEX", px, pw,
                                    area);
            const std::string name = CircleName(circle);
            const int nameFont = HeadingFont(name, area.right - pageX - 4);
            FontManager::DrawString(pageX, Metrics(nameFont).ascent + kCircleY, nameFont,
                                    HeadingHue(nameFont), name.c_str(), px, pw, area);
            int row = 0;
            // Rows are numbered by counting matches in contents order. ListedSpellAt repeats this
            // count to find the spell under a click, so any sorting or filtering has to be added
            // to both.
            for (int index : spells) {
                if (index / kSpellsPerCircle + 1 != circle) {
                    continue;
                }
                const int top = kListTop + row * list.height;
                FontManager::DrawStringBufEllips(pageX, top + list.ascent, kCastFont, kInkHue,
                                                 SpellTitle(index).c_str(), px, pw, area);
                if (index == LastCastSpell) {
                    bookmark(pageX == kLeftX, top + 6);
                }
                ++row;
            }
        };
        indexPage(leftPage, kLeftX, kIndexX, leftArea);
        indexPage(leftPage + 1, kRightX, kRightIndexX, rightArea);
        return;
    }

    // 3. A spell spread: one held spell per page.
    const auto spellPage = [&](int position, bool onLeft) {
        // A position outside the list leaves the page blank, as happens on the right when an odd
        // number of spells puts the last one on the left.
        if (position < 0 || position >= spellCount) {
            return;
        }
        const int index = spells[static_cast<size_t>(position)];
        const int pageX = onLeft ? kLeftX : kRightX;
        const Rect& area = onLeft ? leftArea : rightArea;
        const int iconW = IconWidth(index);
        const int iconH = IconHeight(index);
        const std::string circle = CircleName(index / kSpellsPerCircle + 1);
        // The previous-page corner starts at x 50, so this is its right edge, and a circle name on
        // the left page may not begin before it.
        const int leftmost = GumpArtWidth(kPrevCornerArt) + 50;
        const int circleFont = HeadingFont(circle, onLeft ? kLeftRight - leftmost : kNextCornerX - kRightX);
        const int cw = WidthOf(circleFont, circle);
        int circleX = 0;
        if (onLeft) {
            circleX = std::max((120 - cw) / 2 + kLeftX, leftmost);
        } else {
            // Centres the name in the 123-pixel page, then keeps it clear of the next-page corner
            // and inside the page's left edge. For a width of 80 the centre gives 246, but the
            // corner limits it to 321 - 80 = 241.
            circleX = std::max(std::min((123 - cw) / 2 + kRightX, kNextCornerX - cw), kRightX);
        }
        FontManager::DrawString(circleX, Metrics(circleFont).ascent + kHeadingY, circleFont,
                                HeadingHue(circleFont), circle.c_str(), px, pw, area);
        const int titleX = pageX + 2 + iconW + 4;
        // Makes the text end at the page edge whatever the icon's width: on the left, 62 + 2 +
        // iconW + 4 plus 118 - iconW - 4 is 182, which is kLeftRight. A very wide icon could bring
        // this to zero or below, hence the minimum of 1 where it is used.
        const int wrap = (onLeft ? 118 : 121) - iconW - 4;
        const int titleHeight =
            FontManager::DrawstringBuf(titleX, kTitleY, kHeadingFont, 0, SpellTitle(index).c_str(),
                                       std::max(wrap, 1), px, pw, area, 0, kWrapLine, false);
        // Starts below however many lines the title wrapped to, and at least one line down.
        FontManager::DrawstringBuf(titleX, kTitleY + std::max(titleHeight, kWrapLine), kWordsFont, kInkHue,
                                   SpellIncantation(index).c_str(), std::max(wrap, 1), px, pw, area, 0,
                                   kWrapLine, false);
        art(kFirstIconArt + index, pageX, kIconY, area);
        // The minimum of 1 keeps the loop below advancing; a width of 0 would never reach the
        // page's right edge.
        const int tileW = std::max(GumpArtWidth(kDividerArt), 1);
        const int pageRight = onLeft ? kLeftRight : kRightRight;
        for (int tx = pageX; tx < pageRight; tx += tileW) {
            art(kDividerArt, tx, iconH + 48, area);
        }
        FontManager::DrawString(pageX, heading.ascent + iconH + 52, kHeadingFont, 0, "Reagents:", px, pw,
                                area);
        int line = 0;
        for (const std::string& reagent : SpellReagents(index)) {
            FontManager::DrawString(pageX, iconH + 68 + line * kWrapLine + list.ascent, kCastFont, kInkHue,
                                    reagent.c_str(), px, pw, area);
            ++line;
        }
        if (index == LastCastSpell) {
            bookmark(onLeft, kIconY);
        }
    };
    spellPage(leftPage - 9, true);
    spellPage(leftPage - 8, false);
}

void CSpellbookGump::TurnTo(int spread) {
    // The last spread starts on an odd page: 12 pages give 11, and 11 pages also give 11. Clamping
    // comes before the rounding to odd, and as the limit is itself odd, rounding cannot pass it.
    const int last = pageCount % 2 == 0 ? pageCount - 1 : pageCount;
    spread = std::clamp(spread, 1, std::max(last, 1));
    leftPage = spread % 2 == 0 ? spread - 1 : spread;
    RedrawPages();
}

void CSpellbookGump::NextPage() {
    // Does nothing on the last spread, so neither the redraw nor the sound happens. Steps of 2
    // keep leftPage odd.
    if (leftPage + 1 >= pageCount) {
        return;
    }
    leftPage += 2;
    RedrawPages();
    PlaySound();
}

void CSpellbookGump::PrevPage() {
    if (leftPage < 2) {
        return;
    }
    leftPage -= 2;
    RedrawPages();
    PlaySound();
}

int CSpellbookGump::ListedSpellAt(int px, int py) const {
    if (leftPage > kIndexPages || py < kPageTop || py > kPageBottom) {
        return -1;
    }
    int circle = 0;
    if (px >= kLeftX && px <= kLeftRight) {
        circle = leftPage;
    } else if (px >= kRightX && px <= kRightRight) {
        circle = leftPage + 1;
    } else {
        return -1;
    }
    if (py < kListRowTop) {
        return -1;
    }
    // Undoes the row layout of the index page: with a line height of 12, y = 75 gives (75 - 48) /
    // 12 = 2, the third spell of that circle. A row below the last listed spell falls through to
    // -1.
    const int row = (py - kListRowTop) / std::max(lineHeight, 1);
    int seen = 0;
    for (size_t k = 0; k < spells.size(); ++k) {
        if (spells[k] / kSpellsPerCircle + 1 != circle) {
            continue;
        }
        if (seen == row) {
            return static_cast<int>(k);
        }
        ++seen;
    }
    return -1;
}

int CSpellbookGump::IconSpellAt(int px, int py) const {
    if (leftPage <= kIndexPages) {
        return -1;
    }
    // These are the two positions drawn on this spread, left page first, so the icon areas match
    // those painted by RedrawPages. The result is a position in the list, not a spell index.
    for (const int position : {leftPage - 9, leftPage - 8}) {
        if (position < 0 || position >= spellCount) {
            continue;
        }
        const int index = spells[static_cast<size_t>(position)];
        const int pageX = position == leftPage - 9 ? kLeftX : kRightX;
        if (Inside(px, py, pageX, kIconY, IconWidth(index), IconHeight(index))) {
            return position;
        }
    }
    return -1;
}

void CSpellbookGump::OnClick(int px, int py) {
    const int tabH = GumpArtHeight(kFirstTabArt);
    // Tabs are tried first, then the corners, then the index list; the first match ends the click.
    // Jumping by tab or by listed spell redraws without the page sound, unlike the corners.
    if (py >= kTabY && py < kTabY + tabH) {
        for (size_t k = 0; k < kTabX.size(); ++k) {
            const int tabW = GumpArtWidth(static_cast<uint32_t>(kFirstTabArt + static_cast<int>(k)));
            if (px >= kTabX[k] && px < kTabX[k] + tabW) {
                leftPage = IndexSpreadOf(static_cast<int>(k) + 1);
                RedrawPages();
                return;
            }
        }
    }
    int cw = 0;
    int ch = 0;
    GetGumpArtSize(kPrevCornerArt, &cw, &ch);
    if (leftPage > 1 && Inside(px, py, kPrevCornerX, kCornerY, cw, ch)) {
        PrevPage();
        return;
    }
    GetGumpArtSize(kNextCornerArt, &cw, &ch);
    if (leftPage + 1 < pageCount && Inside(px, py, kNextCornerX, kCornerY, cw, ch)) {
        NextPage();
        return;
    }
    const int position = ListedSpellAt(px, py);
    if (position >= 0) {
        // Position 3 has page 12, which is the right page of spread 11, so even values step back
        // by one.
        const int spread = 9 + position;
        leftPage = spread % 2 == 0 ? spread - 1 : spread;
        RedrawPages();
    }
}

void CSpellbookGump::CastAt(int position) {
    // Takes the -1 of a failed hit test, which lets OnDoubleClick pass results straight in.
    if (position < 0 || position >= spellCount) {
        return;
    }
    CastSpellFromBook(spells[static_cast<size_t>(position)], Serial());
    Minimize();
    // Drawn after the cast so that the bookmark follows LastCastSpell if the cast changed it.
    RedrawPages();
}

void CSpellbookGump::OnDoubleClick(int px, int py) {
    // Has to come first: page coordinates mean nothing on the minimised picture, so a double click
    // there only restores the window.
    if (minimized) {
        Restore();
        return;
    }
    int cw = 0;
    int ch = 0;
    GetGumpArtSize(kPrevCornerArt, &cw, &ch);
    if (leftPage > 1 && Inside(px, py, kPrevCornerX, kCornerY, cw, ch)) {
        leftPage = 1;
        RedrawPages();
        PlaySound();
        return;
    }
    GetGumpArtSize(kNextCornerArt, &cw, &ch);
    if (leftPage + 1 < pageCount && Inside(px, py, kNextCornerX, kCornerY, cw, ch)) {
        // Jumps straight to the last spread, using the same rounding to an odd page as TurnTo.
        leftPage = pageCount % 2 == 0 ? pageCount - 1 : pageCount;
        RedrawPages();
        PlaySound();
        return;
    }
    if (leftPage > kIndexPages) {
        CastAt(IconSpellAt(px, py));
    } else {
        CastAt(ListedSpellAt(px, py));
    }
}

void CSpellbookGump::HandleLButtonDown(int px, int py) {
    BeginPress(px, py);
    // Stays -1 on index spreads too, as IconSpellAt finds nothing there, so dragging from a listed
    // name moves the window.
    pressedSpell = minimized ? -1 : IconSpellAt(px, py);
}

void CSpellbookGump::HandleLButtonUp(int px, int py) {
    pressedSpell = -1;
    CBookGump::HandleLButtonUp(px, py);
}

void CSpellbookGump::HandleMouseDrag(int px, int py) {
    if (!buttonDown) {
        return;
    }
    // A press that began on an icon never moves the book, even before the drag distance is
    // reached. A shift of 4 pixels each way does nothing; a fifth in either direction pulls the
    // spell out.
    if (pressedSpell >= 0) {
        if (std::abs(px - grabX) > kDragOutX || std::abs(py - grabY) >= kDragOutY) {
            DragSpellOut(pressedSpell);
        }
        return;
    }
    Move(px - grabX, py - grabY, true);
}

void CSpellbookGump::DragSpellOut(int position) {
    // The press is ended here before anything else, so further mouse movement is ignored by
    // HandleMouseDrag until a new press.
    pressedSpell = -1;
    buttonDown = 0;
    clickState = 0;
    if (position < 0 || position >= spellCount) {
        return;
    }
    const int index = spells[static_cast<size_t>(position)];
    // The spell's icon already on screen is raised instead of a second one being made; either way
    // the icon takes over the press and follows the mouse.
    CSpellIconGump* icon = CSpellIconGump::Find(index);
    if (!icon) {
        int mx = 0;
        int my = 0;
        MouseManager::GetMousePos(mx, my);
        icon = new CSpellIconGump(mx - 20, my - 20, index);
        CGumpManager::AddGump(icon, nullptr);
    }
    // The book gives up the mouse before the icon takes the press over, so the two do not both
    // hold it.
    MouseManager::ReleaseCaptureOf(this);
    icon->TakePress();
}

/*
 * Shows a book as a window of two facing pages, turns its spreads by clicks on the top corners,
 * and runs a small text editor on books that may be changed. leftPage names the spread, and
 * ShowSpread derives the page pointers, the visible fields and the caret from it, so it must be
 * set first. A writable book holds its whole text, while a read-only one holds the two facing
 * pages and asks the server for them at each turn. Edits mark pages or the header as modified, and
 * SaveChanges sends what is marked before a turn and when the window goes away.
 */
#include "windows/CBookGump.h"

#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/MouseManager.h"
#include "net/BookBuilders.h"
#include "net/LoginBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

BookWindowHooks bookHooks;

constexpr int kCoverHue = 902;
constexpr int kCaretHue = 8;
constexpr int kPageNumberFont = 9;
constexpr int kLeftNumberX = 116;
constexpr int kRightNumberX = 302;
constexpr int kPageNumberY = 202;
constexpr int kTitleLabelX = 78;
constexpr int kByLabelX = 88;
constexpr int kTitleLabelY = 32;
constexpr int kByLabelY = 132;
constexpr int kTextAreaHeight = 178;
// The cover spread's fields.
constexpr int kFieldX = 38;
constexpr int kTitleFieldY = 62;
constexpr int kAuthorFieldY = 156;
constexpr int kFieldWidth = 157;
constexpr int kTitleMaximum = 59;
constexpr int kAuthorMaximum = 29;
constexpr int kCaretDrop = 4;
constexpr int kCaretEmptyLineDrop = 36;
// A page packet: the header, then per line its text and NUL.
constexpr size_t kPagesHeader = 13;
// The navigation codes lie above 255, so they cannot be mistaken for the characters that HandleKey
// accepts for typing.
constexpr int kKeyPageUp = 0xE021;
constexpr int kKeyPageDown = 0xE022;
constexpr int kKeyEnd = 0xE023;
constexpr int kKeyHome = 0xE024;
constexpr int kKeyLeft = 0xE025;
constexpr int kKeyUp = 0xE026;
constexpr int kKeyRight = 0xE027;
constexpr int kKeyDown = 0xE028;
constexpr int kKeyDelete = 0xE02E;
// A writable book keeps every page: a server's page count beyond this is cut.
constexpr int kMostPages = 1000;

// A hook, when set, takes the place of the platform's own setting.
uint32_t DoubleClickTime() {
    SharedHandlerHooks& shared = GetSharedHandlerHooks();
    return shared.doubleClickTime ? shared.doubleClickTime() : platform::DoubleClickTime();
}

// Text longer than kMaxLineLength is cut without notice, so callers that must not lose the rest,
// such as WrapForward, keep it in a string of their own. The line index is not checked here.
void SetLine(BookPage& page, int line, const std::string& text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(BookPage::kMaxLineLength));
    std::memcpy(page.lines[line], text.data(), n);
    page.lines[line][n] = 0;
}

// The read is bounded by the field's size, so a line that lacks its NUL still ends inside the
// field.
std::string LineOf(const BookPage& page, int line) {
    return std::string(page.lines[line], strnlen(page.lines[line], BookPage::kLineBytes));
}

// A page holding one empty line counts none.
void SettleCount(BookPage& page) {
    if (page.lineCount == 1 && page.lines[0][0] == 0) {
        page.lineCount = 0;
    }
}

// The result is always terminated, and a null source gives an empty string. size must be at least
// 1, because size - 1 would wrap around at zero.
void CopyText(char* to, size_t size, const char* from) {
    const size_t n = from ? strnlen(from, size - 1) : 0;
    if (n) {
        std::memcpy(to, from, n);
    }
    to[n] = 0;
}

} // namespace

// Returns the live hooks by reference, so an assignment through it takes effect at the next use.
// An unset hook is allowed: the callers test it first.
BookWindowHooks& GetBookWindowHooks() {
    return bookHooks;
}

void ResetBookWindowHooks() {
    bookHooks = BookWindowHooks{};
}

CBookGump::CBookGump() {
    gumpName = "book gump";
}

// Builds the cover spread: the title and author fields on the left and page 1 on the right. The
// font has to be measured before the fields are made, because their heights are computed from
// lineHeight.
CBookGump::CBookGump(int px, int py, int art, CDynamicObj* book, const char* titleText,
                     const char* authorText, int count, bool writableBook, bool editableBook)
    : CGump(px, py, nullptr, book, 1, 0, 0), writable(writableBook ? 1 : 0), editable(editableBook ? 1 : 0),
      pageCount(std::clamp(count, 0, kMostPages)), baseArt(art) {
    gumpName = "book gump";
    if (count > kMostPages) {
        KVReport::warning("CBookGump::CBookGump: a book of %d pages is cut to %d.\n", count, kMostPages);
    }
    gumpArt = art;
    GetGumpArtSize(static_cast<uint32_t>(art), &width, &height);
    // Art without a size still gets a frame of at least 1 by 1 pixel.
    CreateFrame(0, std::max(width, 1), std::max(height, 1));
    CopyText(title, sizeof title, titleText);
    CopyText(author, sizeof author, authorText);
    int w = 0;
    int h = 0;
    int asc = 0;
    // The sample text has a capital and a letter with a descender, so the height covers both. The
    // lower bound of 1 on lineHeight keeps the later divisions by it defined.
    FontManager::GetStringInfo(kTextFont, "Aq", w, h, asc);
    lineHeight = std::max(h, 1);
    ascent = asc;
    // Whole lines only: a line height of 20 gives 178 / 20 = 8 lines, then limited to what a
    // BookPage can hold.
    linesPerPage = std::clamp(kTextAreaHeight / lineHeight, 1, BookPage::kLines);
    // A writable book has page n at index n - 1; a read-only one has slot 0 for the left page and
    // slot 1 for the right. left and right point into this storage, so a change that resizes it
    // later must set them again.
    pages.resize(writable ? static_cast<size_t>(pageCount) : 2);
    left = nullptr;
    // Page 1 stands on the right of the cover, which is slot 1 in a read-only book.
    right = pageCount > 0 ? (writable ? &pages[0] : &pages[1]) : nullptr;

    const bool locked = !Editable();
    titleField = new CInputControlGump(kFieldX, kTitleFieldY, this, kFieldWidth, 2 * lineHeight + 8,
                                       CInputControlGump::kKindText, kTitleMaximum, kTextFont, kTextHue,
                                       !locked, false, false);
    titleField->wrap = 1;
    titleField->locked = locked ? 1 : 0;
    titleField->SetText(title);
    titleField->Redraw();
    CGumpManager::AddGump(titleField, this);
    authorField = new CInputControlGump(kFieldX, kAuthorFieldY, this, kFieldWidth, lineHeight + 4,
                                        CInputControlGump::kKindText, kAuthorMaximum, kTextFont, kTextHue,
                                        !locked, false, false);
    authorField->locked = locked ? 1 : 0;
    authorField->SetText(author);
    authorField->Redraw();
    CGumpManager::AddGump(authorField, this);
    // The object points back to its window; the destructor undoes this link.
    if (book) {
        book->pGump = this;
    }
    RedrawPages();
    // The cover spread shows no other page than page 1, so one request is enough. ShowSpread asks
    // for the later ones.
    if (!writable && pageCount > 0) {
        RequestPage(1);
    }
    PlayPageSound();
}

CBookGump::~CBookGump() {
    // A window made by the default constructor has neither pages nor fields, so it closes without
    // packets or sound. SaveChanges reads the two fields and must run while they still exist.
    if (!pages.empty() || titleField) {
        SaveChanges();
        PlayPageSound();
    }
    // The link is cleared only while it still names this window, so that another window registered
    // on the object in the meantime keeps its own.
    if (pOwner && pOwner->IsDynamic() && static_cast<CDynamicObj*>(pOwner)->pGump == this) {
        static_cast<CDynamicObj*>(pOwner)->pGump = nullptr;
    }
}

void CBookGump::PlayPageSound() {
    if (bookHooks.playSound) {
        bookHooks.playSound(kPageSound);
    }
}

// The send gets a copy, so the caller's packet stays as it was whatever happens to the argument.
void CBookGump::Send(const std::vector<uint8_t>& packet) {
    std::vector<uint8_t> copy = packet;
    SendOnClientSock(copy);
}

uint32_t CBookGump::BookSerial() const {
    return pOwner && pOwner->IsDynamic() ? static_cast<const CDynamicObj*>(pOwner)->serial : 0;
}

// Numbers outside 1 to pageCount are ignored without a word. pageCount is at most kMostPages, so
// the number fits the 16 bits of the packet.
void CBookGump::RequestPage(int number) {
    if (!pOwner || number < 1 || number > pageCount) {
        return;
    }
    std::vector<uint8_t> packet(13);
    BuildBookPageRequestPacket(packet, BookSerial(), static_cast<uint16_t>(number));
    Send(packet);
}

// Returns null for a page the window does not hold. In a read-only book with leftPage at 4, page 5
// gives slot 1, while page 3 (slot -1) and page 6 (slot 2) give null.
BookPage* CBookGump::PageNumbered(int number) {
    if (number < 1 || number > pageCount) {
        return nullptr;
    }
    if (writable) {
        return &pages[static_cast<size_t>(number - 1)];
    }
    const int slot = number - leftPage;
    return slot >= 0 && slot < 2 && static_cast<size_t>(slot) < pages.size() ? &pages[slot] : nullptr;
}

// Takes a page's text from outside. In a read-only book an answer for a spread already left finds
// no slot and returns false. Nothing is redrawn here; PageShown tells whether the number belongs
// to the current spread.
bool CBookGump::StorePage(int number, const std::vector<std::string>& pageLines) {
    BookPage* page = PageNumbered(number);
    if (!page) {
        return false;
    }
    if (pageLines.size() > static_cast<size_t>(BookPage::kLines)) {
        KVReport::warning("CBookGump::StorePage: page %d has %zu lines, the page holds %d.\n", number,
                          pageLines.size(), BookPage::kLines);
    }
    const int count = static_cast<int>(std::min(pageLines.size(), static_cast<size_t>(BookPage::kLines)));
    // All lines are written, the ones past the given text as empty, so nothing of an earlier text
    // remains below a shorter one.
    for (int k = 0; k < BookPage::kLines; ++k) {
        SetLine(*page, k, k < count ? pageLines[k] : std::string());
    }
    page->lineCount = static_cast<uint16_t>(count);
    page->modified = 0;
    return true;
}

bool CBookGump::PageShown(int number) const {
    return number == leftPage || number == leftPage + 1;
}

void CBookGump::SetHeader(const char* newTitle, const char* newAuthor) {
    CopyText(title, sizeof title, newTitle);
    CopyText(author, sizeof author, newAuthor);
    if (titleField) {
        titleField->SetText(title);
        titleField->Redraw();
    }
    if (authorField) {
        authorField->SetText(author);
        authorField->Redraw();
    }
    // Cleared after the fields are filled, so that a header set from outside does not count as the
    // player's edit, even if filling them reports a change.
    headerModified = 0;
    RedrawPages();
}

// Sends the header if it was edited, then one packet for each modified page. Each mark is cleared
// after its packet, so a second call without new edits sends nothing and calling this before every
// turn costs little.
void CBookGump::SaveChanges() {
    if (!writable || !pOwner) {
        return;
    }
    if (headerModified) {
        // The player types into the fields, not into title and author, so the texts are fetched
        // before the packet is built.
        if (titleField) {
            CopyText(title, sizeof title, titleField->GetText());
        }
        if (authorField) {
            CopyText(author, sizeof author, authorField->GetText());
        }
        std::vector<uint8_t> packet(kBookHeaderLength);
        BuildBookHeaderPacket(packet, BookSerial(), title, author);
        Send(packet);
        headerModified = 0;
    }
    for (int number = 1; number <= pageCount; ++number) {
        // Read first: a page never written was not changed, and is not made by looking.
        if (!std::as_const(pages)[static_cast<size_t>(number - 1)].modified) {
            continue;
        }
        BookPage& page = pages[static_cast<size_t>(number - 1)];
        BookPages sent;
        sent.serial = BookSerial();
        // The page must sit at its own index, so the entries before it are left empty: for page 3
        // there are three entries and only the last has lines.
        sent.pages.resize(static_cast<size_t>(number));
        for (int k = 0; k < std::min<int>(page.lineCount, BookPage::kLines); ++k) {
            sent.pages.back().push_back(LineOf(page, k));
        }
        size_t size = kPagesHeader;
        // Each line costs its length plus one byte for the NUL. A page with the lines "ab" and ""
        // needs 13 + 3 + 1 = 17 bytes.
        for (const std::string& line : sent.pages.back()) {
            size += line.size() + 1;
        }
        std::vector<uint8_t> packet(size);
        BuildBookPagesPacket(packet, &sent, static_cast<uint16_t>(number));
        Send(packet);
        page.modified = 0;
    }
}

int CBookGump::TextWidth(const std::string& text) const {
    return FontManager::GetStringWidthN(kTextFont, static_cast<int>(text.size()), text.c_str());
}

// Composes the whole window picture into frame 0 from the current state. Any change of the text,
// the caret or the spread stays invisible until this runs.
void CBookGump::RedrawPages() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    // 1. The book and the corners that can be turned: kept while the spread shows the same
    // corners, so that a key only draws the texts again.
    const bool leftCorner = leftPage > 0;
    // A right corner means that a further spread exists. With 3 pages the cover has one (1 < 3),
    // but the spread of pages 2 and 3 has none (3 < 3 fails).
    const bool rightCorner = leftPage + 1 < pageCount;
    // The key packs the art number and the two corner bits. Anything else that is ever drawn into
    // the background must become part of it, or a stale picture would be reused.
    const uint32_t corners =
        (static_cast<uint32_t>(baseArt) << 2) | (leftCorner ? 1u : 0u) | (rightCorner ? 2u : 0u);
    background.CopyTo(*picture, corners, [&](Bitmap16& book) {
        uint16_t* bookPixels = book.Pixels();
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(baseArt), 0, 0, bookPixels, book.width,
                    book.height);
        if (leftCorner) {
            DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(baseArt + 1), 0, 0, bookPixels, book.width,
                        book.height);
        }
        if (rightCorner) {
            // The corner art is placed against the right edge, so its own width is taken off the
            // window's.
            const int cw = GumpArtWidth(static_cast<uint32_t>(baseArt + 2));
            DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(baseArt + 2), width - cw, 0, bookPixels,
                        book.width, book.height);
        }
    });
    uint16_t* px = picture->Pixels();
    const int pw = picture->width;
    const int ph = picture->height;
    const Rect all{0, 0, pw, ph};
    // 2. The cover spread's labels.
    if (leftPage == 0 && !left) {
        FontManager::DrawString(kTitleLabelX, ascent + kTitleLabelY, kTextFont, kCoverHue, "TITLE", px, pw,
                                all);
        FontManager::DrawString(kByLabelX, ascent + kByLabelY, kTextFont, kCoverHue, "by", px, pw, all);
    }
    // 3. The lines of both pages.
    const auto drawPage = [&](const BookPage* page, int pageX) {
        if (!page) {
            return;
        }
        const Rect area{pageX, kPageTop, pageX + kLineWidth, kPageBottom};
        for (int k = 0; k < std::min<int>(page->lineCount, BookPage::kLines); ++k) {
            // A line that would not fit wholly above the page's bottom edge is not drawn, nor are
            // those after it.
            if (kPageTop + (k + 1) * lineHeight > kPageBottom) {
                break;
            }
            FontManager::DrawString(pageX, kPageTop + k * lineHeight + ascent, kTextFont, kTextHue,
                                    page->lines[k], px, pw, area);
        }
    };
    drawPage(left, kLeftPageX);
    drawPage(right, kRightPageX);
    // 4. The caret, while the book has the keyboard.
    if (CGumpManager::pFocus == this) {
        const BookPage* page = caretOnLeft ? left : right;
        if (page) {
            const int pageX = caretOnLeft ? kLeftPageX : kRightPageX;
            int cx = pageX;
            int cy = 0;
            // On an existing line the caret stands after the first caretColumn characters,
            // measured in the text font. On the empty line past the text there is nothing to
            // measure, so it stays at the page's left edge.
            if (caretLine < page->lineCount) {
                cx += FontManager::GetStringWidthN(kTextFont, caretColumn, page->lines[caretLine]);
                cy = kPageTop + caretLine * lineHeight + ascent + kCaretDrop;
            } else {
                cy = page->lineCount * lineHeight + ascent + kCaretEmptyLineDrop;
            }
            FontManager::DrawString(cx, cy, kTextFont, kCaretHue, "_", px, pw, all);
        }
    }
    // 5. Page numbers.
    int w9 = 0;
    int h9 = 0;
    int asc9 = 0;
    FontManager::GetStringInfo(kPageNumberFont, "0", w9, h9, asc9);
    const auto drawNumber = [&](int number, int centreX) {
        const std::string text = std::to_string(number);
        int tw = 0;
        int th = 0;
        int ta = 0;
        FontManager::GetStringInfo(kPageNumberFont, text.c_str(), tw, th, ta);
        // The text is centred on the given x: a number 10 pixels wide at centre 116 starts at 111.
        FontManager::DrawString(centreX - tw / 2, asc9 + kPageNumberY, kPageNumberFont, kCoverHue,
                                text.c_str(), px, pw, all);
    };
    // The cover has no left page number, and the last spread may lack a right one when the page
    // count is even.
    if (leftPage > 0 && leftPage <= pageCount) {
        drawNumber(leftPage, kLeftNumberX);
    }
    if (leftPage + 1 <= pageCount) {
        drawNumber(leftPage + 1, kRightNumberX);
    }
}

void CBookGump::ShowFields(bool show) {
    for (CInputControlGump* field : {titleField, authorField}) {
        if (field) {
            field->visible = show ? 1 : 0;
        }
    }
}

// Points left and right at the pages of the spread at leftPage. A read-only book empties its
// two slots: they fill in when the server's pages arrive.
void CBookGump::ShowSpread() {
    ShowFields(leftPage == 0);
    if (writable) {
        left = leftPage > 0 ? PageNumbered(leftPage) : nullptr;
        right = leftPage + 1 <= pageCount ? PageNumbered(leftPage + 1) : nullptr;
    } else {
        for (size_t slot = 0; slot < pages.size(); ++slot) {
            pages[slot] = BookPage{};
        }
        if (leftPage > 0) {
            RequestPage(leftPage);
        }
        if (leftPage + 1 <= pageCount) {
            RequestPage(leftPage + 1);
        }
        left = leftPage > 0 ? &pages[0] : nullptr;
        right = leftPage + 1 <= pageCount ? &pages[1] : nullptr;
    }
    // The cover spread has no left page, so there the caret starts on the right.
    caretOnLeft = left ? 1 : 0;
    caretLine = 0;
    caretColumn = 0;
    RedrawPages();
    PlayPageSound();
}

// Stops at the spread that shows the last page: with 4 pages leftPage goes 0, 2, 4, and with 3
// pages it goes 0, 2.
void CBookGump::NextPage() {
    if (leftPage + 1 >= pageCount) {
        return;
    }
    // Saved before leftPage changes, so the edits of the spread being left go out with the turn.
    // For a read-only book this does nothing.
    SaveChanges();
    leftPage += 2;
    ShowSpread();
}

// leftPage is even on every spread, so steps of 2 come down to exactly 0, the cover.
void CBookGump::PrevPage() {
    if (leftPage == 0) {
        return;
    }
    SaveChanges();
    leftPage -= 2;
    ShowSpread();
}

void CBookGump::OnClick(int px, int py) {
    int lw = 0;
    int lh = 0;
    GetGumpArtSize(static_cast<uint32_t>(baseArt + 1), &lw, &lh);
    int rw = 0;
    int rh = 0;
    GetGumpArtSize(static_cast<uint32_t>(baseArt + 2), &rw, &rh);
    // The areas that turn pages are as large as the corner arts, even when a corner is not drawn;
    // PrevPage and NextPage refuse the turn then.
    if (px >= 0 && py >= 0 && px < lw && py < lh) {
        PrevPage();
    } else if (px >= width - rw && py >= 0 && py < rh) {
        NextPage();
    }
}

// Jumps to the cover or to the last spread, where a single click turns one spread.
void CBookGump::OnDoubleClick(int px, int py) {
    int lw = 0;
    int lh = 0;
    GetGumpArtSize(static_cast<uint32_t>(baseArt + 1), &lw, &lh);
    int rw = 0;
    int rh = 0;
    GetGumpArtSize(static_cast<uint32_t>(baseArt + 2), &rw, &rh);
    if (px >= 0 && py >= 0 && px < lw && py < lh && leftPage > 0) {
        SaveChanges();
        leftPage = 0;
        ShowSpread();
    } else if (px >= width - rw && py >= 0 && py < rh) {
        // Rounds down to the even page that starts the last spread: 5 pages give 4, showing 4 and
        // 5, and 1 page gives 0, the cover.
        const int last = pageCount - pageCount % 2;
        if (last == leftPage) {
            return;
        }
        SaveChanges();
        leftPage = last;
        ShowSpread();
    }
}

void CBookGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CBookGump::HitTest(int px, int py) {
    return HitTestWindowPixel(this, px, py);
}

// clickState is 0 when idle, 1 after a first press and 2 after a second one that came before
// HandleMouseTick ended the wait. The second press leaves clickTick and the press position alone,
// since they belong to the first.
void CBookGump::BeginPress(int px, int py) {
    BringToFront(false);
    MouseManager::SetCapture(this);
    grabX = px;
    grabY = py;
    buttonDown = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
        pressX = px;
        pressY = py;
    }
}

void CBookGump::HandleLButtonDown(int px, int py) {
    // A click on the book itself takes the keyboard away from the title or author field, also in
    // the case where no page text is hit below.
    if (CGumpManager::pFocus && (CGumpManager::pFocus == titleField || CGumpManager::pFocus == authorField)) {
        CGumpManager::ClearFocus();
    }
    BeginPress(px, py);
    if (!Editable()) {
        return;
    }
    const bool inLeft =
        left && px >= kLeftPageX && px <= kLeftPageX + kLineWidth && py >= kPageTop && py <= kPageBottom;
    const bool inRight =
        right && px >= kRightPageX && px <= kRightPageX + kLineWidth && py >= kPageTop && py <= kPageBottom;
    if (!inLeft && !inRight) {
        return;
    }
    caretOnLeft = inLeft ? 1 : 0;
    BookPage* page = inLeft ? left : right;
    int line = std::min((py - kPageTop) / lineHeight, static_cast<int>(page->lineCount));
    if (line >= linesPerPage) {
        line = linesPerPage - 1;
    }
    caretLine = std::max(line, 0);
    const int pageX = inLeft ? kLeftPageX : kRightPageX;
    caretColumn = caretLine < page->lineCount
                      ? FontManager::GetFitCount(kTextFont, page->lines[caretLine], px - pageX)
                      : 0;
    // The focus has to be set before the redraw, because the caret is drawn only for the window
    // that has it.
    CGumpManager::SetFocus(this);
    RedrawPages();
}

void CBookGump::HandleLButtonUp(int px, int py) {
    ReleaseCaptureHandler();
    buttonDown = 0;
    held = 0;
    // A double click acts on the second release. After a single press the state stays at 1, and
    // HandleMouseTick decides what it was.
    if (clickState == 2) {
        clickState = 0;
        OnDoubleClick(px, py);
    }
}

void CBookGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CBookGump::HandleMouseDrag(int px, int py) {
    if (buttonDown) {
        // The offset is taken from the grab point, which stays as BeginPress set it for the whole
        // drag.
        Move(px - grabX, py - grabY, true);
    }
}

// A single click cannot act at once, since a second press may still follow. When the time has run
// out, a button still down makes it a hold that turns no page; otherwise the click is carried out
// where the press began.
void CBookGump::HandleMouseTick() {
    if (clickState != 1) {
        return;
    }
    if (platform::GetClock().TickCount() - clickTick <= DoubleClickTime()) {
        return;
    }
    clickState = 0;
    if (buttonDown) {
        held = 1;
    } else {
        OnClick(pressX, pressY);
    }
}

// Only a mark is set here; SaveChanges reads the texts from the fields when it sends them.
void CBookGump::HandleChildChanged(CGump*) {
    headerModified = 1;
}

// ---- The page editor ----

int CBookGump::CaretPageIndex() const {
    // Gives the caret's page as a zero-based index: with leftPage at 2 and the caret on the right,
    // page 3 has index 2. It is -1 for a read-only book or a side without a page, and the editing
    // methods then do nothing.
    if (!writable) {
        return -1;
    }
    const int number = caretOnLeft ? leftPage : leftPage + 1;
    return number >= 1 && number <= pageCount ? number - 1 : -1;
}

BookPage* CBookGump::CaretPage() {
    const int index = CaretPageIndex();
    return index >= 0 ? &pages[static_cast<size_t>(index)] : nullptr;
}

void CBookGump::Touch(int pageIndex) {
    if (pageIndex >= 0 && pageIndex < pageCount) {
        pages[static_cast<size_t>(pageIndex)].modified = 1;
    }
}

// Puts the caret on a page, turning to the spread that shows it.
void CBookGump::PlaceCaret(int pageIndex, int line, int column) {
    const int number = pageIndex + 1;
    // The spread starts at the even number: pages 4 and 5 both belong to 4, and page 1 to the
    // cover at 0.
    const int spread = number - number % 2;
    // The second condition mirrors the one in NextPage; without it a refused turn would loop
    // forever. Every turn also saves and resets the caret, so the caret is set after both loops.
    while (leftPage < spread && leftPage + 1 < pageCount) {
        NextPage();
    }
    while (leftPage > spread) {
        PrevPage();
    }
    caretOnLeft = number == leftPage ? 1 : 0;
    caretLine = line;
    caretColumn = column;
    ClampCaret();
}

void CBookGump::ClampCaret() {
    BookPage* page = CaretPage();
    if (!page) {
        caretLine = caretColumn = 0;
        return;
    }
    // The caret may stand one line past the text, on the empty line where typing would go on, as
    // long as the page has room for it.
    caretLine = std::clamp(caretLine, 0, std::min<int>(page->lineCount, linesPerPage - 1));
    const int length = caretLine < page->lineCount
                           ? static_cast<int>(strnlen(page->lines[caretLine], BookPage::kLineBytes))
                           : 0;
    caretColumn = std::clamp(caretColumn, 0, length);
}

// Cuts the line to the page's width and puts the rest in front of the next line, repeating down
// the page and into the following pages until a line fits. The text in hand stays in current,
// since rest and next line together can be longer than a line's field.
void CBookGump::WrapForward(int pageIndex, int line) {
    std::string current = LineOf(pages[static_cast<size_t>(pageIndex)], line);
    for (;;) {
        BookPage& page = pages[static_cast<size_t>(pageIndex)];
        if (TextWidth(current) <= kLineWidth &&
            current.size() <= static_cast<size_t>(BookPage::kMaxLineLength)) {
            SetLine(page, line, current);
            Touch(pageIndex);
            return;
        }
        const int cut = FontManager::FindBreak(kTextFont, current.c_str(), kLineWidth);
        // The cut is the index of the last character kept. In "hello world" a cut of 4 keeps 5
        // characters, the blank below makes it 6, and "world" moves on.
        size_t keep = cut >= 0 ? static_cast<size_t>(cut) + 1 : current.size();
        // A cut at a word keeps its blank at the end of the first line.
        if (keep < current.size() && current[keep] == ' ') {
            ++keep;
        }
        // Keeping at least one character makes every round consume text, so the loop ends; the
        // upper limit is what a line's field can store.
        keep = std::clamp<size_t>(keep, 1, BookPage::kMaxLineLength);
        SetLine(page, line, current.substr(0, keep));
        Touch(pageIndex);
        std::string rest = current.substr(keep);
        const bool caretHere = CaretPageIndex() == pageIndex && caretLine == line;
        // A caret exactly at the cut stays at the end of this line. One beyond it follows the
        // text: column 8 with 6 kept becomes column 2 of the next line.
        const bool caretMoves = caretHere && caretColumn > static_cast<int>(keep);
        const int movedColumn = caretColumn - static_cast<int>(keep);
        if (line + 1 < page.lineCount) {
            ++line;
            current = rest + LineOf(page, line);
        } else if (line + 1 < linesPerPage) {
            ++line;
            // The new line is counted and emptied first, so that the caret can be placed on it
            // before its text is written.
            page.lineCount = static_cast<uint16_t>(line + 1);
            SetLine(page, line, std::string());
            current = rest;
        } else if (pageIndex + 1 < pageCount) {
            ++pageIndex;
            line = 0;
            BookPage& next = pages[static_cast<size_t>(pageIndex)];
            if (next.lineCount == 0) {
                next.lineCount = 1;
                SetLine(next, 0, std::string());
            }
            current = rest + LineOf(next, 0);
        } else {
            if (caretMoves) {
                // A caret in the dropped part goes back to the end of what was kept.
                caretColumn = static_cast<int>(keep);
            }
            return; // the end of the book: the text is dropped
        }
        if (caretMoves) {
            // The caret goes with the text it stood in, turning the page when it has to.
            const int caretPage = pageIndex;
            const int caretAt = line;
            // The target line does not yet hold the moved text, so PlaceCaret would clamp the real
            // column to the old length. It is called for the page turn, and the true position is
            // set directly afterwards.
            PlaceCaret(caretPage, caretAt, 0);
            caretLine = caretAt;
            caretColumn = movedColumn;
        }
    }
}

// Makes room by shifting the lines below down by one. A full page pushes its last line to the top
// of the next page, and so on until a page has room; a line pushed off the last page is lost.
void CBookGump::InsertLine(int pageIndex, int line, const std::string& text) {
    std::string carried = text;
    while (pageIndex < pageCount) {
        BookPage& page = pages[static_cast<size_t>(pageIndex)];
        const int count = std::min<int>(page.lineCount, linesPerPage);
        std::string pushed;
        bool overflow = false;
        if (count >= linesPerPage) {
            pushed = LineOf(page, count - 1);
            overflow = true;
        }
        const int last = overflow ? count - 1 : count;
        for (int k = last; k > line; --k) {
            SetLine(page, k, LineOf(page, k - 1));
        }
        SetLine(page, line, carried);
        page.lineCount = static_cast<uint16_t>(last + 1);
        Touch(pageIndex);
        if (!overflow) {
            return;
        }
        carried = pushed;
        ++pageIndex;
        line = 0;
    }
}

void CBookGump::RemoveLine(int pageIndex, int line) {
    BookPage& page = pages[static_cast<size_t>(pageIndex)];
    // Has to be read before the count drops, because it decides whether the next page gives up a
    // line.
    const bool wasFull = page.lineCount >= linesPerPage;
    for (int k = line; k + 1 < page.lineCount && k + 1 < BookPage::kLines; ++k) {
        SetLine(page, k, LineOf(page, k + 1));
    }
    if (page.lineCount > 0) {
        --page.lineCount;
        SetLine(page, page.lineCount, std::string());
    }
    Touch(pageIndex);
    // A full page takes the next page's first line back.
    if (wasFull && pageIndex + 1 < pageCount && pages[static_cast<size_t>(pageIndex + 1)].lineCount > 0) {
        SetLine(page, page.lineCount, LineOf(pages[static_cast<size_t>(pageIndex + 1)], 0));
        ++page.lineCount;
        // The next page closes its own gap in the same way, so the lines move up through all full
        // pages and the recursion ends at the first page that was not full.
        RemoveLine(pageIndex + 1, 0);
    }
}

void CBookGump::InsertCharacter(char c) {
    BookPage* page = CaretPage();
    const int index = CaretPageIndex();
    if (!page || caretLine >= linesPerPage) {
        return;
    }
    // Typing on the empty line past the text turns it into a real line first.
    if (caretLine >= page->lineCount) {
        page->lineCount = static_cast<uint16_t>(caretLine + 1);
        SetLine(*page, caretLine, std::string());
    }
    std::string line = LineOf(*page, caretLine);
    if (line.size() >= static_cast<size_t>(BookPage::kMaxLineLength)) {
        return; // the line field is full
    }
    caretColumn = std::clamp(caretColumn, 0, static_cast<int>(line.size()));
    line.insert(line.begin() + caretColumn, c);
    // The caret steps past the new character before the wrap, so that WrapForward carries it along
    // if this part of the line moves.
    ++caretColumn;
    // Kept whole while it wraps: the wrap cuts what does not fit.
    BookPage& p = *page;
    const size_t n = line.size();
    std::memcpy(p.lines[caretLine], line.data(), n);
    p.lines[caretLine][n] = 0;
    WrapForward(index, caretLine);
}

// Inside a line it removes the character before the caret, without drawing text up from the line
// below. At column 0 it joins the line to the end of the one before, which may turn back a page.
void CBookGump::Backspace() {
    BookPage* page = CaretPage();
    int index = CaretPageIndex();
    if (!page) {
        return;
    }
    if (caretColumn > 0 && caretLine < page->lineCount) {
        std::string line = LineOf(*page, caretLine);
        caretColumn = std::min(caretColumn, static_cast<int>(line.size()));
        line.erase(static_cast<size_t>(caretColumn - 1), 1);
        --caretColumn;
        SetLine(*page, caretLine, line);
        SettleCount(*page);
        Touch(index);
        return;
    }
    // Column 0: join with the line before (on this page or the page before).
    int joinPage = index;
    int joinLine = caretLine - 1;
    // At the top of a page the partner is the last line of the page before; at the top of the
    // first page there is none.
    if (caretLine == 0) {
        if (index == 0) {
            return;
        }
        joinPage = index - 1;
        joinLine = std::max<int>(pages[static_cast<size_t>(joinPage)].lineCount - 1, 0);
    }
    BookPage& before = pages[static_cast<size_t>(joinPage)];
    if (before.lineCount == 0) {
        before.lineCount = 1;
        SetLine(before, 0, std::string());
    }
    const std::string head = LineOf(before, joinLine);
    // Copied before RemoveLine overwrites the line. On the empty line past the text there is no
    // tail and no line to remove, so just the caret moves up.
    const std::string tail = caretLine < page->lineCount ? LineOf(*page, caretLine) : std::string();
    if (caretLine < page->lineCount) {
        RemoveLine(index, caretLine);
    }
    std::string joined = head + tail;
    PlaceCaret(joinPage, joinLine, static_cast<int>(head.size()));
    caretLine = joinLine;
    // The caret stands at the seam: joining "ab" and "cd" puts it at column 2.
    caretColumn = static_cast<int>(head.size());
    // The join may run past the line's field: it is wrapped from a whole string.
    BookPage& target = pages[static_cast<size_t>(joinPage)];
    const size_t n = std::min(joined.size(), static_cast<size_t>(BookPage::kMaxLineLength));
    std::memcpy(target.lines[joinLine], joined.data(), n);
    target.lines[joinLine][n] = 0;
    if (joined.size() > n) {
        InsertLine(joinPage, joinLine + 1, joined.substr(n));
    }
    WrapForward(joinPage, joinLine);
    // The page the caret came from may be left with a single empty line, which counts as none.
    SettleCount(pages[static_cast<size_t>(index)]);
}

// Splits the line at the caret: "hello" at column 2 becomes "he" and, on a new line, "llo". On the
// last line of a page the rest opens the next page.
void CBookGump::Enter() {
    BookPage* page = CaretPage();
    const int index = CaretPageIndex();
    if (!page) {
        return;
    }
    if (caretLine >= page->lineCount) {
        page->lineCount = static_cast<uint16_t>(caretLine + 1);
        SetLine(*page, caretLine, std::string());
    }
    const std::string line = LineOf(*page, caretLine);
    const size_t at = std::min(static_cast<size_t>(caretColumn), line.size());
    SetLine(*page, caretLine, line.substr(0, at));
    Touch(index);
    if (caretLine + 1 < linesPerPage) {
        InsertLine(index, caretLine + 1, line.substr(at));
    } else if (index + 1 < pageCount) {
        InsertLine(index + 1, 0, line.substr(at));
    }
    // The caret moves after the insertion, because PlaceCaret clamps it to lines that exist.
    if (caretLine + 1 < linesPerPage) {
        caretLine += 1;
        caretColumn = 0;
    } else if (index + 1 < pageCount) {
        PlaceCaret(index + 1, 0, 0);
    }
    ClampCaret();
}

// Applies one key to the text or the caret. Keys are ignored in a book that cannot be edited or
// while the caret has no page.
void CBookGump::HandleKey(int code) {
    if (!Editable() || !CaretPage()) {
        return;
    }
    BookPage* page = CaretPage();
    const int index = CaretPageIndex();
    // Asks for the caret's page at each call, so it follows a caret that has changed sides.
    const auto lengthOf = [&](int line) {
        BookPage* p = CaretPage();
        return p && line < p->lineCount ? static_cast<int>(strnlen(p->lines[line], BookPage::kLineBytes)) : 0;
    };
    switch (code) {
    case 8:
        Backspace();
        break;
    case 13:
        Enter();
        break;
    case kKeyHome:
        caretColumn = 0;
        break;
    case kKeyEnd:
        caretColumn = lengthOf(caretLine);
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
            // Right goes on to the next line, at most to the empty one past the text, but it never
            // leaves the page. Delete relies on this.
            ++caretColumn;
        } else if (caretLine < page->lineCount && caretLine + 1 < linesPerPage) {
            ++caretLine;
            caretColumn = 0;
        }
        break;
    case kKeyUp:
        if (caretLine > 0) {
            --caretLine;
        } else if (!caretOnLeft && left) {
            caretOnLeft = 1;
            caretLine = std::min<int>(left->lineCount, linesPerPage - 1);
        }
        ClampCaret();
        break;
    case kKeyDown:
        if (caretLine + 1 <= page->lineCount && caretLine + 1 < linesPerPage) {
            ++caretLine;
        } else if (caretOnLeft && right) {
            caretOnLeft = 0;
            caretLine = 0;
        }
        ClampCaret();
        break;
    case kKeyPageUp:
        // Goes first to the top of the page, then to the left page, and from there to the page
        // before, turning the spread.
        if (caretLine > 0) {
            caretLine = 0;
        } else if (!caretOnLeft && left) {
            caretOnLeft = 1;
        } else if (caretOnLeft && index > 0) {
            PlaceCaret(index - 1, 0, caretColumn);
        }
        ClampCaret();
        break;
    case kKeyPageDown: {
        // Goes first to the end of the page and, when already there, to the top of the next page,
        // turning if needed.
        const int last = std::min<int>(page->lineCount, linesPerPage - 1);
        if (caretLine < last) {
            caretLine = last;
        } else if (index + 1 < pageCount) {
            PlaceCaret(index + 1, 0, caretColumn);
        }
        ClampCaret();
        break;
    }
    // Delete is a step to the right followed by Backspace: in "abc" at column 1 the caret goes to
    // 2, "b" is removed and the caret is back at 1. If the step did not move the caret, nothing
    // follows it and nothing is removed.
    case kKeyDelete: {
        const int line = caretLine;
        const int column = caretColumn;
        HandleKey(kKeyRight);
        if (caretLine != line || caretColumn != column) {
            Backspace();
        }
        break;
    }
    default:
        // Codes without a glyph in the text font are dropped, so no character is stored that could
        // not be shown.
        if (code >= 32 && code < 256 && FontManager::HasGlyph(kTextFont, static_cast<unsigned>(code))) {
            InsertCharacter(static_cast<char>(code));
        }
        break;
    }
    // The caret is part of the picture, so keys that merely move it need a redraw too.
    RedrawPages();
}

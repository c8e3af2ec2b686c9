#pragma once
// CBookGump: a book as an open spread of two facing pages, with page-corner turning, page numbers
// and a title/author cover spread. A writable book keeps every page in the window and is edited in
// place by a small word-wrapping page editor; the changed header and pages go back to the server
// when the page turns or the window closes (0x93 and 0x66). A read-only book keeps only the two
// pages on screen and asks the server for them on every turn.
#include "gump/CGump.h"
#include "windows/BackgroundCache.h"
#include "windows/BookPageStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CInputControlGump;
class CDynamicObj;

// What the book needs from the layers above it: the page sound (skipped while unset).
struct BookWindowHooks {
    std::function<void(int sound)> playSound;
};
BookWindowHooks& GetBookWindowHooks();
void ResetBookWindowHooks();

class CBookGump : public CGump {
public:
    static constexpr int kBookArt = 510;
    static constexpr int kPageSound = 85;
    static constexpr int kTextFont = 4;
    static constexpr int kTextHue = 18;
    static constexpr int kTitleLength = 60;
    static constexpr int kAuthorLength = 32;
    // Text areas of the two pages, in window coordinates.
    static constexpr int kLeftPageX = 38;
    static constexpr int kRightPageX = 224;
    static constexpr int kPageTop = 32;
    static constexpr int kPageBottom = 210;
    static constexpr int kLineWidth = 156;

    // The window of a book: art is the base art number (the open book, then the two corners).
    CBookGump(int x, int y, int art, CDynamicObj* book, const char* title, const char* author, int pageCount,
              bool writable, bool editable);
    // A blank book gump with no pages and no fields, for the spellbook to fill.
    CBookGump();
    // Sends what changed, plays the page sound and forgets the owner's link.
    ~CBookGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Releases the capture and closes the window.
    void HandleRButtonUp(int x, int y) override;
    // While the button is down the window follows the mouse.
    void HandleMouseDrag(int x, int y) override;
    // A pending single click times out into a click or a hold.
    void HandleMouseTick() override;
    // The page editor.
    void HandleKey(int code) override;
    // The title or the author changed.
    void HandleChildChanged(CGump* child) override;
    bool IsBookGump() const override { return true; }

    // 93 to 97.
    virtual void RedrawPages();
    virtual void NextPage();
    virtual void PrevPage();
    virtual void OnClick(int x, int y);
    virtual void OnDoubleClick(int x, int y);

    // A writable book with an owner sends its changed header (0x93) and every changed page (0x66).
    void SaveChanges();
    // A second header for the open book: new title and author, the pages redrawn.
    void SetHeader(const char* newTitle, const char* newAuthor);
    // A page from the server: at most 20 lines, each cut to 79 characters. False when the page
    // number has no slot in this window (nothing is stored).
    bool StorePage(int number, const std::vector<std::string>& pageLines);
    // Whether a stored page is on screen (the redraw after storing it).
    bool PageShown(int number) const;

    // The page numbered n (from 1) of a writable book, or the slot on screen of a read-only one.
    BookPage* PageNumbered(int number);
    // How many lines of font 4 a page holds (at most 20).
    int LinesPerPage() const { return linesPerPage; }
    // The serial of the owning book, 0 without one.
    uint32_t BookSerial() const;
    bool Editable() const { return writable && editable; }

    BookPageStore pages;
    BookPage* left = nullptr;
    BookPage* right = nullptr;
    int writable = 0;
    int headerModified = 0;
    int editable = 0;
    int leftPage = 0;
    int pageCount = 0;
    char title[kTitleLength] = {};
    char author[kAuthorLength] = {};
    CInputControlGump* titleField = nullptr;
    CInputControlGump* authorField = nullptr;
    int caretOnLeft = 1;
    int caretLine = 0;
    int caretColumn = 0;
    int buttonDown = 0;
    int clickState = 0;
    uint32_t clickTick = 0;
    int held = 0;
    int baseArt = kBookArt;

protected:
    // Raises the window, takes the mouse and counts the press towards a double click.
    void BeginPress(int x, int y);

    int lineHeight = 1;
    int ascent = 0;
    int linesPerPage = 1;
    int pressX = 0;
    int pressY = 0;

private:
    // The book under the texts.
    BackgroundCache background;

    void PlayPageSound();
    void Send(const std::vector<uint8_t>& packet);
    void RequestPage(int number);
    void ShowSpread();
    void ShowFields(bool show);
    // The caret's page as an index into pages (writable book), -1 when none.
    int CaretPageIndex() const;
    BookPage* CaretPage();
    void PlaceCaret(int pageIndex, int line, int column);
    void ClampCaret();
    void InsertCharacter(char c);
    void Backspace();
    void Enter();
    void WrapForward(int pageIndex, int line);
    // Inserts a line at (page, line); a page overfull by it pushes its last line onward.
    void InsertLine(int pageIndex, int line, const std::string& text);
    void RemoveLine(int pageIndex, int line);
    void Touch(int pageIndex);
    int TextWidth(const std::string& text) const;
};

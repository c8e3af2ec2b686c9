// Books: the header 0x93 opens the window (or renews the open one), the pages 0x66 fill it; the
// window turns its pages, asks a read-only book's pages of the server, edits a writable one with
// word wrap, and sends back exactly what changed. Pictures of the cover and of a two-page spread.
#include "handlers/TradePackets.h"

#include "gump/CInputControlGump.h"
#include "net/ClientSock.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "tests/windows/ContainerTestSupport.h"
#include "windows/CBookGump.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// The serial of the one book SetUp creates. Tests that need an unknown book use 0x40000999.
constexpr uint32_t kBookSerial = 0x40000500;

// Puts packets together byte by byte. Each step returns the builder itself, so a packet reads as
// one chain in wire order.
struct Builder {
    Bytes b;
    Builder& B(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // High byte first, as the packets expect: 0x1234 goes out as 0x12, 0x34. L builds on this, so
    // 0x40000500 becomes 40 00 05 00.
    Builder& S(uint16_t v) { return B(static_cast<uint8_t>(v >> 8)).B(static_cast<uint8_t>(v)); }
    Builder& L(uint32_t v) { return S(static_cast<uint16_t>(v >> 16)).S(static_cast<uint16_t>(v)); }
    // Fills exactly the given width: a short text is padded with zeros, a long one is cut. When
    // the width equals the text's length no terminator is written, which the test of an unfinished
    // line uses on purpose. Z asks for one more byte and so gets its zero.
    Builder& T(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            B(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
        return *this;
    }
    Builder& Z(const std::string& s) { return T(s, s.size() + 1); }
    // Writes the length word of a variable packet.
    Bytes Var() {
        // Works on a copy, so the builder can go on growing. Bytes 1 and 2 must have been reserved
        // with S(0) right after the packet number, or real data is overwritten. The length counts
        // the whole packet: a page holding just "Hi" takes 16 bytes, written as 00 10.
        Bytes out = b;
        out[1] = static_cast<uint8_t>(out.size() >> 8);
        out[2] = static_cast<uint8_t>(out.size());
        return out;
    }
};

// A fixed size without a length word: 1 + 4 + 1 + 1 + 2 + 60 + 30 = 99 bytes, the number Sent
// relies on.
Bytes Header(uint32_t serial, bool writable, bool editable, uint16_t pages, const std::string& title,
             const std::string& author) {
    return Builder{}.B(0x93).L(serial).B(writable).B(editable).S(pages).T(title, 60).T(author, 30).b;
}

// The count is what the packet claims, not what gets added. It has to match the AddPage calls that
// follow, unless a test wants a packet that lies about it.
Builder PagesStart(uint32_t serial, uint16_t count) {
    return Builder{}.B(0x66).S(0).L(serial).S(count);
}

// Adds to the caller's builder, which therefore has to be a named variable. Page numbers start at
// 1 on the wire, while the window's pages array starts at 0, so page 3 lands in pages[2].
Builder& AddPage(Builder& b, uint16_t number, const std::vector<std::string>& lines) {
    b.S(number).S(static_cast<uint16_t>(lines.size()));
    for (const std::string& line : lines) {
        b.Z(line);
    }
    return b;
}

// The request has the shape of a pages packet with one page, but 0xFFFF stands where the line
// count would be and no lines follow. That makes 1 + 2 + 4 + 2 + 2 + 2 = 13 bytes.
Bytes PageRequest(uint16_t page) {
    return Builder{}.B(0x66).S(13).L(kBookSerial).S(1).S(page).S(0xFFFF).b;
}

// Taken by value, so the bytes behind the span stay alive until the handler returns, even when the
// caller passes a temporary.
void Handle(void (*handler)(PacketSpan), Bytes bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

class BookPacketsTest : public containertest::ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        ResetBookWindowHooks();
        GetBookWindowHooks().playSound = [this](int sound) { sounds.push_back(sound); };
        // A fixed double-click time, so ClickAt can step past it with 501 on the test clock.
        GetSharedHandlerHooks().doubleClickTime = [] { return 500u; };
        // The header handler opens a window only for a book it can find, so the object has to
        // exist before a packet is handled.
        book = new CDynamicObj(kBookSerial, 0x00C0, 0);
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        CGumpManager::ResetForTests(); // closes the windows while the socket still exists
        delete pClientSock;
        pClientSock = nullptr;
        // The sound hook holds a pointer to this fixture and must be gone before the fixture is.
        ResetBookWindowHooks();
        ContainerTest::TearDown();
    }
    static CBookGump* OpenBook() {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsBookGump()) {
                return static_cast<CBookGump*>(g);
            }
        }
        return nullptr;
    }
    static int Books() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsBookGump();
        }
        return n;
    }
    // A missing page gives a text that no test expects, so the check fails with a readable message
    // instead of following a null pointer.
    static std::string Line(const BookPage* page, int k) { return page ? page->lines[k] : "(no page)"; }
    // A click at a window point: press and release, then the double-click time runs out.
    void ClickAt(CBookGump* window, int x, int y) {
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
        // A single click takes effect only once it can no longer become a double click. The clock
        // moves 501, past the 500 set in SetUp, and the tick then carries out the turn.
        clock.Advance(501);
        window->HandleMouseTick();
    }
    // The clock stands still between the two presses, so they fall within the double-click time.
    void DoubleClickAt(CBookGump* window, int x, int y) {
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
        window->HandleLButtonDown(x, y);
        window->HandleLButtonUp(x, y);
    }
    static void Type(CBookGump* window, const std::string& text) {
        for (char c : text) {
            window->HandleKey(static_cast<unsigned char>(c));
        }
    }
    CBookGump* OpenWritable(uint16_t pages) {
        Handle(HandleBookHeaderPacket, Header(kBookSerial, true, true, pages, "Notes", "Alden"));
        CBookGump* window = OpenBook();
        // An ASSERT cannot be used in a function that returns a value, so a null window is passed
        // on and the callers assert on it themselves.
        EXPECT_NE(window, nullptr);
        return window;
    }
    // The caret onto line 0 of the page on the right of the cover (page 1).
    static void FocusRightPage(CBookGump* window) {
        window->HandleLButtonDown(CBookGump::kRightPageX + 1, CBookGump::kPageTop + 1);
        window->HandleLButtonUp(CBookGump::kRightPageX + 1, CBookGump::kPageTop + 1);
    }

    // The packets queued on the socket, in order: the header is 99 bytes, the pages carry their
    // length.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const uint8_t* b = pClientSock->sendBuf;
        size_t at = 0;
        while (at < static_cast<size_t>(pClientSock->sendLen)) {
            // The walk works only while each queued packet is either the 99 byte header or has its
            // length in bytes 1 and 2. A wrong length would put the following packets out of step.
            size_t n = b[at] == 0x93 ? 99 : (static_cast<size_t>(b[at + 1]) << 8 | b[at + 2]);
            out.emplace_back(b + at, b + at + n);
            at += n;
        }
        return out;
    }
    static void ClearSent() { pClientSock->sendLen = 0; }

    CDynamicObj* book = nullptr;
    std::vector<int> sounds;
};

TEST_F(BookPacketsTest, TheHeaderOpensOneWindowAndASecondHeaderRenewsItsTitle) {
    // No object has this serial, so the header must be dropped without opening a window.
    Handle(HandleBookHeaderPacket, Header(0x40000999, false, false, 3, "Lost", "Nobody"));
    EXPECT_EQ(Books(), 0) << "an unknown book opens nothing";
    Handle(HandleBookHeaderPacket, Header(kBookSerial, false, false, 3, "Tales", "Me"));
    CBookGump* window = OpenBook();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pOwner, book);
    EXPECT_EQ(book->pGump, window);
    EXPECT_STREQ(window->title, "Tales");
    EXPECT_STREQ(window->titleField->GetText(), "Tales");
    EXPECT_EQ(window->pageCount, 3);
    EXPECT_EQ(window->width, GumpArtWidth(CBookGump::kBookArt));
    ASSERT_EQ(Sent().size(), 1u) << "a read-only book asks for page 1";
    EXPECT_EQ(Sent()[0], PageRequest(1));
    EXPECT_EQ(sounds, std::vector<int>{85});
    // The same serial again: the open window is kept and takes the new title and author, so the
    // pointer fetched above remains good.
    Handle(HandleBookHeaderPacket, Header(kBookSerial, false, false, 3, "Tales Retold", "You"));
    EXPECT_EQ(Books(), 1);
    EXPECT_STREQ(window->title, "Tales Retold");
    EXPECT_STREQ(window->author, "You");
    // Short, long and truncated headers are refused.
    Bytes shortHeader = Header(kBookSerial, false, false, 3, "x", "y");
    // One byte off the end leaves 98 instead of 99, and the old title has to survive.
    shortHeader.pop_back();
    Handle(HandleBookHeaderPacket, shortHeader);
    EXPECT_STREQ(window->title, "Tales Retold");
    delete window;
    EXPECT_EQ(book->pGump, nullptr) << "the book forgets its closed window";
}

TEST_F(BookPacketsTest, AReadOnlyBookTurnsSpreadByRequestingItsPagesAndStopsAtTheEnd) {
    Handle(HandleBookHeaderPacket, Header(kBookSerial, false, false, 3, "Tales", "Me"));
    CBookGump* window = OpenBook();
    ASSERT_NE(window, nullptr);
    Builder first = PagesStart(kBookSerial, 1);
    Handle(HandleBookPagesPacket, AddPage(first, 1, {"Once upon", "a time"}).Var());
    EXPECT_EQ(window->left, nullptr) << "the cover spread";
    EXPECT_EQ(Line(window->right, 0), "Once upon");
    EXPECT_EQ(window->right->lineCount, 2);
    ClearSent();
    // Spreads start on even pages: leftPage 0 is the cover with page 1 on its right, and the next
    // is 2 with pages 2 and 3. A read-only book asks the server for both and shows them empty
    // until the answer comes.
    window->NextPage();
    EXPECT_EQ(window->leftPage, 2);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], PageRequest(2));
    EXPECT_EQ(Sent()[1], PageRequest(3));
    EXPECT_EQ(window->left->lineCount, 0) << "emptied until the server answers";
    Builder both = PagesStart(kBookSerial, 2);
    AddPage(both, 2, {"two"});
    Handle(HandleBookPagesPacket, AddPage(both, 3, {"three", "and more"}).Var());
    EXPECT_EQ(Line(window->left, 0), "two");
    EXPECT_EQ(Line(window->right, 1), "and more");
    ClearSent();
    window->NextPage();
    EXPECT_EQ(window->leftPage, 2) << "left page + 1 >= page count: no turn";
    EXPECT_TRUE(Sent().empty());
    window->PrevPage();
    EXPECT_EQ(window->leftPage, 0);
    ASSERT_EQ(Sent().size(), 1u) << "back on the cover only page 1 is asked for";
    EXPECT_EQ(Sent()[0], PageRequest(1));
    EXPECT_TRUE(window->titleField->visible);
}

TEST_F(BookPacketsTest, PagesBeyondTheWindowOrThePacketAreSkippedOrCut) {
    CBookGump* window = OpenWritable(2);
    ASSERT_NE(window, nullptr);
    std::vector<std::string> many;
    for (int i = 0; i < 25; ++i) {
        many.push_back("line " + std::to_string(i));
    }
    // The packet mixes pages the two-page book lacks, 0 and 3, with pages it has. The handler must
    // still step over the lines of the skipped ones, or pages 1 and 2 would be read from the wrong
    // place.
    Builder b = PagesStart(kBookSerial, 4);
    AddPage(b, 0, {"page zero"}); // no page 0 in a book that keeps every page
    AddPage(b, 3, {"page three"});
    AddPage(b, 1, many);
    AddPage(b, 2, {std::string(120, 'w')});
    Handle(HandleBookPagesPacket, b.Var());
    EXPECT_EQ(window->pages[0].lineCount, 20) << "25 lines are cut to 20";
    EXPECT_EQ(Line(&window->pages[0], 19), "line 19");
    // 79 of the 120 letters remain, which is the most characters a line holds.
    EXPECT_EQ(std::string(window->pages[1].lines[0]), std::string(79, 'w'));
    // A count of pages the packet cannot hold, and a line without its end.
    Builder tooMany = PagesStart(kBookSerial, 50);
    Handle(HandleBookPagesPacket, AddPage(tooMany, 1, {"x"}).Var());
    EXPECT_EQ(Line(&window->pages[0], 0), "line 0");
    // The length word is right here, but the six letters run to the end of the packet without a
    // zero. The line is refused and the page stays as it was.
    Bytes open = PagesStart(kBookSerial, 1).S(1).S(1).T("no end", 6).Var();
    Handle(HandleBookPagesPacket, open);
    EXPECT_EQ(Line(&window->pages[0], 0), "line 0");
    // The length of 5 is honest, but the fixed start of a pages packet alone takes 1 + 2 + 4 + 2 =
    // 9 bytes.
    Bytes tiny{0x66, 0, 5, 0, 0};
    Handle(HandleBookPagesPacket, tiny);
    EXPECT_TRUE(Sent().empty()) << "the handler never answers";
}

TEST_F(BookPacketsTest, TypingPastTheLineWidthWrapsTheLastWordOntoTheNextLine) {
    CBookGump* window = OpenWritable(2);
    ASSERT_NE(window, nullptr);
    FocusRightPage(window);
    ASSERT_EQ(CGumpManager::pFocus, window);
    std::string text = "the quick brown fox jumps over the lazy dog again and again";
    Type(window, text);
    const BookPage& page = window->pages[0];
    ASSERT_GE(page.lineCount, 2);
    const std::string first = page.lines[0];
    const std::string second = page.lines[1];
    EXPECT_LE(FontManager::GetStringWidthN(4, static_cast<int>(first.size()), first.c_str()), 156);
    EXPECT_EQ(first.back(), ' ') << "cut after a blank, which stays on the first line";
    // Both lines together must be the beginning of what was typed, so wrapping neither loses nor
    // doubles a character. The text may run on to further lines, which is why it is compared as a
    // prefix.
    EXPECT_EQ(first + second, text.substr(0, first.size() + second.size()));
    EXPECT_EQ(window->caretLine, page.lineCount - 1);
    EXPECT_EQ(window->caretColumn, static_cast<int>(std::string(page.lines[page.lineCount - 1]).size()));
    EXPECT_TRUE(page.modified);
}

TEST_F(BookPacketsTest, EnterOnAFullPageGoesOnAndOnTheLastPageDropsTheLastLine) {
    CBookGump* window = OpenWritable(2);
    ASSERT_NE(window, nullptr);
    // The number of lines that fit is asked of the window, so the test does not depend on the
    // height of the font.
    const int fit = window->LinesPerPage();
    std::vector<std::string> full;
    for (int i = 0; i < fit; ++i) {
        full.push_back("l" + std::to_string(i));
    }
    Builder b = PagesStart(kBookSerial, 1);
    Handle(HandleBookPagesPacket, AddPage(b, 1, full).Var());
    FocusRightPage(window);
    // Down to the last line of page 1, then enter: the caret goes to page 2 (the next spread).
    window->HandleKey(0xE022);
    EXPECT_EQ(window->caretLine, fit - 1);
    window->HandleKey(0xE023);
    window->HandleKey(13);
    EXPECT_EQ(window->leftPage, 2) << "the page turned";
    EXPECT_EQ(window->caretOnLeft, 1);
    EXPECT_EQ(window->caretLine, 0);
    // Page 2 full too: enter at the start of its last line pushes that line out of the book.
    Builder c = PagesStart(kBookSerial, 1);
    std::vector<std::string> second = full;
    // A text of its own for the last line, so it is plain afterwards which line was pushed out.
    second.back() = "last";
    Handle(HandleBookPagesPacket, AddPage(c, 2, second).Var());
    window->HandleKey(0xE022);
    window->HandleKey(0xE024);
    window->HandleKey(13);
    // Enter puts an empty line at fit - 1 and moves "last" down to fit, which is past the page.
    // With no page after it that line is dropped, and the line at fit - 2 is unchanged.
    EXPECT_EQ(window->pages[1].lineCount, fit);
    EXPECT_EQ(Line(&window->pages[1], fit - 1), "");
    EXPECT_EQ(Line(&window->pages[1], fit - 2), "l" + std::to_string(fit - 2));
    EXPECT_EQ(window->caretLine, fit - 1) << "no further page: the caret stays on the last line";
}

TEST_F(BookPacketsTest, BackspaceAtTheStartOfAPageJoinsThePreviousPagesLastLine) {
    CBookGump* window = OpenWritable(2);
    ASSERT_NE(window, nullptr);
    Builder b = PagesStart(kBookSerial, 2);
    AddPage(b, 1, {"one", "two "});
    AddPage(b, 2, {"three", "four"});
    Handle(HandleBookPagesPacket, b.Var());
    window->NextPage(); // pages 2 and 3: page 2 on the left
    // Exactly on the left edge of the page, which puts the caret at column 0. Anywhere further in,
    // backspace would delete a character instead of joining pages.
    window->HandleLButtonDown(CBookGump::kLeftPageX, CBookGump::kPageTop + 1);
    window->HandleLButtonUp(CBookGump::kLeftPageX, CBookGump::kPageTop + 1);
    ASSERT_EQ(window->caretLine, 0);
    ASSERT_EQ(window->caretColumn, 0);
    window->HandleKey(8);
    EXPECT_EQ(window->leftPage, 0) << "joined back onto page 1";
    // "three" is appended to "two ", and the caret lands at the seam, column 4, the length of "two
    // ". The rest of page 2 moves up, so "four" becomes its first line.
    EXPECT_EQ(Line(&window->pages[0], 1), "two three");
    EXPECT_EQ(window->caretColumn, 4);
    EXPECT_EQ(Line(&window->pages[1], 0), "four");
    EXPECT_EQ(window->pages[1].lineCount, 1);
}

TEST_F(BookPacketsTest, ClosingAnEditedBookSendsOnePacketPerChangedPageAndTheHeaderOnlyWhenChanged) {
    CBookGump* window = OpenWritable(3);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Sent().empty()) << "a writable book has its pages already";
    FocusRightPage(window);
    Type(window, "Hi");
    window->NextPage(); // page 1 goes as the page turns
    ASSERT_EQ(Sent().size(), 1u);
    Bytes page1 = Builder{}.B(0x66).S(0).L(kBookSerial).S(1).S(1).S(1).Z("Hi").Var();
    EXPECT_EQ(Sent()[0], page1);
    // After the turn the right side shows page 3, so this typing changes page 3 and page 2 stays
    // untouched.
    window->HandleLButtonDown(CBookGump::kRightPageX + 1, CBookGump::kPageTop + 1);
    window->HandleLButtonUp(CBookGump::kRightPageX + 1, CBookGump::kPageTop + 1);
    Type(window, "Yo");
    ClearSent();
    // Closing sends what is still unsent. Page 1 went out at the turn and is not sent again.
    delete window;
    ASSERT_EQ(Sent().size(), 1u) << "page 3 only; the title did not change";
    EXPECT_EQ(Sent()[0], (Builder{}.B(0x66).S(0).L(kBookSerial).S(1).S(3).S(1).Z("Yo").Var()));

    window = OpenWritable(1);
    ASSERT_NE(window, nullptr);
    window->titleField->SetText("Diary");
    // The window learns of a new title through this call, made by hand here because the text was
    // set directly and not typed.
    window->HandleChildChanged(window->titleField);
    ClearSent();
    delete window;
    ASSERT_EQ(Sent().size(), 1u);
    // The header sent back has the same 99 byte layout, but its two flags and the page count are
    // zero. The unchanged author goes along with the new title.
    EXPECT_EQ(Sent()[0], (Builder{}.B(0x93).L(kBookSerial).B(0).B(0).S(0).T("Diary", 60).T("Alden", 30).b));
}

TEST_F(BookPacketsTest, CornerClicksTurnAndADoubleClickJumpsToTheEnds) {
    CBookGump* window = OpenWritable(7);
    ASSERT_NE(window, nullptr);
    const int right = window->width - 3;
    ClickAt(window, right, 3);
    EXPECT_EQ(window->leftPage, 2);
    ClickAt(window, 3, 3);
    EXPECT_EQ(window->leftPage, 0);
    ClickAt(window, 3, 3);
    EXPECT_EQ(window->leftPage, 0) << "nothing to turn back to";
    // Single clicks would go 0, 2, 4, 6. The double click jumps straight to the last spread, pages
    // 6 and 7, which are pages[5] and pages[6].
    DoubleClickAt(window, right, 3);
    EXPECT_EQ(window->leftPage, 6);
    EXPECT_EQ(window->left, &window->pages[5]);
    EXPECT_EQ(window->right, &window->pages[6]);
    EXPECT_FALSE(window->titleField->visible);
    DoubleClickAt(window, 3, 3);
    EXPECT_EQ(window->leftPage, 0);
    EXPECT_TRUE(window->titleField->visible);
}

TEST_F(BookPacketsTest, ALongBookMakesOnlyThePagesItShowsOrIsGiven) {
    CBookGump* window = OpenWritable(1000);
    ASSERT_NE(window, nullptr);
    // Made only asks whether a page exists. Indexing the array in this loop would create the pages
    // it is meant to count.
    const auto made = [window] {
        std::vector<size_t> out;
        for (size_t i = 0; i < window->pages.size(); ++i) {
            if (window->pages.Made(i)) {
                out.push_back(i);
            }
        }
        return out;
    };
    EXPECT_EQ(window->pages.size(), 1000u);
    EXPECT_EQ(made(), (std::vector<size_t>{0})) << "the cover spread shows page 1";
    // Reading through a const window gives an empty page for one that was not made, and leaves it
    // unmade.
    const CBookGump& reading = *window;
    EXPECT_EQ(reading.pages[499].lineCount, 0);
    EXPECT_EQ(reading.pages[499].lines[0][0], 0);
    Builder page300 = PagesStart(kBookSerial, 1);
    Handle(HandleBookPagesPacket, AddPage(page300, 300, {"kept"}).Var());
    const int right = window->width - 3;
    DoubleClickAt(window, right, 3);
    EXPECT_EQ(window->leftPage, 1000);
    // Index 0 is from the cover, 299 from the packet for page 300, and 999 is the last page, shown
    // on the left of the final spread. The pages jumped over do not appear.
    EXPECT_EQ(made(), (std::vector<size_t>{0, 299, 999})) << "reading and saving make no page";
    EXPECT_EQ(Line(&window->pages[299], 0), "kept");
    EXPECT_EQ(window->left, &window->pages[999]) << "a page keeps its place";
    ClearSent();
    delete window;
    EXPECT_TRUE(Sent().empty()) << "nothing was changed";
}

TEST_F(BookPacketsTest, ALineNeverGrowsPastItsField) {
    CBookGump* window = OpenWritable(1);
    ASSERT_NE(window, nullptr);
    FocusRightPage(window);
    // Blanks and dots are narrow; whatever the font, no line holds more than 79 characters.
    Type(window, std::string(300, '.'));
    for (int k = 0; k < BookPage::kLines; ++k) {
        EXPECT_LE(std::string(window->pages[0].lines[k]).size(), 79u);
    }
}

TEST_F(BookPacketsTest, GoldenCoverAndTwoPageSpread) {
    Handle(HandleBookHeaderPacket, Header(kBookSerial, false, false, 4, "Tales of the Road", "Alden"));
    CBookGump* window = OpenBook();
    ASSERT_NE(window, nullptr);
    Builder b = PagesStart(kBookSerial, 1);
    Handle(HandleBookPagesPacket, AddPage(b, 1, {"Once upon a time", "there was a road."}).Var());
    // A known colour that is not black, so places the window leaves uncovered show up in the
    // picture.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x0C63});
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("book_cover.txt", Rect{0, 0, window->width, window->height});
    window->NextPage();
    // These pages have to come after the turn, because turning a read-only book empties the pages
    // it is about to show.
    Builder c = PagesStart(kBookSerial, 2);
    AddPage(c, 2, {"The road went", "north to the hills."});
    Handle(HandleBookPagesPacket, AddPage(c, 3, {"And south to", "the sea."}).Var());
    // Compares the window's own frame, so unlike the cover this needs no drawing to the screen.
    gumptest::ExpectGolden("book_spread.txt", *window->Frame(0));
}

} // namespace

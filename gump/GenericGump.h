#pragma once
// GenericGump: a window the server describes in a small layout language (pictures, framed
// backgrounds, texts, buttons, check boxes, radio buttons, text entries and HTML boxes on pages
// and in groups). The layout becomes a tree of light element records owned by the gump; only an
// HTML element owns a real child gump (an HTMLBox). The gump draws the visible elements into its
// own picture, routes the mouse and keys to them, and answers with the reply packet: the pressed
// button, the switches that are on and the texts typed.
#include "gump/CGump.h"
#include "net/GumpBuilders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HTMLBox;
class GenericGump;

// Layout limits: characters of one element, elements of one layout, group nesting, and the
// characters a text entry accepts.
constexpr size_t kGenericElementChars = 1023;
constexpr size_t kGenericMaxElements = 4096;
constexpr int kGenericMaxGroupDepth = 32;
constexpr size_t kGenericEntryLimit = 239;
// A layout's budget, so that what a hostile layout costs is bounded while a real one never
// meets it (what goes past it is logged once per gump):
// - One drawing of the gump (the elements shown together) draws no more than this many pixels
//   (each element's area within the picture) and elements; the rest are not drawn. A real page
//   covers its screen with a background, a few panels, its buttons and texts: a few screenfuls
//   and some hundreds of elements. Four million pixels are over five 1024 x 768 screens.
constexpr int64_t kGenericLayoutPixels = 4 * 1024 * 1024;
constexpr size_t kGenericDrawnElements = 2048;
// - The HTML boxes are made at once, for every page: their pictures share this many pixels (4 MB)
//   and there are at most this many of them; an HTML area past either is left out. A real layout
//   has a handful of HTML areas, a paged one one or two a page, most of them far smaller than
//   the screen.
constexpr int64_t kGenericHtmlPixels = 2 * 1024 * 1024;
constexpr size_t kGenericHtmlAreas = 256;
// - The characters of text the elements hold together. One packet carries at most 32,767
//   characters of text lines, and a real layout names each line once or twice; elements that
//   name a long line over and over go past this and are left out.
constexpr size_t kGenericLayoutTextChars = 4 * 32768;

enum GenericKind : int {
    kGenericGroup = 0,
    kGenericGumpPic = 1,
    kGenericTilePic = 2,
    kGenericResizePic = 3,
    kGenericText = 4,
    kGenericButton = 5,
    kGenericCheckBox = 6,
    kGenericRadio = 7,
    kGenericTextEntry = 8,
    kGenericCroppedText = 9,
    kGenericHtml = 10,
};

// Button flags.
constexpr int kGenericReplyButton = 1;
constexpr int kGenericPageButton = 2;

class GenericElement {
public:
    virtual ~GenericElement();
    virtual void Draw(GenericGump& gump);
    virtual GenericElement* HitTest(int x, int y);
    virtual void MouseOver(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual bool LButtonDown(int x, int y, GenericGump& gump);
    virtual bool LButtonUp(int x, int y, GenericGump& gump);

    bool Inside(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    // Visible children of this element (page 0 or its own current page).
    bool ChildVisible(const GenericElement& child) const {
        return child.page == 0 || child.page == currentPage;
    }

    GenericElement* parent = nullptr;
    int page = 0;
    int currentPage = 1;
    int groupId = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int art = 0; // first art, or the hue of a text
    int secondArt = 0;
    std::vector<std::unique_ptr<GenericElement>> children;
    int kind = kGenericGroup;
    std::u16string text;
    int flags = 0;
    int id = 0;
    int initialValue = 0;
    int state = 0;
    // Drawn by the last whole drawing of the gump (shown, and within the budget).
    bool drawn = false;
};

class GenericHtmlElement : public GenericElement {
public:
    ~GenericHtmlElement() override;
    void Draw(GenericGump& gump) override;
    GenericElement* HitTest(int x, int y) override;
    void MouseOver(int x, int y) override;
    bool LButtonDown(int x, int y, GenericGump& gump) override;
    bool LButtonUp(int x, int y, GenericGump& gump) override;

    HTMLBox* box = nullptr; // a child gump of the generic gump
};

class GenericGump : public CGump {
public:
    GenericGump(int x, int y, std::string_view layout, const std::vector<std::u16string>& lines,
                uint32_t serial, uint32_t gumpId);
    ~GenericGump() override;

    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override {}
    void HandleKey(int code) override;
    bool IsGenericGump() const override { return true; }
    bool IsDisposable() const override { return disposable; }

    // The keyboard focus left the gump: the focused entry hides its caret.
    void LoseFocus();
    void SendReply(uint32_t buttonId);
    // Replies with buttonId and deletes the gump when gumpId is this gump's.
    bool CloseByServer(uint32_t gumpId, uint32_t buttonId);
    void Render();
    // Draws again only what lies under an element whose look changed (a pressed button, a box
    // toggled, a key typed): that area is cleared and the visible elements over it are drawn
    // into it in their order, so the picture is what Render makes at a fraction of the cost.
    void RedrawElement(const GenericElement& element);
    void GrowBitmap(int width, int height);
    // The reply's switches and texts, in the reply's order.
    void CollectReply(std::vector<uint32_t>& switches, std::vector<GumpReplyText>& texts) const;

    bool RootVisible(const GenericElement& e) const { return e.page == 0 || e.page == currentPage; }
    // Deletes the gump once the current event has been handled.
    void Close();

    int currentPage = 1;
    bool pressed = false;
    int pressX = 0;
    int pressY = 0;
    bool movable = true;
    bool disposable = true;
    bool closable = true;
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    std::vector<std::unique_ptr<GenericElement>> root;
    GenericElement* captured = nullptr;
    GenericElement* focusedEntry = nullptr;
    // Set when an element closed the gump during the current event.
    bool closing = false;
    // The part of the picture being drawn: all of it, or the area of a partial redraw.
    Rect drawClip;
    // Elements and pixels drawn by the last whole or partial drawing; the pixels of the HTML
    // boxes' pictures; whether going past the budget was logged.
    size_t drawnElements = 0;
    int64_t drawnPixels = 0;
    int64_t htmlPixels = 0;
    size_t htmlAreas = 0;
    bool budgetReported = false;

private:
    void ParseLayout(std::string_view layout, const std::vector<std::u16string>& lines);
    // Links the element under its group; false when no group node has that id (it is dropped).
    bool AddElement(std::unique_ptr<GenericElement> element, int groupId);
    // Draws the element and its children within the budget; returns the elements left undrawn.
    size_t DrawTree(GenericElement& element, bool visible);
    // Whether an element and every group above it are on their current pages.
    bool Shown(const GenericElement& element) const;
};

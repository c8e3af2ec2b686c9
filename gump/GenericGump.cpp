// GenericGump: reading the layout, drawing the elements, the mouse and keys, and the reply.
#include "gump/GenericGump.h"

#include "app/CUnicodeString.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/HTMLBox.h"
#include "gump/MouseManager.h"
#include "net/ClientSock.h"
#include "net/GumpBuilders.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/PixelFormat.h"
#include "render/StaticArt.h"
#include "render/UnicodeText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr const char* kWindowName = "generic gump";
// Element positions and sizes from the layout are kept within this many pixels, so no picture
// or sum made from them can grow without bound.
constexpr int kMaxElementSide = 2048;
// The picture never grows beyond the client area (this size when none is set yet).
constexpr int kFallbackWidth = 640;
constexpr int kFallbackHeight = 480;
// Added to the art number of a tilepic before GetArtItem looks it up.
constexpr uint32_t kStaticArtBase = 0x4000;
// Places in a hue record's colour table from which TextColours takes the text and its outline.
constexpr int kTextColourIndex = 30;
constexpr int kOutlineColourIndex = 1;
// Used when no hue is given or when the record holds 0, because a 0 pixel counts as empty in the
// scratch picture.
constexpr uint16_t kPlainTextColour = 0x7FFF;
constexpr uint16_t kPlainOutlineColour = 0x0001;
constexpr char16_t kEllipsis[] = u"...";
// Pixels a drawn line may reach beyond its advance and height: the start at (1, 1), the italic
// slant, the bold column and the outline.
constexpr int kTextSlack = 12;
// HTML elements: the box's style and text colour.
constexpr uint32_t kHtmlStyleBackground = 8194;
constexpr uint32_t kHtmlStyleNoBackground = 8322;
// Chosen when an HTML element has a scroll bar but no background; the default colour serves the
// other cases.
constexpr int32_t kHtmlTextOnScroll = 31710;
constexpr int32_t kHtmlTextDefault = 1;
// Keys.
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyDelete = 0xE02E;
constexpr int kKeyFirstNavigation = 0xE023;
constexpr int kKeyLastNavigation = 0xE028;
// Codes from here up are keys rather than characters, and HandleKey adds none of them to the text.
constexpr int kKeyExtended = 0xE000;

// Decimal integers separated by blanks; a missing or unreadable number is 0.
struct Arguments {
    // A view into the layout, not a copy, so the layout has to outlive the reader.
    std::string_view text;
    size_t pos = 0;
    bool failed = false;

    // Like the C scanner: once a number does not read, every later one is 0 too.
    int Next() {
        if (failed) {
            return 0;
        }
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        }
        const size_t start = pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
            negative = text[pos] == '-';
            ++pos;
        }
        int64_t value = 0;
        bool digits = false;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Capped after each digit, so no run of digits can overflow: 99999999999 reads as
            // 2147483647.
            value = std::min<int64_t>(value * 10 + (text[pos] - '0'), INT32_MAX);
            digits = true;
            ++pos;
        }
        // A lone sign or a letter ends the reading for good: "10 x 20" gives 10, 0 and 0.
        if (!digits) {
            pos = start;
            failed = true;
            return 0;
        }
        return static_cast<int>(negative ? -value : value);
    }
    // Anything beyond the limit is pulled back to it, so 5000 becomes 2048 and -5000 becomes
    // -2048.
    int Position() { return std::clamp(Next(), -kMaxElementSide, kMaxElementSide); }
    int Size() { return std::clamp(Next(), 0, kMaxElementSide); }
};

// A negative art number gives 0 by 0, and the clamp keeps sums of position and size small.
void ArtSize(int art, int& width, int& height) {
    width = 0;
    height = 0;
    if (art >= 0) {
        GetGumpArtSize(static_cast<uint32_t>(art), &width, &height);
    }
    width = std::clamp(width, 0, kMaxElementSide);
    height = std::clamp(height, 0, kMaxElementSide);
}

int MaxPictureWidth() {
    return GraphicManager::GetClientWidth() > 0 ? GraphicManager::GetClientWidth() : kFallbackWidth;
}

int MaxPictureHeight() {
    return GraphicManager::GetClientHeight() > 0 ? GraphicManager::GetClientHeight() : kFallbackHeight;
}

// Rectangles that do not meet give a right or bottom at or before the left or top, so callers test
// IsEmpty before drawing.
Rect Intersection(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Where an element may draw: its rectangle, and for the art kinds also its second art (a
// pressed button or a checked box may be larger than the first art that sized it).
Rect Extent(const GenericElement& e) {
    Rect r{e.x, e.y, e.x + e.width, e.y + e.height};
    if (e.kind == kGenericButton || e.kind == kGenericCheckBox || e.kind == kGenericRadio) {
        int w = 0;
        int h = 0;
        ArtSize(e.secondArt, w, h);
        // With the element at x 10, a first art 20 wide and a second 24 wide, the right side is 34
        // instead of 30.
        r.right = std::max(r.right, e.x + w);
        r.bottom = std::max(r.bottom, e.y + h);
    }
    return r;
}

// Line numbers come from the layout and may be negative or too large; those yield a shared empty
// string. The reference is good for as long as lines is.
const std::u16string& Line(const std::vector<std::u16string>& lines, int index) {
    static const std::u16string kEmpty;
    return (index >= 0 && static_cast<size_t>(index) < lines.size()) ? lines[static_cast<size_t>(index)]
                                                                     : kEmpty;
}

// Copies the non-zero pixels of a scratch picture into the gump's picture at (x, y), within the
// clip (a part of the picture), converted to 5:6:5 when the display uses it.
void CopyNonZero(const Bitmap16& scratch, Bitmap16& picture, int x, int y, const Rect& clip, bool convert) {
    for (int sy = 0; sy < scratch.height; ++sy) {
        const int py = y + sy;
        // Rows and columns are tested against the clip before the write, so x and y may be
        // negative.
        if (py < clip.top || py >= clip.bottom) {
            continue;
        }
        for (int sx = 0; sx < scratch.width; ++sx) {
            const int px = x + sx;
            const uint16_t p = scratch.At(sx, sy);
            if (p != 0 && px >= clip.left && px < clip.right) {
                picture.At(px, py) = convert ? pixel::To565(p) : p;
            }
        }
    }
}

// Colour 0 pixels next to a text pixel become the outline colour.
void Outline(Bitmap16& scratch, uint16_t textColour, uint16_t outline) {
    // Neighbours are read from an unchanged copy, so a pixel just turned into outline has no
    // effect on the next one and the outline stays one pixel wide.
    const Bitmap16 copy = scratch;
    const int w = scratch.width;
    const int h = scratch.height;
    const uint16_t* src = copy.Pixels();
    uint16_t* dst = scratch.Pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (src[i] != 0) {
                continue;
            }
            // Just the four direct neighbours count, not the diagonal ones. The bounds test comes
            // first in each pair, so nothing outside the picture is read.
            const bool near = (x > 0 && src[i - 1] == textColour) ||
                              (x + 1 < w && src[i + 1] == textColour) ||
                              (y > 0 && src[i - w] == textColour) || (y + 1 < h && src[i + w] == textColour);
            if (near) {
                dst[i] = outline;
            }
        }
    }
}

// Hues are counted from 1 and records from 0, so hue 1 reads record 0. Zero entries are replaced
// because drawn text in colour 0 would be taken for empty background.
void TextColours(int hue, uint16_t& text, uint16_t& outline) {
    if (hue <= 0) {
        text = kPlainTextColour;
        outline = kPlainOutlineColour;
        return;
    }
    const HueRecord& record = HueManager::Record(hue - 1);
    text = record.colors[kTextColourIndex] ? record.colors[kTextColourIndex] : kPlainTextColour;
    outline = record.colors[kOutlineColourIndex] ? record.colors[kOutlineColourIndex] : kPlainOutlineColour;
    // The outline has to differ from the text or the letters would run into it. It becomes 1, or 2
    // when the text itself is 1.
    if (outline == text) {
        outline = text == kPlainOutlineColour ? 2 : kPlainOutlineColour;
    }
}

// The longest beginning of text that fits in width together with "...", and the dots.
std::u16string CropToWidth(const std::u16string& text, int width) {
    if (UnicodeGetStringWidth(text.c_str()) <= width) {
        return text;
    }
    // Room for the dots is set aside from the start: with dots 9 wide and a width of 50, letters
    // are taken while their sum is at most 41. When not even one letter fits, the dots stand
    // alone.
    const int dots = UnicodeGetStringWidth(kEllipsis);
    int used = 0;
    size_t n = 0;
    while (n < text.size()) {
        const int advance = UnicodeGetCharWidth(text[n]);
        if (used + advance + dots > width) {
            break;
        }
        used += advance;
        ++n;
    }
    return text.substr(0, n) + kEllipsis;
}

// The search goes on after a hit, so the last matching child wins. That is the one drawn last and
// therefore on top.
GenericElement* HitChildren(GenericElement& element, int x, int y) {
    GenericElement* hit = nullptr;
    for (auto& child : element.children) {
        if (element.ChildVisible(*child)) {
            if (GenericElement* h = child->HitTest(x, y)) {
                hit = h;
            }
        }
    }
    return hit;
}

// Visibility is not tested, so boxes and entries on pages that are not showing are part of the
// reply too. Children are added before their parent.
void CollectInto(const GenericElement& e, std::vector<uint32_t>& switches,
                 std::vector<GumpReplyText>& texts) {
    for (const auto& child : e.children) {
        CollectInto(*child, switches, texts);
    }
    if ((e.kind == kGenericCheckBox || e.kind == kGenericRadio) && e.state) {
        switches.push_back(static_cast<uint32_t>(e.id));
    } else if (e.kind == kGenericTextEntry) {
        // The reply carries 16 bits of an entry's id, so 65537 goes out as 1.
        texts.push_back(GumpReplyText{static_cast<uint16_t>(e.id & 0xFFFF), e.text});
    }
}

} // namespace

// --- elements ---

GenericElement::~GenericElement() = default;

void GenericElement::Draw(GenericGump& gump) {
    Bitmap16* picture = gump.Frame(0);
    if (kind == kGenericGroup || !picture) {
        return;
    }
    gump.GrowBitmap(x + width, y + height);
    // GrowBitmap may put another frame in place, so the pointer is fetched again before use.
    picture = gump.Frame(0);
    // Everything is drawn within the part of the picture being drawn.
    const Rect all = Intersection(gump.drawClip, Rect{0, 0, picture->width, picture->height});
    if (all.IsEmpty()) {
        return;
    }
    switch (kind) {
    case kGenericGumpPic:
    case kGenericButton:
    case kGenericCheckBox:
    case kGenericRadio: {
        const int which = state ? secondArt : art;
        if (which >= 0) {
            DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(which), all, x, y, picture->Pixels(),
                               picture->width, picture->height);
        }
        break;
    }
    case kGenericTilePic: {
        const ArtRecord record(GetArtItem(kStaticArtBase + static_cast<uint32_t>(art)));
        if (!record || width <= 0 || height <= 0) {
            break;
        }
        // Straight into the picture, zero pixels left out, clipped to the element.
        const SpanTarget saved = GetSpanTarget();
        // The span target is shared state. It is changed after the early break above and put back
        // below, so other drawing does not end up in this picture.
        SetSpanTarget(picture->Pixels(), picture->width, picture->pixels.size());
        const Rect clip = Intersection(all, Rect{x, y, x + width, y + height});
        if (!clip.IsEmpty()) {
            BlitArtClipped(SpanCopyOpaque, record, clip, x, y);
        }
        SetSpanTarget(saved);
        break;
    }
    case kGenericResizePic:
        // The nine parts go straight into the picture with their zero pixels left out.
        if (width > 0 && height > 0) {
            // Drawn plain because random decorations would land somewhere else each time
            // RedrawElement repaints a part of the frame.
            DrawFramedBackgroundClipped(x, y, width, height, art, *picture, 1, all);
        }
        break;
    case kGenericText:
    case kGenericTextEntry:
    case kGenericCroppedText: {
        // The scratch picture covers the element up to the gump picture's right and bottom edges.
        int scratchWidth = std::min(width, picture->width - x);
        // Taken from the element's own size and the space left in the picture. An element that
        // starts beyond the right or bottom edge gets a size of 0 or less and is skipped.
        int scratchHeight = std::min(height, picture->height - y);
        if (scratchWidth <= 0 || scratchHeight <= 0) {
            break;
        }
        std::u16string shown = text;
        if (kind == kGenericCroppedText) {
            // Cropping uses the full element width, so the dots stay at the same place even when
            // the picture cuts the element off.
            shown = CropToWidth(text, width);
        } else if (kind == kGenericTextEntry && gump.focusedEntry == this && CGumpManager::pFocus == &gump) {
            // The caret is added to the copy being shown, so it is never part of the stored text
            // or the reply.
            shown += u'_';
        }
        uint16_t colour = 0;
        uint16_t outline = 0;
        // For the text kinds, art holds the hue from the layout and not an art number.
        TextColours(art, colour, outline);
        // One line of text with its outline lies within its advance and a line's height.
        scratchWidth = std::min(scratchWidth, UnicodeGetStringWidth(shown.c_str()) + kTextSlack);
        scratchHeight = std::min(scratchHeight, UNICODE_LINE_HEIGHT + kTextSlack);
        Bitmap16 scratch(static_cast<uint16_t>(scratchWidth), static_cast<uint16_t>(scratchHeight));
        // Starting at (1, 1) leaves a free row above and a free column to the left for the
        // outline.
        UnicodeDrawString(scratch.Pixels(), scratchWidth, shown.c_str(), 1, 1, colour,
                          Rect{0, 0, scratchWidth, scratchHeight});
        // The outline is made before CopyNonZero converts the pixels, since it finds the text by
        // comparing with the unconverted colour.
        Outline(scratch, colour, outline);
        CopyNonZero(scratch, *picture, x, y, all, GraphicManager::Use565());
        break;
    }
    default:
        break;
    }
}

// Children are asked first and need not lie inside their parent's rectangle. A group is hit only
// through its children, having no picture of its own.
GenericElement* GenericElement::HitTest(int px, int py) {
    if (GenericElement* hit = HitChildren(*this, px, py)) {
        return hit;
    }
    return (kind != kGenericGroup && Inside(px, py)) ? this : nullptr;
}

bool GenericElement::LButtonDown(int, int, GenericGump& gump) {
    switch (kind) {
    case kGenericButton:
        // While an element is captured, HandleMouseDrag leaves the window where it is.
        gump.captured = this;
        state = 1;
        gump.RedrawElement(*this);
        break;
    case kGenericCheckBox:
    case kGenericRadio:
        // A box or radio changes on release, so moving off it before letting go leaves it as it
        // was.
        gump.captured = this;
        break;
    case kGenericTextEntry: {
        // Remembered before the focus changes hands, so the old entry can be drawn again without
        // its caret.
        const GenericElement* before = gump.focusedEntry;
        CGumpManager::ClearFocus();
        CGumpManager::SetFocus(&gump);
        // Set before the redraws below, because Draw compares it with the element to decide on the
        // caret.
        gump.focusedEntry = this;
        if (before && before != this) {
            gump.RedrawElement(*before);
        }
        gump.RedrawElement(*this);
        break;
    }
    default:
        break;
    }
    return true;
}

// Returns false when the gump is about to close, which tells HandleLButtonUp to visit no further
// elements. A release outside the element cancels the click.
bool GenericElement::LButtonUp(int px, int py, GenericGump& gump) {
    gump.captured = nullptr;
    const bool inside = Inside(px, py);
    switch (kind) {
    case kGenericButton:
        // A button with both flags replies and does not turn the page. Close only marks the gump,
        // so this element still exists when the function returns.
        if (inside && (flags & kGenericReplyButton)) {
            gump.SendReply(static_cast<uint32_t>(id));
            gump.Close();
            return false;
        }
        state = 0;
        // The page number sits in initialValue. It sets the page of the group holding the button,
        // or of the whole gump for a button at the root.
        if (inside && (flags & kGenericPageButton)) {
            // A new page: other elements show, so the whole picture is made again.
            (parent ? parent->currentPage : gump.currentPage) = initialValue;
            gump.Render();
        } else {
            gump.RedrawElement(*this);
        }
        break;
    case kGenericCheckBox:
        if (inside) {
            state = !state;
            gump.RedrawElement(*this);
        }
        break;
    case kGenericRadio:
        // Clicking a radio that is already set does nothing, so a click cannot leave its set
        // without a choice. The set is made of the radios under the same parent, whatever page
        // they are on.
        if (inside && !state) {
            auto& siblings = parent ? parent->children : gump.root;
            for (auto& s : siblings) {
                if (s->kind == kGenericRadio && s->state) {
                    s->state = 0;
                    gump.RedrawElement(*s);
                }
            }
            // Set after the loop, which would otherwise clear this radio along with the others.
            state = 1;
            gump.RedrawElement(*this);
        }
        break;
    default:
        break;
    }
    return true;
}

GenericHtmlElement::~GenericHtmlElement() {
    delete box; // unlinks itself from the gump
}

// Empty because the text is shown by the HTML box itself; DrawTree just switches the box's
// visibility.
void GenericHtmlElement::Draw(GenericGump&) {}

GenericElement* GenericHtmlElement::HitTest(int px, int py) {
    return box ? GenericElement::HitTest(px, py) : nullptr;
}

void GenericHtmlElement::MouseOver(int px, int py) {
    if (box) {
        // Elements work in the gump's coordinates and the box in its own, so the box's position is
        // taken off. The press and release do the same.
        box->HandleMouseMove(px - box->x, py - box->y);
    }
}

bool GenericHtmlElement::LButtonDown(int px, int py, GenericGump&) {
    if (box) {
        box->HandleLButtonDown(px - box->x, py - box->y);
    }
    return true;
}

bool GenericHtmlElement::LButtonUp(int px, int py, GenericGump& gump) {
    gump.captured = nullptr;
    if (box) {
        box->HandleLButtonUp(px - box->x, py - box->y);
    }
    return true;
}

// --- the gump ---

GenericGump::GenericGump(int gx, int gy, std::string_view layout, const std::vector<std::u16string>& lines,
                         uint32_t serialValue, uint32_t id)
    : CGump(gx, gy, nullptr, nullptr, 1, 1, 1), serial(serialValue), gumpId(id) {
    gumpName = kWindowName;
    // A first frame of one pixel; Render replaces it once the elements are known.
    CreateFrame(0, 1, 1);
    // The elements have to exist before Render can measure and draw them, and AddGump comes last
    // so that the manager receives a finished window.
    ParseLayout(layout, lines);
    Render();
    CGumpManager::AddGump(this, nullptr);
}

GenericGump::~GenericGump() {
    // Both point into the tree that is cleared next. Clearing it here deletes the HTML boxes while
    // the gump they unlink from still exists.
    captured = nullptr;
    focusedEntry = nullptr;
    root.clear();
}

// Takes ownership in any case: when false is returned the element is destroyed, along with the
// HTML box it may hold.
bool GenericGump::AddElement(std::unique_ptr<GenericElement> element, int group) {
    element->groupId = group;
    if (group == 0) {
        root.push_back(std::move(element));
        return true;
    }
    // Depth first through the whole tree.
    std::vector<GenericElement*> stack;
    // Pushed in reverse so that nodes leave the stack in layout order. When several groups share
    // an id, the first one in that order receives the element.
    for (auto it = root.rbegin(); it != root.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        GenericElement* e = stack.back();
        stack.pop_back();
        if (e->kind == kGenericGroup && e->groupId == group) {
            element->parent = e;
            e->children.push_back(std::move(element));
            return true;
        }
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    // No group node with that id: the element is dropped.
    return false;
}

void GenericGump::ParseLayout(std::string_view layout, const std::vector<std::u16string>& lines) {
    // The page and group in force apply to the elements that follow, until another page or group
    // keyword changes them.
    int page = 0;
    int group = 0;
    size_t count = 0;
    size_t pos = 0;
    size_t overBudget = 0;
    // Texts share one budget of characters, so a long line named by element after element is
    // not copied (and measured) without end. False when the line no longer fits.
    size_t textChars = 0;
    const auto takeLine = [&](int index, size_t limit, std::u16string& out) {
        const std::u16string& line = Line(lines, index);
        const size_t n = std::min(line.size(), limit);
        // The budget is charged with the shortened length, and a line that does not fit is not
        // charged, so a shorter one later may still be taken.
        if (textChars + n > kGenericLayoutTextChars) {
            ++overBudget;
            return false;
        }
        textChars += n;
        out.assign(line, 0, n);
        return true;
    };
    while (pos < layout.size()) {
        const size_t open = layout.find('{', pos);
        if (open == std::string_view::npos) {
            break;
        }
        size_t start = open + 1;
        while (start < layout.size() && std::isspace(static_cast<unsigned char>(layout[start]))) {
            ++start;
        }
        const size_t close = layout.find('}', start);
        // An element without a closing brace runs to the end of the layout. Text outside the
        // braces is skipped.
        const size_t end = close == std::string_view::npos ? layout.size() : close;
        pos = close == std::string_view::npos ? layout.size() : close + 1;
        // A very long element is cut and its missing numbers then read as 0, but pos already
        // points past the whole element.
        std::string_view element = layout.substr(start, std::min(end - start, kGenericElementChars));
        while (!element.empty() && std::isspace(static_cast<unsigned char>(element.back()))) {
            element.remove_suffix(1);
        }
        // Every braced part counts, including page, group and unknown keywords, so the work per
        // layout stays bounded.
        if (++count > kGenericMaxElements) {
            KVReport::warning("GenericGump::ParseLayout: more than %zu elements; the rest is ignored.\n",
                              kGenericMaxElements);
            break;
        }
        size_t split = 0;
        while (split < element.size() && !std::isspace(static_cast<unsigned char>(element[split]))) {
            ++split;
        }
        std::string keyword(element.substr(0, split));
        for (char& c : keyword) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        Arguments args{element.substr(split)};
        auto e = std::make_unique<GenericElement>();
        e->page = page;
        if (keyword == "page") {
            // This element itself is thrown away by the continue; just the number is kept for
            // those after it.
            page = args.Next();
            continue;
        }
        if (keyword == "nodispose") {
            disposable = false;
            continue;
        }
        if (keyword == "nomove") {
            movable = false;
            continue;
        }
        if (keyword == "noclose") {
            closable = false;
            continue;
        }
        if (keyword == "group") {
            // In "{group 1}{group 2}{group 0}{group 3}" node 2 ends up inside node 1, while node 3
            // goes to the root because group 0 came between them.
            const int g = args.Next();
            e->kind = kGenericGroup;
            if (g == 0) {
                // Back to the root: no node.
            } else if (group == 0) {
                e->groupId = g;
                root.push_back(std::move(e));
            } else {
                // Successive groups nest inside the previous group's node, up to a fixed depth.
                GenericElement* previous = nullptr;
                std::vector<std::pair<GenericElement*, int>> stack;
                for (auto it = root.rbegin(); it != root.rend(); ++it) {
                    // Each entry carries its depth, with 1 for the root elements, so the nesting
                    // limit can be checked when the node is found.
                    stack.push_back({it->get(), 1});
                }
                int depth = 0;
                while (!stack.empty() && !previous) {
                    auto [node, d] = stack.back();
                    stack.pop_back();
                    if (node->kind == kGenericGroup && node->groupId == group) {
                        previous = node;
                        depth = d;
                        break;
                    }
                    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
                        stack.push_back({it->get(), d + 1});
                    }
                }
                // The limit matters beyond this function, since DrawTree, HitTest and CollectInto
                // call themselves once per level.
                if (previous && depth < kGenericMaxGroupDepth) {
                    e->groupId = g;
                    e->parent = previous;
                    previous->children.push_back(std::move(e));
                } else if (previous) {
                    KVReport::warning("GenericGump::ParseLayout: groups nest deeper than %d; group %d is "
                                      "dropped.\n",
                                      kGenericMaxGroupDepth, g);
                }
            }
            // Changed even when the node was dropped. Elements that follow then look for a group
            // with this id and are dropped as well if there is none.
            group = g;
            continue;
        }
        if (keyword == "gumppic") {
            e->kind = kGenericGumpPic;
            e->x = args.Position();
            e->y = args.Position();
            e->art = args.Next();
            ArtSize(e->art, e->width, e->height);
        } else if (keyword == "tilepic") {
            e->kind = kGenericTilePic;
            e->x = args.Position();
            e->y = args.Position();
            e->art = args.Next();
            const ArtRecord record(GetArtItem(kStaticArtBase + static_cast<uint32_t>(e->art)));
            if (record) {
                e->width = std::min(record.Width(), kMaxElementSide);
                e->height = std::min(record.Height(), kMaxElementSide);
            }
        } else if (keyword == "resizepic") {
            e->kind = kGenericResizePic;
            e->x = args.Position();
            e->y = args.Position();
            e->art = args.Next();
            e->width = args.Size();
            e->height = args.Size();
        } else if (keyword == "text") {
            e->kind = kGenericText;
            e->x = args.Position();
            e->y = args.Position();
            // The hue of the text, kept in the art field.
            e->art = args.Next();
            if (!takeLine(args.Next(), std::u16string::npos, e->text)) {
                continue;
            }
            int w = 0;
            int h = 0;
            int zero = 0;
            UnicodeCalcInfo(e->text.c_str(), w, h, zero);
            // The two extra pixels hold the outline around text that is drawn from (1, 1).
            e->width = std::clamp(w + 2, 0, kMaxElementSide);
            e->height = std::clamp(h + 2, 0, kMaxElementSide);
        } else if (keyword == "croppedtext" || keyword == "textentry") {
            e->kind = keyword == "textentry" ? kGenericTextEntry : kGenericCroppedText;
            e->x = args.Position();
            e->y = args.Position();
            e->width = std::min(args.Size() + 2, kMaxElementSide);
            e->height = std::min(args.Size() + 2, kMaxElementSide);
            e->art = args.Next();
            if (e->kind == kGenericTextEntry) {
                // An entry has its id between the hue and the line number; cropped text has no
                // such argument.
                e->id = args.Next();
            }
            if (!takeLine(args.Next(),
                          e->kind == kGenericTextEntry ? kGenericEntryLimit : std::u16string::npos,
                          e->text)) {
                continue;
            }
        } else if (keyword == "button") {
            e->kind = kGenericButton;
            e->x = args.Position();
            e->y = args.Position();
            e->art = args.Next();
            e->secondArt = args.Next();
            const int type = args.Next();
            const int param = args.Next();
            e->id = args.Next();
            // Any non-zero type makes a reply button and any non-zero parameter a page button.
            // Type 0 with parameter 2 gives a button that turns to page 2.
            e->flags = (type ? kGenericReplyButton : 0) | (param ? kGenericPageButton : 0);
            e->initialValue = param;
            ArtSize(e->art, e->width, e->height);
        } else if (keyword == "checkbox" || keyword == "radio") {
            e->kind = keyword == "radio" ? kGenericRadio : kGenericCheckBox;
            e->x = args.Position();
            e->y = args.Position();
            e->art = args.Next();
            e->secondArt = args.Next();
            e->initialValue = args.Next();
            e->state = e->initialValue ? 1 : 0;
            e->id = args.Next();
            ArtSize(e->art, e->width, e->height);
        } else if (keyword == "htmlgump" || keyword == "xmfhtmlgump") {
            auto html = std::make_unique<GenericHtmlElement>();
            html->kind = kGenericHtml;
            // This object replaces the one made above, so the page has to be set again.
            html->page = page;
            html->x = args.Position();
            html->y = args.Position();
            html->width = args.Size();
            html->height = args.Size();
            // For htmlgump this is an index into the lines, for xmfhtmlgump the number of a
            // localized message.
            const int source = args.Next();
            const bool background = args.Next() != 0;
            const bool scrollBar = args.Next() != 0;
            if (keyword == "htmlgump") {
                if (!takeLine(source, std::u16string::npos, html->text)) {
                    continue;
                }
            } else {
                CUnicodeString message;
                LanguageManager::getClilocString(message, source);
                // The buffer can be null, and the text then stays empty.
                if (message.GetBuffer()) {
                    html->text.assign(message.GetBuffer());
                }
                if (html->text.size() > kGenericElementChars) {
                    html->text.resize(kGenericElementChars);
                }
                // The message does not come from lines, so takeLine cannot charge it and the same
                // budget test is repeated here.
                if (textChars + html->text.size() > kGenericLayoutTextChars) {
                    ++overBudget;
                    continue;
                }
                textChars += html->text.size();
            }
            // The box's picture is never larger than the client area, and it is made only when it
            // fits the layout's budget.
            const int boxWidth = std::clamp(html->width, 1, MaxPictureWidth());
            const int boxHeight = std::clamp(html->height, 1, MaxPictureHeight());
            const int64_t pixels = static_cast<int64_t>(boxWidth) * boxHeight;
            // Tested before the box is made, so an area over the budget costs no picture.
            if (htmlPixels + pixels > kGenericHtmlPixels || htmlAreas >= kGenericHtmlAreas) {
                ++overBudget;
                continue;
            }
            const uint32_t style = (background ? kHtmlStyleBackground : kHtmlStyleNoBackground) |
                                   (scrollBar ? 0u : kHtmlBoxNoScrollBar);
            html->box = new HTMLBox(this, 0, style, false, true);
            html->box->SetText(html->text.c_str(),
                               scrollBar && !background ? kHtmlTextOnScroll : kHtmlTextDefault);
            html->box->SetRect(html->x, html->y, boxWidth, boxHeight);
            // Charged only when the element found its place. If its group does not exist, the box
            // has already been deleted with the element.
            if (AddElement(std::move(html), group)) {
                htmlPixels += pixels;
                ++htmlAreas;
            }
            continue;
        } else {
            continue; // an unknown keyword
        }
        AddElement(std::move(e), group);
    }
    // One warning with a count at the end, so a layout full of such elements does not fill the
    // log.
    if (overBudget > 0) {
        KVReport::warning(
            "GenericGump::ParseLayout: %zu elements go past the layout's budget (%zu HTML areas of "
            "%lld pixels, %zu characters of text); they are left out.\n",
            overBudget, kGenericHtmlAreas, static_cast<long long>(kGenericHtmlPixels),
            kGenericLayoutTextChars);
    }
}

// Makes the picture larger or leaves it alone, never smaller, and keeps what was drawn.
void GenericGump::GrowBitmap(int w, int h) {
    const int maxWidth = MaxPictureWidth();
    const int maxHeight = MaxPictureHeight();
    Bitmap16* old = Frame(0);
    const int oldWidth = old ? old->width : 0;
    const int oldHeight = old ? old->height : 0;
    // With a client 800 wide, a request for 900 gives 800. The old width is part of the upper
    // limit so that a picture already wider than the client is not cut.
    const int newWidth = std::clamp(std::max(w, oldWidth), 1, std::max(maxWidth, oldWidth));
    const int newHeight = std::clamp(std::max(h, oldHeight), 1, std::max(maxHeight, oldHeight));
    if (old && newWidth == oldWidth && newHeight == oldHeight) {
        return;
    }
    // The old rows are copied out before CreateFrame sets up frame 0 again, after which old is no
    // longer used.
    Bitmap16 grown(static_cast<uint16_t>(newWidth), static_cast<uint16_t>(newHeight));
    if (old) {
        for (int row = 0; row < oldHeight; ++row) {
            std::copy(old->Row(row), old->Row(row) + oldWidth, grown.Row(row));
        }
    }
    Bitmap16* picture = CreateFrame(0, newWidth, newHeight);
    *picture = std::move(grown);
    width = newWidth;
    height = newHeight;
}

// Draws an element and then its children, so children lie on top. Returns how many visible
// elements the budget left out.
size_t GenericGump::DrawTree(GenericElement& element, bool visible) {
    size_t undrawn = 0;
    // Reset for hidden elements too, since RedrawElement relies on this flag to know what the last
    // full drawing put in the picture.
    element.drawn = false;
    if (element.kind == kGenericHtml) {
        auto& html = static_cast<GenericHtmlElement&>(element);
        if (html.box) {
            html.box->visible = visible ? 1 : 0;
        }
    } else if (visible && element.kind != kGenericGroup) {
        const Rect area = Intersection(Extent(element), Rect{0, 0, width, height});
        const int64_t pixels = area.IsEmpty() ? 0 : static_cast<int64_t>(area.Width()) * area.Height();
        // An element that is too large does not end the drawing: a later, smaller one may still
        // fit in the pixels left.
        if (drawnElements < kGenericDrawnElements && drawnPixels + pixels <= kGenericLayoutPixels) {
            ++drawnElements;
            drawnPixels += pixels;
            element.drawn = true;
            element.Draw(*this);
        } else {
            ++undrawn;
        }
    }
    for (auto& child : element.children) {
        // Hidden branches are walked as well, so that their flags are reset and their HTML boxes
        // hidden.
        undrawn += DrawTree(*child, visible && element.ChildVisible(*child));
    }
    return undrawn;
}

void GenericGump::Render() {
    // Starting again from one pixel lets the picture shrink when a new page shows less than the
    // one before.
    Bitmap16* picture = CreateFrame(0, 1, 1);
    picture->Fill(0);
    width = 1;
    height = 1;
    // The picture takes the size of all visible elements at once (each element still grows it
    // as it draws, which then changes nothing).
    int needWidth = 1;
    int needHeight = 1;
    std::vector<std::pair<const GenericElement*, bool>> stack;
    for (const auto& e : root) {
        stack.push_back({e.get(), RootVisible(*e)});
    }
    while (!stack.empty()) {
        auto [e, visible] = stack.back();
        stack.pop_back();
        // HTML areas are left out because their boxes have pictures of their own. Elements ending
        // at 150 and 220 give a needed width of 220. The order of the walk does not matter, as
        // just the largest values are kept.
        if (visible && e->kind != kGenericGroup && e->kind != kGenericHtml) {
            needWidth = std::max(needWidth, e->x + e->width);
            needHeight = std::max(needHeight, e->y + e->height);
        }
        for (const auto& child : e->children) {
            stack.push_back({child.get(), visible && e->ChildVisible(*child)});
        }
    }
    GrowBitmap(needWidth, needHeight);
    // Has to be set before DrawTree, since Draw cuts everything to it.
    drawClip = Rect{0, 0, width, height};
    drawnElements = 0;
    drawnPixels = 0;
    size_t undrawn = 0;
    for (auto& e : root) {
        undrawn += DrawTree(*e, RootVisible(*e));
    }
    // Reported once per gump, as Render runs again on each page change.
    if (undrawn > 0 && !budgetReported) {
        budgetReported = true;
        KVReport::warning(
            "GenericGump::Render: %zu elements go past the budget of %lld pixels and %zu elements "
            "drawn at once; they are not drawn.\n",
            undrawn, static_cast<long long>(kGenericLayoutPixels), kGenericDrawnElements);
    }
}

// An element shows only if it and each group above it are on the page in force at their level, so
// the walk goes up to the root.
bool GenericGump::Shown(const GenericElement& element) const {
    for (const GenericElement* e = &element; e; e = e->parent) {
        const bool visible = e->parent ? e->parent->ChildVisible(*e) : RootVisible(*e);
        if (!visible) {
            return false;
        }
    }
    return true;
}

void GenericGump::RedrawElement(const GenericElement& element) {
    Bitmap16* picture = Frame(0);
    drawnElements = 0;
    drawnPixels = 0;
    // An element the budget left out of the last full drawing stays out, otherwise a click could
    // make it appear.
    if (!picture || !element.drawn || !Shown(element)) {
        return;
    }
    const Rect area = Intersection(Extent(element), Rect{0, 0, picture->width, picture->height});
    if (area.IsEmpty()) {
        return;
    }
    // Cleared first because the opaque copy leaves zero pixels out, so traces of the old state
    // would show through.
    for (int row = area.top; row < area.bottom; ++row) {
        std::fill(picture->Row(row) + area.left, picture->Row(row) + area.right, uint16_t{0});
    }
    // The elements over the area that the whole drawing drew, in its order, each clipped to it.
    drawClip = area;
    std::vector<std::pair<GenericElement*, bool>> stack;
    // Pushed in reverse, so elements come off the stack in the order DrawTree uses and overlap in
    // the same way.
    for (auto it = root.rbegin(); it != root.rend(); ++it) {
        stack.push_back({it->get(), RootVisible(**it)});
    }
    while (!stack.empty()) {
        auto [e, visible] = stack.back();
        stack.pop_back();
        if (visible && e->drawn && RectsOverlap(Extent(*e), area)) {
            ++drawnElements;
            e->Draw(*this);
        }
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) {
            stack.push_back({it->get(), visible && e->ChildVisible(**it)});
        }
    }
    // Back to the whole picture, so that the narrow clip does not outlast this redraw.
    drawClip = Rect{0, 0, picture->width, picture->height};
}

// Points where no visible element lies are not part of the window.
bool GenericGump::HitTest(int px, int py) {
    for (auto& e : root) {
        if (RootVisible(*e) && e->HitTest(px, py)) {
            return true;
        }
    }
    return false;
}

void GenericGump::HandleLButtonDown(int px, int py) {
    BringToFront(false);
    pressed = true;
    // Kept for the release, which looks up the pressed elements again by this point, and for
    // dragging.
    pressX = px;
    pressY = py;
    for (size_t i = 0; i < root.size(); ++i) {
        GenericElement& e = *root[i];
        if (RootVisible(e)) {
            if (GenericElement* hit = e.HitTest(px, py)) {
                // Each root element under the pointer gets the press, not just the topmost one.
                hit->LButtonDown(px, py, *this);
            }
        }
    }
}

void GenericGump::HandleLButtonUp(int px, int py) {
    pressed = false;
    for (size_t i = 0; i < root.size() && !closing; ++i) {
        GenericElement& e = *root[i];
        if (!RootVisible(e)) {
            continue;
        }
        // The element is found by the press point, while the release point is passed on so that
        // the element can tell whether the pointer is still over it.
        GenericElement* hit = e.HitTest(pressX, pressY);
        if (hit && !hit->LButtonUp(px, py, *this)) {
            break;
        }
    }
    MouseManager::ReleaseCaptureOf(this);
    if (closing) {
        // The gump is deleted here and not in Close, because Close is called from an element the
        // gump owns. No member may be used after this.
        delete this;
    }
}

void GenericGump::HandleRButtonDown(int, int) {}

void GenericGump::HandleRButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
    if (closable) {
        // Button 0 stands for closing without a button. The reply has to go out before the delete,
        // as it is read from the elements.
        SendReply(0);
        delete this;
    }
}

void GenericGump::HandleMouseMove(int px, int py) {
    for (auto& e : root) {
        if (RootVisible(*e)) {
            if (GenericElement* hit = e->HitTest(px, py)) {
                hit->MouseOver(px, py);
            }
        }
    }
}

void GenericGump::HandleMouseDrag(int px, int py) {
    // Pressed at (30, 10) and dragged to (35, 12), the window moves by 5 and 2. Presses on
    // buttons, boxes and radios set captured and do not move it.
    if (movable && pressed && !captured) {
        Move(px - pressX, py - pressY, true);
    }
}

void GenericGump::HandleKey(int code) {
    if (!focusedEntry) {
        return;
    }
    std::u16string& text = focusedEntry->text;
    // There is no cursor within the text, so both keys take off the last character.
    if (code == kKeyBackspace || code == kKeyDelete) {
        if (!text.empty()) {
            text.pop_back();
        }
        RedrawElement(*focusedEntry);
    } else if (code == kKeyTab) {
        // nothing
    } else if (code == kKeyEnter || code == kKeyEscape) {
        CGumpManager::ClearFocus();
        LoseFocus();
    } else if (code >= kKeyFirstNavigation && code <= kKeyLastNavigation) {
        // nothing
    } else if (code > 0 && code < kKeyExtended && UnicodeHasGlyph(static_cast<char16_t>(code))) {
        // The same limit that ParseLayout sets for an entry's first text. Characters the font has
        // no glyph for do not get this far.
        if (text.size() < kGenericEntryLimit) {
            text += static_cast<char16_t>(code);
        }
        RedrawElement(*focusedEntry);
    }
}

void GenericGump::LoseFocus() {
    if (const GenericElement* entry = focusedEntry) {
        // Cleared before the redraw, which would otherwise draw the caret again.
        focusedEntry = nullptr;
        RedrawElement(*entry);
    }
}

void GenericGump::Close() {
    // Only a mark: the element that asked for it and the loop in HandleLButtonUp are still
    // running, and that loop ends on it.
    closing = true;
}

void GenericGump::CollectReply(std::vector<uint32_t>& switches, std::vector<GumpReplyText>& texts) const {
    for (const auto& e : root) {
        CollectInto(*e, switches, texts);
    }
}

void GenericGump::SendReply(uint32_t buttonId) {
    // A gump without a serial, or without a connection, closes without a reply.
    if (serial == 0 || !pClientSock) {
        return;
    }
    std::vector<uint32_t> switches;
    std::vector<GumpReplyText> texts;
    CollectReply(switches, texts);
    // Built in a buffer of the full size; the length actually sent is then read back from the
    // packet.
    std::vector<uint8_t> bytes(CClientSock::kBufferSize);
    BuildGumpReplyPacket(PacketSpan(bytes), serial, gumpId, buttonId, switches, texts);
    pClientSock->SendPacket(PacketSpan(bytes.data(), PacketGetLength(PacketSpan(bytes))));
}

// A true result means the gump no longer exists, so the caller must not touch it again. A
// different id leaves it unchanged, and closable is not asked.
bool GenericGump::CloseByServer(uint32_t id, uint32_t buttonId) {
    if (id != gumpId) {
        return false;
    }
    SendReply(buttonId);
    delete this;
    return true;
}

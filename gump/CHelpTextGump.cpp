/*
 * Builds the popup help window out of a text box, a scroll bar and four borders, and passes scroll
 * events between the box and the bar. The constructor creates the widgets, adds the text, lays
 * everything out and only then hands the window to the manager. Text is added and scrolled with
 * helpTextRendering set, so the box picks the popup help look. Dragging records the window's place
 * in two globals, which a later window reads when PopupHelpSticky is on. The once-per-run default
 * for PopupHelpEnabled is also decided here.
 */
#include "gump/CHelpTextGump.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"
#include "render/GumpArt.h"

#include <cctype>
#include <string>

int32_t helpWindowX = 0;
int32_t helpWindowY = 0;
bool helpTextRendering = false;

namespace {
// Popup help is on by default for every language but this one.
const char* const kEnglish = "english";
bool popupHelpInitialised = false;
} // namespace

void CGumpManager::InitPopupHelp() {
    if (popupHelpInitialised) {
        return;
    }
    // Set before the work, so a second call returns at once whatever path the first one took.
    popupHelpInitialised = true;
    LanguageManager::startup();
    std::string value;
    // A value found in the configuration wins: the function leaves before the language default can
    // overwrite it.
    if (getKVCfgDirective(ConfigKey::PopupHelpEnabled, value)) {
        return;
    }
    const char* name = LanguageManager::getLanguageName();
    std::string lowered = name ? name : "";
    for (char& c : lowered) {
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values. Lowering makes the comparison ignore case, so "English" also turns the default
        // off.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    settings.PopupHelpEnabled = lowered != kEnglish;
}

void ResetPopupHelpForTests() {
    popupHelpInitialised = false;
    helpWindowX = 0;
    helpWindowY = 0;
    helpTextRendering = false;
}

namespace {

constexpr int kHorizontalEdgeArt = 2700;
constexpr int kVerticalEdgeArt = 2701;
constexpr int kArrowArt = 252;

// Both sizes start at 0, so the layout has defined numbers even if the art lookup writes nothing.
void ArtSize(int art, int& w, int& h) {
    w = 0;
    h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
}

// Sets helpTextRendering for the length of a call.
class HelpRendering {
public:
    HelpRendering() : saved(helpTextRendering) { helpTextRendering = true; }
    // Puts back the earlier value instead of false, so a scope nested in another does not end the
    // outer one early.
    ~HelpRendering() { helpTextRendering = saved; }
    HelpRendering(const HelpRendering&) = delete;
    HelpRendering& operator=(const HelpRendering&) = delete;

private:
    bool saved;
};

} // namespace

CHelpTextGump::CHelpTextGump(int px, int py, int w, int h, const char16_t* text) {
    // 1. Position and size.
    gumpName = "help text gump";
    x = px;
    y = py;
    width = w;
    height = h;
    pitch = w;
    pFrames.clear();
    numFrames = 0;
    // 2. The six widgets.
    pTextBox = new ChatTextBox(this, true, false, 1, 0, 0);
    pScrollBar = new ChatScrollBar(this);
    pTopBorder = new ChatBorder(this);
    pBottomBorder = new ChatBorder(this);
    pLeftBorder = new ChatBorder(this);
    pRightBorder = new ChatBorder(this);
    // 3. The text as the box's one line.
    {
        HelpRendering rendering;
        pTextBox->AddLine(text, static_cast<uint16_t>(settings.PopupHelpTextColor), 0, -1, -1, nullptr);
    }
    // 4. Layout.
    int w0 = 0;
    int h0 = 0;
    int w1 = 0;
    int h1 = 0;
    int w2 = 0;
    int h2 = 0;
    ArtSize(kHorizontalEdgeArt, w0, h0);
    ArtSize(kVerticalEdgeArt, w1, h1);
    ArtSize(kArrowArt, w2, h2);
    DrawChatBorderEdge(pTopBorder, false, kHorizontalEdgeArt, 0, 0, width);
    DrawChatBorderEdge(pBottomBorder, false, kHorizontalEdgeArt, 0, height - h0, width);
    DrawChatBorderEdge(pLeftBorder, true, kVerticalEdgeArt, 0, h0, height - 2 * h0);
    DrawChatBorderEdge(pRightBorder, true, kVerticalEdgeArt, width - w1, h0, height - 2 * h0);
    // The bar sits just inside the left border, and the text box takes what is left. With a width
    // of 200, a 10 pixel side edge and a 15 pixel arrow, the text starts at 25 and is 165 wide,
    // ending at 190 where the right border begins.
    pScrollBar->Place(w1, h0, height - 2 * h0);
    {
        HelpRendering rendering;
        pTextBox->Place(w1 + w2, h0, width - 2 * w1 - w2, height - 2 * h0);
        pTextBox->SetScrollPos(0);
    }
    // 5. In front of every window.
    CGumpManager::AddGump(this, nullptr);
    dragging = 0;
    helpTextRendering = false;
    // 6. Where the player left the last one.
    if (settings.PopupHelpSticky) {
        x = helpWindowX;
        y = helpWindowY;
    }
}

CHelpTextGump::~CHelpTextGump() {
    // Clears the manager's pointer only if it names this window, so a different help window stays
    // registered.
    if (CGumpManager::helpTextGump == this) {
        CGumpManager::helpTextGump = nullptr;
    }
    // The children go with the base class.
    pTextBox = nullptr;
    pScrollBar = nullptr;
    pTopBorder = pBottomBorder = pLeftBorder = pRightBorder = nullptr;
}

void CHelpTextGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    DrawChildren(clip, "CHelpTextGump::Draw");
}

bool CHelpTextGump::HitTest(int px, int py) {
    return HitChildren(px, py);
}

void CHelpTextGump::HandleLButtonDown(int px, int py) {
    dragging = 1;
    pressX = px;
    pressY = py;
}

void CHelpTextGump::HandleLButtonUp(int, int) {
    dragging = 0;
}

void CHelpTextGump::HandleMouseDrag(int px, int py) {
    if (dragging) {
        // The press point is not moved during a drag, so each offset is measured from where the
        // button went down.
        Move(px - pressX, py - pressY, true);
    }
    // The window's own place is what comes back next time.
    helpWindowX = x;
    helpWindowY = y;
}

void CHelpTextGump::HandleMouseTick() {
    if (pParent) {
        pParent->HandleMouseTick();
    }
}

void CHelpTextGump::HandleLineSelected(const char16_t* text, CGump* source) {
    if (ChatControl* parent = ChatParent()) {
        parent->HandleLineSelected(text, source);
    }
}

// Text box to scroll bar: the thumb follows the text. HandleScrollBarMoved and HandleScrollBarStep
// cover the other direction.
void CHelpTextGump::HandleTextScrolled(int position, int range, int) {
    if (pScrollBar) {
        pScrollBar->SetThumb(position, range);
    }
}

bool CHelpTextGump::HandleTextEntered(const char16_t*, CGump*) {
    return true;
}

void CHelpTextGump::HandleScrollBarMoved(int position, int range, CGump*) {
    HelpRendering rendering;
    if (pTextBox) {
        pTextBox->ScrollToThumb(position, range);
    }
}

void CHelpTextGump::HandleScrollBarStep(bool down, CGump*) {
    HelpRendering rendering;
    if (pTextBox) {
        pTextBox->ScrollLine(down);
    }
}

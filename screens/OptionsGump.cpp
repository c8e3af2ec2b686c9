/*
 * Builds the options window from a text layout and keeps the user's edits until they are applied.
 * The constructor turns the layout into row items, creates the controls of the filter and macro
 * pages, then selects the first tab. Rows are painted into frame 0 by Redraw, while buttons, boxes
 * and lists are child gumps that Draw picks by comparing their page with the window's. Mouse
 * presses go to tabs or rows, and button numbers go to HandleButtonPress. Apply pushes the items,
 * the macro copy and the filter lists into the global settings and then saves; Cancel deletes the
 * window without that step. The layout must be read before the two fixed pages are built, because
 * their labels come from it.
 */
#include "screens/OptionsGump.h"

#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "app/WordLists.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CToggleControlGump.h"
#include "gump/CUnicodeEditListGump.h"
#include "gump/CUnicodeInputControlGump.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/Bitmap16.h"
#include "render/DirtyRects.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/SpanOperators.h"
#include "screens/CEditListGump.h"
#include "screens/CHueGump.h"
#include "screens/CMacroListGump.h"
#include "screens/LoginScreenButtons.h"
#include "screens/OptionItems.h"
#include "screens/OptionKeys.h"
#include "screens/OptionsScrollBar.h"
#include "windows/SharedWindowHandlers.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kKindOptions = 5000;
constexpr int kBodyWidth = 555;
constexpr int kHeight = 480;
constexpr int kSideArtLeft = 202;
constexpr int kSideArtRight = 203;
constexpr int kBackgroundArt = 2600;
constexpr int kBackgroundX = 50;
constexpr int kBackgroundWidth = 550;
constexpr int kBackgroundHeight = 450;
// Each pair holds the art of the selected tab first and that of an unselected tab second. Entries
// 0 to 4 form the left column and 5 to 9 the right one, so the order here is the tab order used by
// Redraw and by the hit test.
constexpr int kTabArt[10][2] = {{217, 218}, {219, 220}, {221, 222}, {223, 224}, {236, 237},
                                {225, 226}, {227, 228}, {229, 230}, {231, 232}, {234, 235}};
constexpr int kTabLeftX = 10;
// Measured from the window's right edge to the left edge of the right-hand tabs, so these follow
// the width worked out from the side art.
constexpr int kTabRightInset = 57;
constexpr int kTabTop = 45;
// Tab i stands at kTabTop plus this step times i % 5: tab 7 is third in the right column, at 45 +
// 2 * 66 = 177.
constexpr int kTabStep = 66;
constexpr int kCaptionY = 20;
constexpr int kDescriptionX = 70;
constexpr int kDescriptionY = 50;
// Rows live between y 104 and y 400, a space of 296 pixels. The lower bound must stay above
// kButtonY, or rows would run into the bottom buttons.
constexpr int kRowsTop = 104;
constexpr int kRowsBottom = 400;
constexpr int kButtonY = 405;
constexpr int kParamCancel = 20;
constexpr int kParamOk = 21;
constexpr int kParamApply = 22;
constexpr int kParamDefaults = 23;
// The four macro buttons must keep consecutive numbers, because HandleButtonPress recognises them
// by the range from the first to the last.
constexpr int kParamNewMacro = 10;
constexpr int kParamDeleteMacro = 11;
constexpr int kParamPreviousMacro = 12;
constexpr int kParamNextMacro = 13;
// This and kFilterPage must equal MACRO_TAB and FILTER_TAB: PaintFixedLabels uses the tab number
// as the page of its labels, while the controls beside them use these constants.
constexpr uint8_t kMacroPage = 4;
constexpr uint8_t kFilterPage = 9;
constexpr uint8_t kChangePage = 50;
constexpr uint8_t kPromptPage = 60;
constexpr int kParamPromptOk = 1;
constexpr int kParamChangePassword = 3;
constexpr int kParamChangeCancel = 4;
constexpr int kParamChangeOk = 5;
constexpr int kPasswordEntryArt = 2440;
constexpr int kToggleOff = 2151;
constexpr int kToggleOffHover = 2152;
constexpr int kToggleOn = 2153;
constexpr int kToggleOnHover = 2154;
constexpr int kKeyFieldArt = 2443;
constexpr int kKeyFieldLength = 16;
constexpr int kControlFont = 1;
constexpr int kControlHue = 902;
constexpr int kKeyNameShown = 20;
constexpr int kStepsX = 130;
constexpr int kStepsY = 220;
constexpr int kStepsWidth = 314;
constexpr int kStepsHeight = 70;
constexpr int kScrollBarX = 565;
constexpr int kScrollBarY = 45;
constexpr int kScrollBarHeight = 360;
// The code here never gives the window this page number, so a child parked on it is not drawn
// until its own page is changed.
constexpr uint8_t kHiddenPage = 99;
constexpr int kParamShowProfanity = 2;
constexpr int kIgnoreListArt = 2433;
constexpr int kIgnoreListX = 291;
constexpr int kIgnoreListY = 141;
constexpr int kIgnoreLineX = 4;
constexpr int kArrowShift = 6;
constexpr int kProfanityListArt = 2431;
constexpr int kProfanityX = 122;
constexpr int kProfanityY = 141;
constexpr int kProfanityRight = 210;
constexpr int kProfanityBottom = 211;
constexpr int kProfanityLabelX = 132;
constexpr int kProfanityLabelY = 160;
constexpr int kProfanityLabelWidth = 152;
constexpr int kProfanityLabelIndent = 2;
constexpr const char* kProfanityLabelText = "Click to edit Profanity List";
constexpr int kHuePickerX = 100;
constexpr int kHuePickerY = 100;
constexpr int kHuePreviewArt = 120;
constexpr int kHuePickerStartHue = 3;

struct FixedLabel {
    int x;
    int y;
};
// Positions are handed out in the order in which the tab's #DUMMY rows occur in the layout.
// Reordering those rows moves the texts to other places.
constexpr FixedLabel kFilterLabels[4] = {{162, 115}, {312, 115}, {162, 247}, {332, 247}};
constexpr FixedLabel kMacroLabels[6] = {{147, 135}, {212, 163}, {294, 135},
                                        {294, 163}, {294, 191}, {147, 215}};

// Keeps the low byte of each unit, so U+0141 comes out as 'A' (0x41). That suits the plain
// keywords of the layout but loses other text. A null buffer gives an empty string.
std::string Narrow(const CUnicodeString& text) {
    std::string out;
    if (const char16_t* b = text.GetBuffer()) {
        for (; *b; ++b) {
            out += static_cast<char>(*b & 0xFF);
        }
    }
    return out;
}

// Folds A to Z only and leaves other characters as they are. The lengths are compared first, so
// the loop can index both strings with one counter.
bool EqualsNoCase(const std::string& a, const char* b) {
    std::string lb(b);
    if (a.size() != lb.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(lb[i])) {
            return false;
        }
    }
    return true;
}

int ArtWidth(int art) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return w;
}

// Page 0 means the child belongs to all pages, which is how a control stays in view while tabs
// change.
bool ShownOnPage(const CGump* child, uint8_t page) {
    return child->page == 0 || child->page == page;
}

// The caller keeps the returned pointer, since the box's state is read back later, on Apply or
// when a macro modifier changes. Code that sets the state directly must call Render again, as is
// done here.
CToggleControlGump* AddToggle(OptionsGump* window, int x, int y, int state, uint8_t page) {
    auto* box = new CToggleControlGump(x, y, window, kToggleOff, kToggleOn, kControlFont, kControlHue,
                                       nullptr, state, 0, 0);
    box->hoverOffArt = kToggleOffHover;
    box->hoverOnArt = kToggleOnHover;
    box->page = page;
    CGumpManager::AddGump(box, window);
    box->Render();
    return box;
}

} // namespace

OptionsGump::OptionsGump() = default;

// With build false only the name is set: no layout, frame or controls are made.
OptionsGump::OptionsGump(bool build) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    gumpName = "OptionsGump";
    if (!build) {
        return;
    }
    LoadLayout();
    width = kBodyWidth + ArtWidth(kSideArtLeft) + ArtWidth(kSideArtRight);
    height = kHeight;
    // Centres the window in the client area. With a client height of 600, y is (600 - 480) / 2 =
    // 60; a client area smaller than the window gives a negative position.
    x = (GraphicManager::GetClientWidth() - width) / 2;
    y = (GraphicManager::GetClientHeight() - height) / 2;
    restoreX = miniX = x;
    restoreY = miniY = y;
    CreateFrame(0, width, height);
    CreateBottomButtons();
    CreateFilterPage();
    CreateMacroPage();
    // Without any track art no bar is created, which is why the scrolling methods test the pointer
    // before using it.
    if (ArtWidth(OptScrollBar::kTrackBottomArt) > 0 || ArtWidth(OptScrollBar::kTrackMiddleArt) > 0 ||
        ArtWidth(OptScrollBar::kTrackTopArt) > 0) {
        // Left of the right-hand tabs, so that it never covers them.
        scrollBar = new OptScrollBar(this);
        // For a width of 640 and a track 16 wide, the limit is 640 - 57 - 16 - 4 = 563, which wins
        // over the usual 565.
        const int barX =
            std::min(kScrollBarX, width - kTabRightInset - ArtWidth(OptScrollBar::kTrackTopArt) - 4);
        scrollBar->Layout(barX, kScrollBarY, kScrollBarHeight);
    }
    SelectTab(0);
    // SelectTab returns early when tab 0 is already current, so this call makes sure that the
    // frame is painted in either case.
    Redraw();
}

OptionsGump::~OptionsGump() {
    // An open picker hands nothing back to a window that is going.
    waitingItem = nullptr;
    // The picker was added without a parent, so the window has to delete it itself. The liveness
    // test avoids a second delete when the picker has already gone. Its callback holds this
    // window's pointer and must not outlive it.
    if (huePicker && IsLiveGump(huePicker)) {
        huePicker->Forget();
        delete huePicker;
    }
    huePicker = nullptr;
    // Cleared only when it points here, so that destroying one window does not drop the pointer to
    // another.
    if (CGumpManager::pOptionsGump == this) {
        CGumpManager::pOptionsGump = nullptr;
    }
}

// --- Layout ---

void OptionsGump::LoadLayout() {
    // The layout is a numbered list of strings. Entry 0 is the restart notice. A tab begins with
    // four entries: "##", "#TAB" with a digit, the caption and the description. Each row then
    // takes two entries, its label and a keyword line. "#END" finishes the list. A missing or
    // unexpected entry stops the reading, and what was read up to there is kept.
    LanguageSection* section = LanguageManager::loadSection(
        "options", static_cast<const LanguageCode*>(nullptr), "options", false, false, false);
    if (!section) {
        return;
    }
    auto entry = [section](int n) -> const CUnicodeString* { return section->getStr(n, true); };
    const CUnicodeString* notice = entry(0);
    if (!notice) {
        return;
    }
    restartNotice = *notice;
    // Stays -1 until the first tab header, so that a row standing before any header ends the
    // reading instead of being filed under no tab.
    int tab = -1;
    int n = 1;
    while (const CUnicodeString* e = entry(n)) {
        std::string text = Narrow(*e);
        if (EqualsNoCase(text, "#END")) {
            break;
        }
        if (text == "##") {
            const CUnicodeString* tabLine = entry(n + 1);
            std::string line = tabLine ? Narrow(*tabLine) : std::string();
            // Exactly one digit is read, so the tab number is 0 to 9 and can index the tab tables:
            // "#TAB3" gives 3, and "#TAB12" would give 1.
            if (line.rfind("#TAB", 0) != 0 || line.size() < 5 || line[4] < '0' || line[4] > '9') {
                break;
            }
            const CUnicodeString* caption = entry(n + 2);
            const CUnicodeString* description = entry(n + 3);
            if (!caption || !description) {
                break;
            }
            tab = line[4] - '0';
            tabCaption[tab] = *caption;
            tabDescription[tab] = *description;
            // Steps over the marker, the tab line, the caption and the description.
            n += 4;
            continue;
        }
        const CUnicodeString* keywords = entry(n + 1);
        if (tab < 0 || !keywords) {
            break;
        }
        std::string line = Narrow(*keywords);
        // The key is everything after the first percent sign up to the end of the line, spaces
        // included, since keys are matched exactly. "#SLIDER[5-30]%Key" gives "Key"; a line
        // without the sign gives an empty key.
        size_t percent = line.find('%');
        std::string key = percent == std::string::npos ? std::string() : line.substr(percent + 1);
        auto starts = [&line](const char* word) { return line.rfind(word, 0) == 0; };
        if (starts("#CHECKBOX")) {
            // A checkbox or colour row with an unknown key is left out and the reading goes on
            // with the next row. The other row kinds are added without a lookup here.
            if (FindBoolOption(key)) {
                AddItem(std::make_unique<CheckboxOptionItem>(tab, *e, key, this));
            }
        } else if (starts("#COLOR") || starts("#HUE")) {
            if (FindColorOption(key)) {
                AddItem(std::make_unique<ColorOptionItem>(tab, *e, key, starts("#HUE"), this));
            }
        } else if (starts("#RADIO")) {
            AddItem(std::make_unique<RadioOptionItem>(tab, *e, key, line, this));
        } else if (starts("#UNIFONT")) {
            AddItem(std::make_unique<UnifontOptionItem>(tab, *e, key, this));
        } else if (starts("#SLIDER")) {
            int minimum = 0;
            int maximum = 0;
            // Reads the two numbers digit by digit: for "[10-250]" minimum goes 1, 10 and maximum
            // goes 2, 25, 250. The text between the brackets has to be plain decimal digits. With
            // no bracket both limits stay 0.
            size_t open = line.find('[');
            if (open != std::string::npos) {
                size_t pos = open + 1;
                for (; pos < line.size() && line[pos] != '-'; ++pos) {
                    minimum = minimum * 10 + (line[pos] - '0');
                }
                for (++pos; pos < line.size() && line[pos] != ']'; ++pos) {
                    maximum = maximum * 10 + (line[pos] - '0');
                }
            }
            AddItem(std::make_unique<SliderOptionItem>(tab, *e, key, minimum, maximum, this));
        } else if (starts("#DUMMY")) {
            AddItem(std::make_unique<DummyOptionItem>(tab, *e, key, this));
        } else {
            // An unknown keyword ends the whole layout, not just this row, so a new row kind needs
            // its branch above before a layout uses it.
            break;
        }
        // Also reached for a row left out because of its key, which keeps labels and keyword lines
        // in step.
        n += 2;
    }
}

// The vector owns the items, and its order is the order of the rows from top to bottom. The
// dragged and waitingItem members are plain pointers to these items, so removing an item would
// mean clearing them too.
void OptionsGump::AddItem(std::unique_ptr<OptionItem> item) {
    items.push_back(std::move(item));
}

// --- Controls ---

CButtonGump* OptionsGump::AddButton(int bx, int by, int normal, int pressed, int hover, int param, int mode) {
    // The parameter is the number HandleButtonPress switches on. The button is returned so that
    // the caller can put it on a page.
    auto* b = new CButtonGump(bx, by, this, mode, 0, NotifyParentCallback, normal, pressed, 0);
    b->hoverArt = hover;
    b->parameter = param;
    b->hasParameter = 1;
    CGumpManager::AddGump(b, this);
    return b;
}

void OptionsGump::CreateBottomButtons() {
    const int push = static_cast<int>(ButtonMode::Push);
    AddButton(164, kButtonY, 243, 241, 242, kParamCancel, push);
    AddButton(258, kButtonY, 239, 240, 238, kParamApply, push);
    AddButton(356, kButtonY, 246, 244, 245, kParamDefaults, push);
    AddButton(453, kButtonY, 249, 248, 247, kParamOk, push);
}

CInputControlGump* OptionsGump::AddPasswordEntry(int ex, int ey, uint8_t entryPage) {
    auto* entry = new CInputControlGump(ex, ey, this, kPasswordEntryArt, 0, 0, kKeyFieldLength, kControlFont,
                                        kControlHue, true, false, 0);
    entry->password = 1;
    entry->leftMargin = 8;
    entry->topMargin = 5;
    entry->page = entryPage;
    CGumpManager::AddGump(entry, this);
    return entry;
}

void OptionsGump::CreateFilterPage() {
    const int push = static_cast<int>(ButtonMode::Push);
    // The prompt is built only if the filter password is on when the window opens. Its pointer is
    // what SelectTab looks at, so ticking the password box in this window brings no prompt until
    // the window is opened anew.
    if (settings.FilterPWOn) {
        passwordPrompt = AddPasswordEntry(210, 171, kPromptPage);
        AddButton(272, 203, 2450, 2451, 2452, kParamPromptOk, push)->page = kPromptPage;
    }
    obscenityBox = AddToggle(this, 128, 110, settings.ObscenityFilter ? 1 : 0, kFilterPage);
    passwordBox = AddToggle(this, 128, 242, settings.FilterPWOn ? 1 : 0, kFilterPage);
    AddButton(300, 242, 2472, 2473, 2474, kParamChangePassword, push)->page = kFilterPage;
    // The ignore list: one line per ignored name (its serial as the value), then "(new)".
    ignoreEdit = new CEditListGump(kIgnoreListX, kIgnoreListY, 0, 0, kIgnoreListArt, MAX_IGNORED_PLAYERS);
    ignoreEdit->page = kFilterPage;
    CGumpManager::AddGump(ignoreEdit, this);
    ignoreEdit->SetLineX(kIgnoreLineX);
    ignoreEdit->upArrow->x -= kArrowShift;
    ignoreEdit->downArrow->x -= kArrowShift;
    for (const IgnoreEntry& entry : ignoreList) {
        // The serial travels through the list as an int and is cast back in Apply. The bits
        // survive the round trip: 0x80000001 becomes negative here and is 0x80000001 again
        // afterwards.
        ignoreEdit->AddLine(entry.name.c_str(), static_cast<int>(entry.serial));
    }
    ignoreEdit->AddLine(CEditListGump::kNewLineText, 0);
    // The obscene words, out of sight behind a hot spot and its label until it is clicked.
    profanityEdit =
        new CUnicodeEditListGump(kProfanityX, kProfanityY, 0, 0, kProfanityListArt, MAX_OBSCENE_WORDS,
                                 static_cast<int>(MAX_OBSCENE_WORD_LENGTH) + 1);
    profanityEdit->page = kHiddenPage;
    CGumpManager::AddGump(profanityEdit, this);
    for (const std::u16string& word : obscenityList) {
        profanityEdit->AddLine(word.c_str(), 0);
    }
    profanityEdit->AddLine(u"", 0);
    profanityHotSpot = new CButtonGump(kProfanityX, kProfanityY, kProfanityRight, kProfanityBottom, this,
                                       push, 0, NotifyParentCallback, 0);
    profanityHotSpot->parameter = kParamShowProfanity;
    profanityHotSpot->hasParameter = 1;
    profanityHotSpot->page = kFilterPage;
    CGumpManager::AddGump(profanityHotSpot, this);
    int labelWidth = 0;
    int labelHeight = 0;
    int labelBaseline = 0;
    FontManager::CalcInfoWrap(kControlFont, kProfanityLabelText, kProfanityLabelWidth, labelWidth,
                              labelHeight, labelBaseline, kProfanityLabelIndent);
    // Keeps the picture at least one pixel high even if the measured text has no height.
    labelHeight = std::max(labelHeight, 1);
    profanityLabel = new CGump(kProfanityLabelX, kProfanityLabelY, this, nullptr, 1, kProfanityLabelWidth + 4,
                               labelHeight);
    profanityLabel->gumpName = "option label";
    if (Bitmap16* picture = profanityLabel->CreateFrame(0, kProfanityLabelWidth + 4, labelHeight)) {
        picture->Fill(0);
        const Rect box{0, 0, picture->width, picture->height};
        FontManager::DrawstringBuf(0, 0, kControlFont, kControlHue, kProfanityLabelText, kProfanityLabelWidth,
                                   picture->Pixels(), picture->width, box, kProfanityLabelIndent, 0, false);
    }
    profanityLabel->page = kFilterPage;
    CGumpManager::AddGump(profanityLabel, this);
    newPassword = AddPasswordEntry(213, 145, kChangePage);
    newPasswordAgain = AddPasswordEntry(212, 193, kChangePage);
    AddButton(234, 227, 2455, 2454, 2453, kParamChangeCancel, push)->page = kChangePage;
    AddButton(305, 226, 2450, 2451, 2452, kParamChangeOk, push)->page = kChangePage;
    PaintFixedLabels(FILTER_TAB);
}

void OptionsGump::CreateMacroPage() {
    // The page edits a copy, so new, deleted and changed macros reach macroList only through
    // Apply. currentMacro is an index into this copy, with -1 for an empty list.
    macros = macroList;
    currentMacro = macros.empty() ? -1 : 0;
    const int repeat = static_cast<int>(ButtonMode::Repeat);
    AddButton(162, 111, 2460, 2461, 2462, kParamNewMacro, repeat)->page = kMacroPage;
    AddButton(215, 111, 2463, 2464, 2465, kParamDeleteMacro, repeat)->page = kMacroPage;
    AddButton(283, 111, 2466, 2467, 2468, kParamPreviousMacro, repeat)->page = kMacroPage;
    AddButton(367, 111, 2469, 2470, 2471, kParamNextMacro, repeat)->page = kMacroPage;
    // The field first, so the modifier boxes beside it draw over its right end.
    auto* field = new CInputControlGump(143, 163, this, kKeyFieldArt, 0, 0, kKeyFieldLength, kControlFont,
                                        kControlHue, true, false, 0);
    field->page = kMacroPage;
    field->leftMargin = 1;
    field->topMargin = 5;
    CGumpManager::AddGump(field, this);
    pKeyCapture = field;
    // From top to bottom the boxes are shift, alt and ctrl, but the index runs the other way: 0 is
    // ctrl, 1 alt, 2 shift. HandleChildChanged and RefreshMacroPage both rely on that index order.
    modifierBox[2] = AddToggle(this, 258, 130, 0, kMacroPage);
    modifierBox[1] = AddToggle(this, 258, 158, 0, kMacroPage);
    modifierBox[0] = AddToggle(this, 258, 186, 0, kMacroPage);
    stepList = new CMacroListGump(kStepsX, kStepsY, kStepsWidth, kStepsHeight, 0, MacroDef::MAX_ACTIONS);
    stepList->page = kMacroPage;
    CGumpManager::AddGump(stepList, this);
    PaintFixedLabels(MACRO_TAB);
    // Comes last because it fills the key field, the boxes and the step list created above.
    RefreshMacroPage();
}

// Takes the tab's dummy items in layout order and gives the nth one the nth fixed position. Items
// beyond the table are skipped, so a fifth one on the filter tab gets no label.
void OptionsGump::PaintFixedLabels(int tab) {
    // The layout's plain labels of the fixed pages, as pictures on the page.
    int index = 0;
    // These limits are the lengths of kFilterLabels and kMacroLabels and must change together with
    // them, or the index would run past a table.
    int limit = tab == FILTER_TAB ? 4 : 6;
    for (const auto& item : items) {
        if (item->tab != tab || !dynamic_cast<DummyOptionItem*>(item.get()) || index >= limit) {
            continue;
        }
        const FixedLabel at = tab == FILTER_TAB ? kFilterLabels[index] : kMacroLabels[index];
        ++index;
        int h = std::max(OptionTextHeight(item->label, 300), 1);
        auto* label = new CGump(at.x, at.y, this, nullptr, 1, 300, h);
        label->gumpName = "option label";
        Bitmap16* picture = label->CreateFrame(0, 300, h);
        DrawOptionText(*picture, item->label, 0, 0, 300, Rect{0, 0, 300, h});
        label->page = static_cast<uint8_t>(tab);
        CGumpManager::AddGump(label, this);
    }
}

// --- Tabs, drawing and the mouse ---

void OptionsGump::SelectTab(int tab) {
    // A click on the open tab changes nothing: the scroll position stays, and an unlocked filter
    // page is not sent back to its prompt.
    if (tab == currentTab) {
        return;
    }
    // Takes the controls of the fixed page out of view; only children of page 0 are drawn on an
    // ordinary tab.
    if (currentTab == MACRO_TAB || currentTab == FILTER_TAB) {
        page = 0;
    }
    currentTab = tab;
    scrollOffset = 0;
    int count = 0;
    for (const auto& item : items) {
        count += item->tab == tab;
    }
    // Scrolling counts rows, not pixels. Twelve rows give 11, which lets the last row move up to
    // the top of the area; an empty tab gives 0. The fixed tabs do not scroll.
    maxScroll = tab == MACRO_TAB || tab == FILTER_TAB ? 0 : std::max(count - 1, 0);
    if (scrollBar) {
        // Shown only for a tab whose rows do not all fit.
        int rowsHeight = 0;
        for (const auto& item : items) {
            rowsHeight += item->tab == tab ? item->Measure() : 0;
        }
        // The bar appears once the rows need more than 296 pixels: 300 gives 104 + 300 = 404,
        // which is past 400.
        scrollBar->visible = maxScroll > 0 && kRowsTop + rowsHeight > kRowsBottom ? 1 : 0;
        scrollBar->SetThumb(0, maxScroll);
    }
    Redraw();
    // The prompt is not removed after a correct password, so leaving the filter tab and coming
    // back asks for it again.
    if (tab == MACRO_TAB) {
        page = kMacroPage;
    } else if (tab == FILTER_TAB) {
        // While the prompt exists the filter controls stay hidden until the password is given.
        page = passwordPrompt ? kPromptPage : kFilterPage;
    }
}

// Redraw and the mouse press share this walk, so a click lands on the row that was painted there.
// It skips scrollOffset rows, then stacks the others from kRowsTop until one would not fit whole
// or visit returns true. With rows 100 high the tops are 104 and 204; the third would end at 404
// and is not shown. A row higher than the whole area therefore hides itself and those after it.
template <class Visit> void OptionsGump::WalkRows(Visit visit) {
    int skipped = 0;
    int top = kRowsTop;
    for (const auto& item : items) {
        if (item->tab != currentTab) {
            continue;
        }
        if (skipped < scrollOffset) {
            ++skipped;
            continue;
        }
        int h = item->Measure();
        if (top + h > kRowsBottom) {
            break;
        }
        if (visit(item.get(), top, h)) {
            break;
        }
        top += h;
    }
}

// Repaints the whole picture that Draw later copies to the screen. It has to run after any change
// to the tab, the scroll offset or a row's value, otherwise the old picture stays visible.
void OptionsGump::Redraw() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    // The new rows may cover less than the old ones, so the picture is wiped before anything is
    // painted.
    std::fill(picture->Pixels(), picture->Pixels() + static_cast<size_t>(picture->width) * picture->height,
              0);
    DrawFramedBackgroundAt(kBackgroundX, 0, kBackgroundWidth, kBackgroundHeight, kBackgroundArt, *picture, 0);
    for (int i = 0; i < TABS; ++i) {
        int tx = i < 5 ? kTabLeftX : width - kTabRightInset;
        DrawGumpArtInto(kTabArt[i][i == currentTab ? 0 : 1], tx, kTabTop + kTabStep * (i % 5), *picture);
    }
    const Rect clip{0, 0, picture->width, picture->height};
    if (currentTab >= 0 && currentTab < TABS) {
        const CUnicodeString& caption = tabCaption[currentTab];
        int w = OptionTextWidth(caption);
        // Half of the space left over goes before the caption: in a width of 640, a caption 100
        // wide starts at 270.
        DrawOptionText(*picture, caption, (width - w) / 2, kCaptionY, width, clip);
        DrawOptionText(*picture, tabDescription[currentTab], kDescriptionX, kDescriptionY, width - 150, clip);
    }
    WalkRows([&](OptionItem* item, int top, int) {
        item->Draw(*picture, top, clip);
        return false;
    });
    drawn = 0;
}

void OptionsGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        // The copied size is the smaller of window and picture, so a window larger than its frame
        // does not read past the pixels.
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, picture->Pixels(), picture->width,
                         std::min<int>(width, picture->width), std::min<int>(height, picture->height), r.left,
                         r.top, clip);
    }
    // Only the children of page 0 and of the window's page, oldest first.
    for (CGump* child = pLastChild; child; child = child->pPrev) {
        if (!CheckGump(child, "OptionsGump::Draw", "pGump", "breaking out.")) {
            break;
        }
        if (ShownOnPage(child, page)) {
            child->Draw(clip);
        }
    }
}

bool OptionsGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void OptionsGump::HandleLButtonDown(int px, int py) {
    // The press point is kept for HandleMouseDrag, which uses it whenever no row takes the press,
    // a press on a tab included.
    buttonDown = true;
    pressX = px;
    pressY = py;
    BringToFront(false);
    for (int i = 0; i < TABS; ++i) {
        int tx = i < 5 ? kTabLeftX : width - kTabRightInset;
        int ty = kTabTop + kTabStep * (i % 5);
        int art = kTabArt[i][i == currentTab ? 0 : 1];
        int w = 0;
        int h = 0;
        GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
        // The pixel test makes the tab's drawn shape count rather than its rectangle. A press on
        // an empty corner falls through to the rows or to moving the window.
        if (px >= tx && py >= ty && px < tx + w && py < ty + h &&
            GetGumpArtPixel(art, px - tx, py - ty) != 0) {
            SelectTab(i);
            return;
        }
    }
    dragged = nullptr;
    WalkRows([&](OptionItem* item, int top, int h) {
        // Only the height is tested here; the item judges the horizontal position. When Click
        // returns true the item keeps the mouse until release, and the stored top lets later drags
        // be measured against the same row. Returning true ends the walk, as no other row can lie
        // at this height.
        if (py >= top && py < top + h) {
            if (item->Click(px, py, top)) {
                dragged = item;
                draggedTop = top;
            }
            return true;
        }
        return false;
    });
}

void OptionsGump::HandleLButtonUp(int, int) {
    buttonDown = false;
    dragged = nullptr;
    MouseManager::ReleaseCaptureOf(this);
}

void OptionsGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void OptionsGump::HandleMouseDrag(int px, int py) {
    if (!buttonDown) {
        return;
    }
    // The item that accepted the press receives the further positions, even when the mouse has
    // left its row. Otherwise the window moves by the distance from the press point.
    if (dragged) {
        dragged->Click(px, py, draggedTop);
    } else {
        Move(px - pressX, py - pressY, true);
    }
}

// --- Buttons ---

void OptionsGump::HandleButtonPress(int param) {
    KVReport::print("OptionsGump::HandleButtonPress: begin. param=%d\n", param);
    // HandleChildChanged writes a captured key into whichever macro is current. If the key field
    // kept the focus, the next key could land in the macro just selected.
    if (param >= kParamNewMacro && param <= kParamNextMacro && CGumpManager::pFocus == pKeyCapture) {
        CGumpManager::ClearFocus();
    }
    switch (param) {
    case kParamPromptOk:
        if (passwordPrompt && settings.FilterPassword == passwordPrompt->GetText()) {
            page = kFilterPage;
        } else {
            CGumpManager::OpenMessageGump("Password incorrect!", nullptr, false, false, false);
        }
        break;
    case kParamShowProfanity:
        if (profanityEdit) {
            // Swaps the word list in for the hot spot and its label. Nothing here swaps them back,
            // so the list stays open for the life of the window.
            profanityEdit->page = kFilterPage;
        }
        if (profanityHotSpot) {
            profanityHotSpot->page = kHiddenPage;
        }
        if (profanityLabel) {
            profanityLabel->page = kHiddenPage;
        }
        break;
    case kParamChangePassword:
        page = kChangePage;
        // Both fields are emptied on each visit, so text typed before an earlier Cancel is not
        // taken over.
        newPassword->SetText("");
        newPassword->Redraw();
        newPasswordAgain->SetText("");
        newPasswordAgain->Redraw();
        break;
    case kParamChangeCancel:
        page = kFilterPage;
        break;
    case kParamChangeOk:
        // The std::string on one side makes this a comparison of characters, not of pointers. Two
        // empty fields match and set an empty password. The new password counts at once, and the
        // window's Cancel button does not take it back.
        if (std::string(newPassword->GetText()) != newPasswordAgain->GetText()) {
            CGumpManager::OpenMessageGump("Passwords did not match!", nullptr, false, false, false);
        } else {
            // For the running program; the window writes no file for it.
            settings.FilterPassword = newPassword->GetText();
            page = kFilterPage;
        }
        break;
    case kParamNewMacro:
        macros.push_back(MacroDef{});
        currentMacro = static_cast<int>(macros.size()) - 1;
        RefreshMacroPage();
        break;
    case kParamDeleteMacro:
        if (currentMacro >= 0) {
            // After the erase the same index names the macro that followed. If the last one was
            // deleted the index steps back: with three macros and index 2, two remain and it
            // becomes 1. Deleting the only macro leaves -1.
            macros.erase(macros.begin() + currentMacro);
            if (currentMacro >= static_cast<int>(macros.size())) {
                currentMacro = static_cast<int>(macros.size()) - 1;
            }
            RefreshMacroPage();
        }
        break;
    case kParamPreviousMacro:
        if (currentMacro > 0) {
            --currentMacro;
            RefreshMacroPage();
        }
        break;
    case kParamNextMacro:
        if (currentMacro >= 0 && currentMacro + 1 < static_cast<int>(macros.size())) {
            ++currentMacro;
            RefreshMacroPage();
        }
        break;
    case kParamCancel:
        // No member may be touched after this, so nothing that uses the window may be added behind
        // the switch.
        delete this;
        break;
    case kParamOk:
        Apply();
        delete this;
        break;
    case kParamApply:
        Apply();
        break;
    case kParamDefaults:
        ResetTabToDefaults();
        break;
    default:
        break;
    }
}

void OptionsGump::HandleChildChanged(CGump* child) {
    lastChanged = child;
    // With no macro selected there is nowhere to store the change, so the key, the boxes and the
    // steps are ignored.
    if (currentMacro < 0 || currentMacro >= static_cast<int>(macros.size())) {
        return;
    }
    MacroDef& m = macros[currentMacro];
    if (child == pKeyCapture && pKeyCapture) {
        m.virtualKey = capturedKey;
        // Clears bit 30 and keeps the other bits: 0x401E0001 is stored as 0x001E0001. The refresh
        // then shows the key's name, which is derived from this value.
        m.keyData = capturedKeyData & ~(1u << 30);
        RefreshMacroPage();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (child == modifierBox[i]) {
            int state = modifierBox[i]->state ? 1 : 0;
            (i == 0 ? m.ctrl : i == 1 ? m.alt : m.shift) = state;
        }
    }
    if (child == stepList && stepList) {
        // The control's steps replace the macro's whole list, so additions, removals and
        // reordering need no separate handling.
        m.actions = stepList->Steps();
    }
}

void OptionsGump::RefreshMacroPage() {
    // The reverse of HandleChildChanged: copies the current macro into the controls. Without one,
    // m is null and the controls are emptied. It must be called whenever currentMacro or the list
    // changes.
    const MacroDef* m =
        currentMacro >= 0 && currentMacro < static_cast<int>(macros.size()) ? &macros[currentMacro] : nullptr;
    // The cast is unchecked, so pKeyCapture may only ever point to a CInputControlGump, as
    // CreateMacroPage sets it.
    if (auto* field = static_cast<CInputControlGump*>(pKeyCapture)) {
        // A keyData of 0 stands for no key and shows an empty field. Longer names are cut to 20
        // characters for display; the macro itself is not affected.
        std::string name = m && m->keyData ? MacroKeyName(m->keyData) : std::string();
        field->SetText(name.substr(0, kKeyNameShown).c_str());
        field->Redraw();
    }
    const int flags[3] = {m ? m->ctrl : 0, m ? m->alt : 0, m ? m->shift : 0};
    for (int i = 0; i < 3; ++i) {
        if (modifierBox[i]) {
            modifierBox[i]->state = flags[i] ? 1 : 0;
            modifierBox[i]->Render();
        }
    }
    if (stepList) {
        stepList->ShowSteps(m ? m->actions : std::vector<MacroAction>{});
    }
}

// --- Apply and defaults ---

void OptionsGump::Apply() {
    KVReport::print("OptionsGump::Apply: begin.\n");
    KVReport::print("OptionsGump::Apply: handle generic items.\n");
    // Cleared before any setter runs, so the test at the end reports only changes made by this
    // Apply and not those of an earlier one.
    optionRestartNotice = false;
    for (const auto& item : items) {
        item->Apply();
    }
    KVReport::print("OptionsGump::Apply: handle macros.\n");
    // The window keeps its own copy, so editing can go on after Apply without touching the macros
    // in use.
    macroList = macros;
    KVReport::print("OptionsGump::Apply: save macros.\n");
    KVReport::print("OptionsGump::Apply: handle filters.\n");
    if (passwordBox) {
        SetBoolOption("FilterPWOn", passwordBox->state);
    }
    if (ignoreEdit) {
        // The list is rebuilt from the control, which is how names deleted there disappear. The
        // old entries must be cleared first, or they would remain beside the new ones.
        ignoreList.clear();
        for (const auto& [name, serial] : ignoreEdit->Entries()) {
            AddIgnoredPlayer(name.substr(0, IGNORE_NAME_FIELD - 1), static_cast<uint32_t>(serial));
        }
    }
    if (obscenityBox) {
        SetBoolOption("ObscenityFilter", obscenityBox->state);
    }
    if (profanityEdit) {
        obscenityList.clear();
        // Every word but the empty line at the end (a full list has none, and keeps its last word).
        for (UnicodeEditLine* line = profanityEdit->firstLine; line; line = line->next) {
            std::u16string word = line->control->GetText();
            if (!word.empty()) {
                // Words are cut to the maximum length before they are added.
                AddObsceneWord(word.substr(0, MAX_OBSCENE_WORD_LENGTH));
            }
        }
    }
    KVReport::print("OptionsGump::Apply: save filters.\n");
    SaveList(0);
    SaveList(1);
    KVReport::print("OptionsGump::Apply: save config options.\n");
    // Nothing is written before the world has been entered (the files are the character's).
    if (inGameFlag) {
        // The desktop save writes the macros and all options first.
        CGumpManager::SaveDesktop();
    }
    InvalidateAll();
    if (optionRestartNotice) {
        std::string notice = Narrow(restartNotice);
        CGumpManager::OpenMessageGump(notice.c_str(), nullptr, false, false, false);
    }
}

void OptionsGump::ResetTabToDefaults() {
    // Cleared first so that it tells whether one of the resets below raised it; the picture is
    // repainted only in that case. Rows of other tabs keep their values.
    dirty = false;
    for (const auto& item : items) {
        if (item->tab == currentTab) {
            item->ResetToDefault();
        }
    }
    if (dirty) {
        Redraw();
    }
    // These controls are not row items and need their own reset. The ignore list and the password
    // box are left as they are. The global filter settings follow only on Apply.
    if (currentTab == FILTER_TAB && obscenityBox) {
        obscenityBox->state = 0;
        obscenityBox->Render();
    }
    if (currentTab == FILTER_TAB && profanityEdit) {
        // Takes the new first line each time round, so no pointer to a removed line is used. The
        // empty line added afterwards gives the user a place to type a word.
        while (profanityEdit->firstLine) {
            profanityEdit->RemoveLine(profanityEdit->firstLine);
        }
        profanityEdit->AddLine(u"", 0);
    }
}

void OptionsGump::ScrollStep(bool down) {
    // One step is one row, and the offset stays between 0 and maxScroll. The thumb is set even at
    // an end, which brings it back in line with the offset.
    if (down && scrollOffset < maxScroll) {
        ++scrollOffset;
    } else if (!down && scrollOffset > 0) {
        --scrollOffset;
    }
    if (scrollBar) {
        scrollBar->SetThumb(scrollOffset, maxScroll);
    }
    Redraw();
}

void OptionsGump::ScrollTo(int position, int range) {
    // Keeps the division below from dividing by zero.
    if (range <= 0) {
        return;
    }
    // Maps the position in the range to a row: position 30 of 120 with maxScroll 11 gives 330 /
    // 120, rounded down to 2. The product is formed in 64 bits so that large values do not
    // overflow, and the clamp handles positions outside the range.
    const int offset =
        std::clamp(static_cast<int>(static_cast<int64_t>(position) * maxScroll / range), 0, maxScroll);
    if (offset != scrollOffset) {
        scrollOffset = offset;
        Redraw();
    }
}

// --- Hue picker ---

void OptionsGump::OpenHuePicker(ColorOptionItem* item) {
    // A second request is dropped, and the open picker goes on serving the row that opened it.
    if (huePicker && IsLiveGump(huePicker)) {
        return; // one picker at a time
    }
    // The callback captures this window, so the destructor has to detach a picker that is still
    // open.
    huePicker = new CHueGump(kHuePickerX, kHuePickerY, kHuePreviewArt, kHuePickerStartHue,
                             [this](int hue) { SetColorFromHueGump(hue); });
    waitingItem = item;
    CGumpManager::AddGump(huePicker, nullptr);
}

void OptionsGump::SetColorFromHueGump(int hue) {
    // A hue of -1 means that nothing was chosen and leaves the row as it was. Hue rows store the
    // number itself; colour rows store entry 16 of the hue's record. Records are counted from 0
    // and hues from 1, so hue 3 reads Record(2).
    if (waitingItem && hue != -1) {
        int value = waitingItem->isHue ? hue : HueManager::Record(hue - 1).colors[16];
        if (value != waitingItem->value) {
            waitingItem->value = value;
            Redraw();
        }
    }
    // Cleared whatever the outcome, so that OpenHuePicker can open the next one. The picker is not
    // deleted here.
    waitingItem = nullptr;
    huePicker = nullptr;
}

// --- Opening ---

OptionsGump* OpenOptionsGump() {
    // Each call builds a new window and returns it without an AddGump call of its own.
    return new OptionsGump(true);
}

void RegisterOptionsWindow() {
    // The factory ignores the arguments it is given, because the constructor works out size and
    // position by itself.
    CGumpManager::RegisterGumpFactory(
        kKindOptions, [](CObj*, int, CGump*, int, int) -> CGump* { return OpenOptionsGump(); });
}

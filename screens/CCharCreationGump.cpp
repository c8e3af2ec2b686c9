/*
 * Runs the screen where a new character gets a name, gender, hair and colours, and paints its
 * preview. The choices are kept in the window as gender, style indexes with their graphics, and a
 * colours array that shares its index with the hue controls. A click on a selector opens a list, a
 * colour panel opens a hue control, and the results arrive in HandleChildChanged, which stores
 * them and has RenderPreview repaint the whole frame. Next checks and stores the name before it
 * opens the city map, and Back returns to the profession screen. Both hide this window rather than
 * delete it, so ShowCharCreationGump can bring it back with its choices.
 */
#include "screens/CCharCreationGump.h"

#include "app/KVReport.h"
#include "app/NameCheck.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CListBoxControlGump.h"
#include "gump/CScrollChoiceGump.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "screens/CHueControlGump.h"
#include "screens/CVelmMapGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"
#include "screens/ProfessionGump.h"

#include <algorithm>
#include <cstring>

// The row number is what the list, the selector and hairIndex hold, so the order here is the order
// on screen. Buns has to stay last: the male list is simply made one row shorter.
const std::array<HairStyle, kHairStyleCount> kHairStyles = {{
    {"NONE", 0, 0},
    {"Short", 8251, 8251},
    {"Long", 8252, 8252},
    {"Pony Tail", 8253, 8253},
    {"Mohawk", 8260, 8260},
    {"Pageboy", 8261, 8261},
    {"Topknot", 8266, 8266},
    {"Curly", 8263, 8263},
    {"Receding", 8264, 8264},
    {"2 Tails", 8265, 8265},
    {"Buns", 0, 8262},
}};

// Rows are in display order, not in order of graphic: index 1 is 8256 and index 2 is 8254. Graphic
// 0 in the first row means that nothing is drawn.
const std::array<FacialHairStyle, kFacialHairCount> kFacialHairStyles = {{
    {"NONE", 0},
    {"Goatee", 8256},
    {"Long beard", 8254},
    {"Short beard", 8255},
    {"Moustache", 8257},
    {"Short beard/moustache", 8267},
    {"Long beard/moustache", 8268},
    {"Vandyke", 8269},
}};

namespace {

struct PreviewArt {
    uint16_t graphic;
    int male;
    int female;
};
// Looked up by graphic, so the row order is free. Each hair graphic other than 0 in kHairStyles
// needs a row here: Short, 8251, is drawn with art 1875 on a male and 1847 on a female.
constexpr std::array<PreviewArt, 10> kHairPreview = {{
    {8251, 1875, 1847},
    {8252, 1876, 1842},
    {8253, 1879, 1845},
    {8260, 1877, 1843},
    {8261, 1871, 1844},
    {8262, 1841, 1841},
    {8263, 1873, 1839},
    {8264, 1880, 1846},
    {8265, 1870, 1836},
    {8266, 1874, 1840},
}};
// One art per graphic is enough, because RenderPreview draws facial hair on the male figure only.
constexpr std::array<std::pair<uint16_t, int>, 7> kFacialHairPreview = {{
    {8254, 1883},
    {8255, 1885},
    {8256, 1881},
    {8257, 1884},
    {8267, 1886},
    {8268, 1882},
    {8269, 1887},
}};

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kWindowArt = 1260;
// Hue controls.
constexpr int kHueX = 489;
constexpr int kHueY = 138;
constexpr int kHueWidth = 125;
constexpr int kHueHeight = 280;
constexpr int kHueArt = 3604;
// Both arrays are read with the index that also selects the entry in hueControls and colours, so
// the four must keep the same order.
constexpr std::array<int, 5> kHueModes = {0, 1, 2, 3, 4};
constexpr std::array<int, 5> kHueToolTips = {100039, 100035, 100037, 100040, 100041};
// The name line.
constexpr int kNameX = 250;
constexpr int kNameY = 63;
constexpr int kNameWidth = 210;
constexpr int kNameHeight = 30;
constexpr int kNameMaximum = 16;
constexpr int kNameFont = 5;
constexpr int kNameHue = 902;
constexpr int kNameInsetX = 7;
constexpr int kNameInsetY = 2;
constexpr int kNameToolTip = 100043;
// Style labels and selectors.
constexpr int kLabelWidth = 160;
constexpr int kLabelHeight = 30;
constexpr int kLabelFont = 9;
constexpr int kLabelHue = 1153;
constexpr int kSelectorWidth = 121;
constexpr int kSelectorHeight = 24;
constexpr int kSelectorMaximum = 10;
constexpr int kSelectorHue = 902;
constexpr int kSelectorArt = 253;
constexpr int kColumnX = 97;
constexpr int kHairLabelY = 140;
constexpr int kHairSelectorY = 154;
constexpr int kFacialLabelY = 185;
constexpr int kFacialSelectorY = 199;
constexpr int kHairFont = 9;
constexpr int kFacialFont = 1;
constexpr int kHairToolTip = 100036;
constexpr int kFacialToolTip = 100037;
// Drop-down lists.
constexpr int kHairListWidth = 130;
constexpr int kFacialListX = 100;
constexpr int kFacialListWidth = 170;
constexpr int kListFrameArt = 3000;
constexpr int kListHue = 902;
// Colour panels.
constexpr int kPanelX = 490;
constexpr int kPanelWidth = 130;
constexpr int kPanelHeight = 40;
constexpr int kPanelArt = 3500;
// Gender buttons.
constexpr int kGenderX = 310;
constexpr int kGenderY = 408;
constexpr int kGenderToolTip = 100038;
constexpr int kMaleArt = 1808;
constexpr int kMalePressedArt = 1810;
constexpr int kMaleHoverArt = 1809;
constexpr int kFemaleArt = 1805;
constexpr int kFemalePressedArt = 1807;
constexpr int kFemaleHoverArt = 1806;
// Next and Back.
constexpr int kNextX = 610;
constexpr int kNextY = 445;
constexpr int kBackX = 586;
constexpr int kBackY = 445;
// The preview.
constexpr int kPreviewX = 238;
constexpr int kPreviewY = 98;
constexpr int kMaleBody = 1889;
constexpr int kFemaleBody = 1888;
constexpr int kMaleUnder = 1890;
constexpr int kFemaleUnder = 1891;
constexpr int kMalePants = 1848;
constexpr int kFemaleSkirt = 1892;
constexpr int kMaleShirt = 1849;
constexpr int kFemaleShirt = 1812;
constexpr int kColumnFrameArt = 3600;
constexpr int kLeftColumnX = 82;
constexpr int kRightColumnX = 475;
constexpr int kColumnY = 125;
constexpr int kColumnWidth = 151;
constexpr int kColumnHeight = 310;
struct Decoration {
    int art;
    int x;
    int y;
};
constexpr std::array<Decoration, 5> kDecorations = {{
    {1800, 238, 98},
    {1801, 280, 53},
    {1802, 240, 73},
    {1803, 247, 73},
    {1804, 463, 73},
}};
constexpr int kSwatchX = 490;
constexpr int kSwatchY = 154;
// The step equals the distance between the colour panels, which the constructor puts at y 140,
// 185, 230, 275 and 320. The swatches then start at 154, 199, 244, 289 and 334, each 14 below the
// top of its panel.
constexpr int kSwatchStep = 45;
constexpr int kSwatchWidth = 121;
constexpr int kSwatchHeight = 24;

constexpr const char* kTooShortText = "Your character name is too short.";
constexpr const char* kUnacceptableText = "Unacceptable name.";
constexpr int kMinNameLength = 2;

// The screen constructed last. Use LiveCharCreationGump to read it, which also asks whether the
// window is still live.
CCharCreationGump* liveCreation = nullptr;

// The button's constructor takes only the resting and pressed art, so the hover art is set
// afterwards; note that pressed comes before hover in the arguments.
CButtonGump* Button(CGump* w, int x, int y, int art, int pressed, int hover, int tip, ButtonCallback cb) {
    auto* b = new CButtonGump(x, y, w, static_cast<int>(ButtonMode::Push), 0, cb, art, pressed, 0);
    b->hoverArt = hover;
    b->toolTipId = tip;
    CGumpManager::AddGump(b, w);
    return b;
}

CInputControlGump* Label(CGump* w, const char* text, int x, int y, int tip) {
    auto* l = new CInputControlGump(x, y, w, kLabelWidth, kLabelHeight, CInputControlGump::kKindReadOnly, 40,
                                    kLabelFont, kLabelHue, false, false, false);
    l->SetText(text);
    l->toolTipId = tip;
    l->Redraw();
    CGumpManager::AddGump(l, w);
    return l;
}

// No text is set and nothing is redrawn here, because UpdateSelectors does both once the style
// indexes are known.
CSelectableLineGump* Selector(CGump* w, int y, int font, int tip) {
    auto* s = new CSelectableLineGump(kColumnX, y, w, kSelectorWidth, kSelectorHeight,
                                      CInputControlGump::kKindReadOnly, kSelectorMaximum, font, kSelectorHue,
                                      false, false, false);
    s->iconArt = kSelectorArt;
    s->toolTipId = tip;
    CGumpManager::AddGump(s, w);
    return s;
}

CPanelChoiceGump* Panel(CGump* w, const char* label, int y, int tip) {
    auto* p = new CPanelChoiceGump(kPanelX, y, kPanelWidth, kPanelHeight, w, nullptr, kPanelArt, false);
    p->AddEntry(0, label, 0);
    p->toolTipId = tip;
    p->Render();
    CGumpManager::AddGump(p, w);
    return p;
}

// Paints one layer of the figure. The position is the same for each layer, so the pieces stack and
// a later call covers an earlier one. A hue of 0 or below draws the art in its own colours.
void DrawHued(int art, int hue, Bitmap16& picture) {
    const Rect all{0, 0, picture.width, picture.height};
    if (hue <= 0) {
        DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), all, kPreviewX, kPreviewY,
                           picture.Pixels(), picture.width, picture.height);
        return;
    }
    // The span hue is shared drawing state, so the old value is put back after the draw. Hues
    // count from 1 here and from 0 in SetSpanHue: hue 1 is passed as 0.
    const int saved = GetSpanHue();
    SetSpanHue(hue - 1);
    DrawGumpArtClipped(SpanHueOpaque, static_cast<uint32_t>(art), all, kPreviewX, kPreviewY, picture.Pixels(),
                       picture.width, picture.height);
    SetSpanHue(saved);
}

} // namespace

int HairPreviewArt(uint16_t graphic, bool female) {
    for (const PreviewArt& p : kHairPreview) {
        if (p.graphic == graphic) {
            return female ? p.female : p.male;
        }
    }
    // 0 when the table has no row for the graphic.
    return 0;
}

int FacialHairPreviewArt(uint16_t graphic) {
    for (const auto& p : kFacialHairPreview) {
        if (p.first == graphic) {
            return p.second;
        }
    }
    return 0;
}

CCharCreationGump* LiveCharCreationGump() {
    return liveCreation && IsLiveGump(liveCreation) ? liveCreation : nullptr;
}

CCharCreationGump::CCharCreationGump() : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight) {
    gumpName = "CharCreation gump";
    gumpArt = kWindowArt;
    toolTipId = -1;
    liveCreation = this;
    // RenderPreview paints into frame 0 and does nothing without it, so the frame has to exist
    // before the end of this constructor.
    CreateFrame(0, kScreenWidth, kScreenHeight);
    // 1. The hue controls; shirt and pants start at a random colour.
    for (int k = 0; k < kHueControls; ++k) {
        hueControls[k] = new CHueControlGump(kHueX, kHueY, kHueWidth, kHueHeight, kHueModes[k], this, kHueArt,
                                             k == Shirt || k == Pants);
        hueControls[k]->toolTipId = kHueToolTips[k];
        hueControls[k]->visible = 0;
        // The control picks the starting hue, and copying it here makes the first preview agree
        // with what the control shows.
        colours[k] = hueControls[k]->value;
    }
    // 2. The name line.
    nameLine =
        new CInputControlGump(kNameX, kNameY, this, kNameWidth, kNameHeight, CInputControlGump::kKindText,
                              kNameMaximum, kNameFont, kNameHue, true, false, false);
    nameLine->nameCharactersOnly = 1;
    nameLine->toolTipId = kNameToolTip;
    nameLine->leftMargin = kNameInsetX;
    nameLine->topMargin = kNameInsetY;
    nameLine->Redraw();
    CGumpManager::AddGump(nameLine, this);
    // 3, 4. The style labels and selectors.
    hairLabel = Label(this, "Hair Style", kColumnX, kHairLabelY, kHairToolTip);
    hairSelector = Selector(this, kHairSelectorY, kHairFont, kHairToolTip);
    facialHairLabel = Label(this, "Facial Hair Style", kColumnX, kFacialLabelY, kFacialToolTip);
    facialHairSelector = Selector(this, kFacialSelectorY, kFacialFont, kFacialToolTip);
    // 5. The colour panels.
    skinPanel = Panel(this, "Skin Tone", 140, 100039);
    shirtPanel = Panel(this, "Shirt Color", 185, 100040);
    pantsPanel = Panel(this, "Pants Color", 230, 100041);
    skirtPanel = Panel(this, "Skirt Color", 230, 100042);
    // The skirt panel lies at the same place as the pants panel, and both lead to the Pants
    // colour. ToggleGender shows one and hides the other.
    skirtPanel->visible = 0;
    hairPanel = Panel(this, "Hair Color", 275, 100035);
    facialHairPanel = Panel(this, "Facial Hair Color", 320, 100037);
    // The hue grids stand over the panels.
    for (CHueControlGump* c : hueControls) {
        CGumpManager::AddGump(c, this);
    }
    // 6. Gender. 7. Next and Back.
    maleButton = Button(this, kGenderX, kGenderY, kMaleArt, kMalePressedArt, kMaleHoverArt, kGenderToolTip,
                        CharCreationGenderCallback);
    femaleButton = Button(this, kGenderX, kGenderY, kFemaleArt, kFemalePressedArt, kFemaleHoverArt,
                          kGenderToolTip, CharCreationGenderCallback);
    // Both gender buttons share one position, so one of them must be hidden; the visible one shows
    // the current gender.
    femaleButton->visible = 0;
    nextButton = Button(this, kNextX, kNextY, 5540, 5542, 5541, 100045, CharNameNextCallback);
    backButton = Button(this, kBackX, kBackY, 5537, 5539, 5538, 100044, CharCreationBackCallback);
    // 8. The side buttons.
    AddLoginScreenButtons(this);
    // The graphics are derived from the starting indexes, since RenderPreview draws from the
    // graphics and not from the indexes.
    hairGraphic = kHairStyles[static_cast<size_t>(hairIndex)].femaleGraphic;
    facialHairGraphic = kFacialHairStyles[static_cast<size_t>(facialHairIndex)].graphic;
    // RenderPreview also does this, but it returns early without a frame, and the selectors need
    // their text in that case too.
    UpdateSelectors();
    // 9. The preview.
    RenderPreview();
    CGumpManager::pFocus = nameLine;
}

CCharCreationGump::~CCharCreationGump() {
    // A newer screen may have taken the pointer, and that one must stay registered.
    if (liveCreation == this) {
        liveCreation = nullptr;
    }
    ForgetLoginWindow(this);
}

// The indexes are the source, and text and value are rewritten from them. When ToggleGender resets
// the hair index to 0, this is what makes the selector read NONE.
void CCharCreationGump::UpdateSelectors() {
    hairSelector->SetText(kHairStyles[static_cast<size_t>(hairIndex)].name);
    hairSelector->value = hairIndex;
    hairSelector->Redraw();
    facialHairSelector->SetText(kFacialHairStyles[static_cast<size_t>(facialHairIndex)].name);
    facialHairSelector->value = facialHairIndex;
    facialHairSelector->Redraw();
}

void CCharCreationGump::RenderPreview() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    // 1. The body; nothing more without it.
    picture->Fill(0);
    const bool female = gender == 1;
    const int body = female ? kFemaleBody : kMaleBody;
    int bw = 0;
    int bh = 0;
    GetGumpArtSize(static_cast<uint32_t>(body), &bw, &bh);
    // A size of 0 means there is no body art to draw on. The selectors are still brought up to
    // date, since they do not depend on the picture.
    if (bw == 0 || bh == 0) {
        UpdateSelectors();
        return;
    }
    // 2. The two column frames. 3. The decorations.
    DrawFramedBackgroundAt(kLeftColumnX, kColumnY, kColumnWidth, kColumnHeight, kColumnFrameArt, *picture, 1);
    DrawFramedBackgroundAt(kRightColumnX, kColumnY, kColumnWidth, kColumnHeight, kColumnFrameArt, *picture,
                           1);
    for (const Decoration& d : kDecorations) {
        DrawGumpArtInto(d.art, d.x, d.y, *picture);
    }
    // 4. The paper doll.
    DrawHued(body, colours[Skin], *picture);
    DrawHued(female ? kFemaleUnder : kMaleUnder, 0, *picture);
    DrawHued(female ? kFemaleSkirt : kMalePants, colours[Pants], *picture);
    DrawHued(female ? kFemaleShirt : kMaleShirt, colours[Shirt], *picture);
    if (hairGraphic != 0) {
        DrawHued(HairPreviewArt(hairGraphic, female), colours[Hair], *picture);
    }
    // The chosen graphic is kept while the figure is female, so switching back to male shows the
    // same beard again.
    if (facialHairGraphic != 0 && !female) {
        DrawHued(FacialHairPreviewArt(facialHairGraphic), colours[FacialHair], *picture);
    }
    // 5. The swatches.
    const std::array<int, 5> swatchOrder = {Skin, Shirt, Pants, Hair, FacialHair};
    for (int k = 0; k < 5; ++k) {
        // Facial hair must stay last in swatchOrder, because a female figure ends the loop there,
        // as its panel is hidden.
        if (k == 4 && female) {
            break;
        }
        const int sy = kSwatchY + kSwatchStep * k;
        // The far corner is given as the last pixel: the first swatch runs from x 490 to 490 + 121
        // - 1 = 610 and from y 154 to 154 + 24 - 1 = 177.
        FillRect16(kSwatchX, sy, kSwatchX + kSwatchWidth - 1, sy + kSwatchHeight - 1,
                   HueSwatchColour(colours[static_cast<size_t>(swatchOrder[static_cast<size_t>(k)])]),
                   *picture);
    }
    // 6. The selectors.
    UpdateSelectors();
}

void CCharCreationGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

void CCharCreationGump::HandleLButtonDown(int px, int py) {
    grabX = px;
    grabY = py;
}

void CCharCreationGump::HandleLButtonUp(int, int) {
    grabX = 0;
    grabY = 0;
}

void CCharCreationGump::HandleRButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

// The five hue controls share one position and size, so the one asked for is brought to the front,
// over others that may still be open.
void CCharCreationGump::ShowHueControl(int which) {
    CHueControlGump* c = hueControls[static_cast<size_t>(which)];
    c->visible = 1;
    c->Render();
    c->BringToFront(true);
}

// Tells the children apart by pointer. The panels and the skirt only open a hue control; the
// selectors and the hue controls deliver a new value, which is stored and leads to a new preview.
void CCharCreationGump::HandleChildChanged(CGump* child) {
    if (!child) {
        return;
    }
    if (child == hairPanel) {
        ShowHueControl(Hair);
    } else if (child == facialHairPanel) {
        if (gender == 0) {
            ShowHueControl(FacialHair);
        }
    } else if (child == skinPanel) {
        ShowHueControl(Skin);
    } else if (child == shirtPanel) {
        ShowHueControl(Shirt);
    } else if (child == pantsPanel || child == skirtPanel) {
        ShowHueControl(Pants);
    } else if (child == hairSelector) {
        ChooseHair(hairSelector->value);
    } else if (child == facialHairSelector) {
        ChooseFacialHair(facialHairSelector->value);
    } else {
        for (int k = 0; k < kHueControls; ++k) {
            if (child == hueControls[static_cast<size_t>(k)]) {
                // The control's place in the array is also the place of its colour, so no mapping
                // is needed.
                colours[static_cast<size_t>(k)] = hueControls[static_cast<size_t>(k)]->value;
                RenderPreview();
            }
        }
    }
}

void CCharCreationGump::ChooseHair(int index) {
    // The highest index allowed. With the 11 rows of the table that is 10 for a female and 9 for a
    // male, which shuts out Buns. An index outside the range changes nothing.
    const int last = gender == 1 ? kHairStyleCount - 1 : kHairStyleCount - 2;
    if (index < 0 || index > last) {
        return;
    }
    hairIndex = index;
    // The female column serves both genders: the two columns differ only for Buns, which a male
    // cannot choose.
    hairGraphic = kHairStyles[static_cast<size_t>(index)].femaleGraphic;
    RenderPreview();
}

void CCharCreationGump::ChooseFacialHair(int index) {
    if (index < 0 || index >= kFacialHairCount) {
        return;
    }
    facialHairIndex = index;
    facialHairGraphic = kFacialHairStyles[static_cast<size_t>(index)].graphic;
    RenderPreview();
}

// Opens the drop-down list for a selector. Other children, and the facial hair selector of a
// female, leave selector null and open nothing.
void CCharCreationGump::HandleChildClicked(CGump* child) {
    CSelectableLineGump* selector = nullptr;
    int x = kColumnX;
    int w = kHairListWidth;
    int count = 0;
    if (child == hairSelector) {
        selector = hairSelector;
        count = gender == 1 ? kHairStyleCount : kHairStyleCount - 1;
    } else if (child == facialHairSelector && gender == 0) {
        selector = facialHairSelector;
        x = kFacialListX;
        w = kFacialListWidth;
        count = kFacialHairCount;
    }
    if (!selector) {
        return;
    }
    // The list is added without a parent, yet the selector's y can be used as it is because this
    // window was constructed at 0, 0.
    auto* list =
        new CListBoxControlGump(x, selector->y, kListFrameArt, w, 10, 0, selector->font, kListHue, 0);
    for (int i = 0; i < count; ++i) {
        // The item number is the row in the style table, the same number that ChooseHair and
        // ChooseFacialHair expect.
        list->AddItem(i, selector == hairSelector ? kHairStyles[static_cast<size_t>(i)].name
                                                  : kFacialHairStyles[static_cast<size_t>(i)].name);
    }
    list->targetControl = selector;
    list->visible = 1;
    list->Redraw(-1);
    CGumpManager::AddGump(list, nullptr);
    // The list takes the capture from the click that opened it, so the mouse movement that follows
    // goes to the list and not to this window.
    MouseManager::SetCapture(list);
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    // One drag is passed in by hand so that the list reacts to the pointer before it moves. The
    // position is made relative to the list: a pointer at 120, 160 over a list at 97, 154 becomes
    // 23, 6.
    list->HandleMouseDrag(mx - list->x, my - list->y);
}

void CCharCreationGump::ToggleGender() {
    // Switches between 0, male, and 1, female; this relies on gender holding no other value.
    gender = 1 - gender;
    const bool male = gender == 0;
    maleButton->visible = male ? 1 : 0;
    femaleButton->visible = male ? 0 : 1;
    // Buns exists for females only, so a male falls back to row 0, no hair. Other styles are kept,
    // as both genders have them.
    if (male && hairIndex == kBunsIndex) {
        hairIndex = 0;
        hairGraphic = 0;
    }
    facialHairSelector->visible = male ? 1 : 0;
    facialHairLabel->visible = male ? 1 : 0;
    facialHairPanel->visible = male ? 1 : 0;
    pantsPanel->visible = male ? 1 : 0;
    skirtPanel->visible = male ? 0 : 1;
    if (!male) {
        // The facial hair colours may be open at this moment, and hiding their panel alone would
        // leave the hue control on screen.
        hueControls[FacialHair]->visible = 0;
    }
    RenderPreview();
}

void CCharCreationGump::HandleEnter() {
    CharNameNextCallback(this);
}

void CCharCreationGump::HandleEscape() {
    CharCreationBackCallback(this);
}

void CharCreationGenderCallback(CGump* window) {
    // The window passed in is only compared with the live screen, not read, so a call for a screen
    // that is gone does nothing.
    if (auto* gump = LiveCharCreationGump(); gump && gump == window) {
        gump->ToggleGender();
    }
}

void CharNameNextCallback(CGump* window) {
    auto* gump = LiveCharCreationGump();
    if (!gump || gump != window) {
        return;
    }
    const char* name = gump->Name();
    // Length is tested first, so a name of one character gets the "too short" message and a name
    // of two goes on to IsInvalidName. In both refusals the screen is hidden and handed to the
    // message, with its choices intact.
    if (std::strlen(name) < static_cast<size_t>(kMinNameLength)) {
        gump->visible = 0;
        OpenLoginMessage(kTooShortText, gump, false);
        return;
    }
    if (IsInvalidName(name)) {
        gump->visible = 0;
        OpenLoginMessage(kUnacceptableText, gump, false);
        return;
    }
    gump->visible = 0;
    // The name is stored only after both checks have passed and before the map opens.
    StoreCreationPlayerName(name);
    // A city map that is still live is kept, so going Back and Next again does not create a second
    // one.
    if (!LiveCityMap()) {
        auto* map = new CVelmMapGump(gump, kCityMapArt);
        CGumpManager::AddGump(map, nullptr);
        AddLoginScreenButtons(map);
        LoginFlow.cityMap = map;
    }
}

void CharCreationBackCallback(CGump* window) {
    auto* gump = LiveCharCreationGump();
    if (!gump || gump != window) {
        return;
    }
    // A live profession screen is shown again as it was left; a new one is opened only when there
    // is none.
    if (ProfessionGump* profession = LiveProfessionGump()) {
        profession->visible = 1;
    } else {
        OpenProfessionGump();
    }
    gump->visible = 0;
}

CCharCreationGump* ShowCharCreationGump() {
    // A live screen is reused, so the name, styles and colours chosen earlier are still there. The
    // focus is set again because another screen may have taken it; the constructor does the same
    // for a new screen.
    if (CCharCreationGump* live = LiveCharCreationGump()) {
        live->visible = 1;
        CGumpManager::pFocus = live->nameLine;
        return live;
    }
    auto* gump = new CCharCreationGump();
    CGumpManager::AddGump(gump, nullptr);
    LoginFlow.appearanceScreen = gump;
    return gump;
}

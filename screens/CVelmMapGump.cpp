/*
 * Draws the starting-city map into one picture, tracks the hovered and chosen places, and ends
 * character creation by sending the request. Mouse handlers turn a point into a place through
 * PlaceAt, update the state and call Render, which rebuilds the picture from it. OK and a
 * completed double click both reach CityMapOkCallback, which gathers looks, place, slot and name
 * into shared state and then copies the request values from it. StoreCreationPlayerName has to run
 * before that, since the name is read from a file-level string. Both button callbacks ignore a
 * window that is not the live map.
 */
#include "screens/CVelmMapGump.h"

#include "app/CharData.h"
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/HTMLBox.h"
#include "gump/MouseManager.h"
#include "net/LoginConnect.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/UnicodeFont.h"
#include "screens/CCharCreationGump.h"
#include "screens/CLoginGump.h"
#include "screens/CharCreationInfo.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"

#include <algorithm>
#include <string>

// The index is the place number everywhere: CityOffered filters on it, CityDescription counts to
// it and OK uses it as a row of the server's list, so reordering the rows changes what is sent.
// Coordinates are pixels of the window's picture, not offsets from the map art's corner.
const std::array<CityPlace, kCityCount> kCityPlaces = {{
    {"Brackwater", 101, 143},
    {"Velmora", 247, 96},
    {"Harrowmere", 173, 203},
    {"Stonereach", 335, 160},
    {"Ashford", 200, 307},
    {"Greymoor", 335, 252},
    {"Saltmarsh", 161, 396},
    {"Thornwick", 99, 247},
    {"Eastwatch", 277, 133},
}};

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kHitExtraWidth = 200;
constexpr int kHitExtraHeight = 150;
constexpr int kMapX = 57;
constexpr int kMapY = 49;
constexpr int kBorderArt = 5536;
constexpr int kBorderX = 0;
constexpr int kBorderY = 4;
constexpr int kMarkerArt = 1209;
constexpr int kMarkerHighlightArt = 1210;
constexpr int kPlace3MarkerX = 395;
constexpr int kNameFont = 3;
constexpr int kHighlightHue = 1153;
constexpr int kHoverHue = 153;
constexpr int kNameHue = 88;
constexpr uint32_t kDescriptionStyle = 8194;
constexpr int kDescriptionX = 452;
constexpr int kDescriptionY = 60;
constexpr int kDescriptionWidth = 173;
constexpr int kDescriptionHeight = 367;
constexpr const char* kSectionName = "citytext";
constexpr const char* kEndEntry = ".END";
constexpr int kFirstPredefinedPlace = 1;
constexpr int kLastPredefinedPlace = 4;
constexpr uint16_t kNewSpeechHue = 90;
constexpr uint16_t kNewEmoteHue = 549;
constexpr uint8_t kNoStartingPlace = 0xFF;

CVelmMapGump* liveMap = nullptr;
std::string creationPlayerName;

// Ignores case, so ".end" also matches; subtracting 32 turns an ASCII small letter into its
// capital. The length test keeps the four reads inside the string and leaves an entry such as
// ".ENDS" as ordinary text.
bool IsEnd(const CUnicodeString* s) {
    if (!s || s->GetLength() != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        char16_t c = s->GetBuffer()[i];
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        }
        if (c != static_cast<char16_t>(kEndEntry[i])) {
            return false;
        }
    }
    return true;
}

LanguageSection* CitySection() {
    return LanguageManager::loadSection(kSectionName, static_cast<const LanguageCode*>(nullptr), kSectionName,
                                        false, false, false);
}

} // namespace

bool CityOffered(int place, bool custom) {
    if (place < 0 || place >= kCityCount) {
        return false;
    }
    // Place 2, the default choice, lies within 1 to 4 and is therefore offered to either kind of
    // profession; a range without it would open the map on a place that is not drawn.
    return custom || (place >= kFirstPredefinedPlace && place <= kLastPredefinedPlace);
}

// Makes one pass, counting end markers until the wanted run opens. With the entries "intro",
// ".END", "a", "b", ".END", place 0 skips "intro", opens at the first marker and returns "a" and
// "b" joined at the second; place 1 opens at the second marker, finds nothing and returns an empty
// string.
std::u16string CityDescription(LanguageSection* section, int place) {
    if (!section || place < 0) {
        return {};
    }
    int ends = 0;
    std::u16string text;
    bool inRun = false;
    for (int i = 0; i < section->getCount(); ++i) {
        const CUnicodeString* s = section->getStr(i, true);
        if (IsEnd(s)) {
            if (inRun) {
                return text;
            }
            if (++ends == place + 1) {
                inRun = true;
            }
            continue;
        }
        if (inRun && s) {
            if (!text.empty()) {
                text += u"\n\n";
            }
            text.append(s->GetBuffer(), static_cast<size_t>(s->GetLength()));
        }
    }
    // A run that reaches the last entry without a closing marker still counts, so the final place
    // needs no trailing ".END".
    return inRun ? text : std::u16string();
}

void StoreCreationPlayerName(const char* name) {
    creationPlayerName = name ? std::string(name).substr(0, LoginFlowState::kSlotTextBytes - 1) : "";
}

// Marks the slots the list's rows refer to, ignoring numbers outside the array, and takes the
// first unmarked one: rows using 0, 1 and 3 give 2. When all are taken the last index comes back,
// so the result stays below kSlotCount.
int FirstFreeCharacterSlot() {
    CLoginGump* list = LiveCharacterList();
    if (!list) {
        return 0;
    }
    std::array<bool, LoginFlowState::kSlotCount> used{};
    for (int slot : list->slotOfRow) {
        if (slot >= 0 && slot < static_cast<int>(used.size())) {
            used[static_cast<size_t>(slot)] = true;
        }
    }
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(used.size()) - 1;
}

CVelmMapGump* LiveCityMap() {
    return liveMap && IsLiveGump(liveMap) ? liveMap : nullptr;
}

CVelmMapGump::CVelmMapGump(CGump* o, int art)
    : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight), owner(o), mapArt(art) {
    gumpName = "map gump";
    liveMap = this;
    chosenName = kCityPlaces[static_cast<size_t>(chosen)].name;
    // The frame has to exist before Render, which draws into frame 0 and returns at once without
    // it.
    CreateFrame(0, kScreenWidth, kScreenHeight);
    okButton = new CButtonGump(610, 445, this, static_cast<int>(ButtonMode::Push), 0, CityMapOkCallback, 5540,
                               5542, 0);
    okButton->hoverArt = 5541;
    CGumpManager::AddGump(okButton, this);
    backButton = new CButtonGump(586, 445, this, static_cast<int>(ButtonMode::Push), 0, CityMapBackCallback,
                                 5537, 5539, 0);
    backButton->hoverArt = 5538;
    CGumpManager::AddGump(backButton, this);
    ShowDescription();
    Render();
}

CVelmMapGump::~CVelmMapGump() {
    // Another map may have taken over liveMap since; the pointer is cleared only while it still
    // names this one.
    if (liveMap == this) {
        liveMap = nullptr;
    }
    ForgetLoginWindow(this);
}

void CVelmMapGump::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    // Wiping first removes the previous marker and name colours. Map art, border, markers and
    // names then follow in that order, each drawn over the last.
    picture->Fill(0);
    DrawGumpArtInto(mapArt, kMapX, kMapY, *picture);
    DrawGumpArtInto(kBorderArt, kBorderX, kBorderY, *picture);
    const Rect clip{0, 0, picture->width, picture->height};
    for (int i = 0; i < kCityCount; ++i) {
        if (!CityOffered(i, customProfession)) {
            continue;
        }
        const CityPlace& p = kCityPlaces[static_cast<size_t>(i)];
        DrawGumpArtInto(i == highlighted ? kMarkerHighlightArt : kMarkerArt, i == 3 ? kPlace3MarkerX : p.x,
                        p.y, *picture);
        // Highlight wins over hover, so the highlighted place keeps its hue under the pointer.
        const int hue = i == highlighted ? kHighlightHue : i == hovered ? kHoverHue : kNameHue;
        int w = 0;
        int h = 0;
        int base = 0;
        FontManager::GetStringInfo(kNameFont, p.name, w, h, base);
        FontManager::DrawStringBufEllips(p.x, p.y + base, kNameFont, hue, p.name, picture->Pixels(),
                                         picture->width, clip);
    }
}

int CVelmMapGump::PlaceAt(int px, int py) const {
    for (int i = 0; i < kCityCount; ++i) {
        if (!CityOffered(i, customProfession)) {
            continue;
        }
        const CityPlace& p = kCityPlaces[static_cast<size_t>(i)];
        int w = 0;
        int h = 0;
        int base = 0;
        FontManager::GetStringInfo(kNameFont, p.name, w, h, base);
        // The box spans the name's width and one text height above and below the table's y, edges
        // included. A name measuring 50 by 12 at 247, 96 would take x 247 to 297 and y 84 to 108.
        // Where boxes overlap, the lower place number wins.
        if (px >= p.x && px <= p.x + w && py >= p.y - h && py <= p.y + h) {
            return i;
        }
    }
    return -1;
}

void CVelmMapGump::ShowDescription() {
    if (chosen < 0) {
        return;
    }
    const std::u16string text = CityDescription(CitySection(), chosen);
    if (text.empty()) {
        return;
    }
    // The box draws nothing until the Unicode fonts are mapped, which otherwise happens at the
    // first text drawn with them, later than these screens.
    if (!UnicodeFontsLoaded()) {
        LoadUnicodeFont();
    }
    // The old box goes before its replacement is built, so boxes do not pile up with each choice;
    // the live check covers one already destroyed elsewhere.
    if (description && IsLiveGump(description)) {
        delete description;
    }
    description = new HTMLBox(this, 0, kDescriptionStyle, false, true);
    description->SetText(text.c_str(), 1);
    description->SetRect(kDescriptionX, kDescriptionY, kDescriptionWidth, kDescriptionHeight);
}

void CVelmMapGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CVelmMapGump::HitTest(int px, int py) {
    // With the 640 by 480 window this reaches past the frame, up to x 839 and y 629.
    return visible && px >= 0 && py >= 0 && px < width + kHitExtraWidth && py < height + kHitExtraHeight;
}

void CVelmMapGump::HandleMouseMove(int px, int py) {
    hovered = PlaceAt(px, py);
    Render();
}

void CVelmMapGump::HandleLButtonDown(int px, int py) {
    const int hit = PlaceAt(px, py);
    if (hit >= 0 && hit != chosen) {
        chosen = hit;
        highlighted = hit;
        chosenName = kCityPlaces[static_cast<size_t>(hit)].name;
        ShowDescription();
    }
    Render();
    grabX = px;
    grabY = py;
    buttonHeld = 1;
    BringToFront(true);
    // A press while state 1 is pending is the second of a double click and moves to state 2; any
    // other press starts state 1 and its timer. The choice was updated above, so a double click on
    // a new place sends that place.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClick = platform::GetClock().TickCount();
    }
}

void CVelmMapGump::HandleMouseTick() {
    // Ends a pending first click once the double-click time has passed. If the button is still
    // down, heldTooLong makes the coming release only reset the state.
    if (clickState == 1 && platform::GetClock().TickCount() - firstClick > platform::DoubleClickTime()) {
        clickState = 0;
        if (buttonHeld) {
            heldTooLong = 1;
        }
    }
}

void CVelmMapGump::HandleLButtonUp(int, int) {
    buttonHeld = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (heldTooLong) {
        heldTooLong = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        CityMapOkCallback(this); // may hide the window under the waiting message
    }
}

void CityMapOkCallback(CGump* window) {
    CVelmMapGump* map = LiveCityMap();
    if (!map || map != window) {
        return;
    }
    // Without a live appearance window, the looks already in CharCreationInfo are sent unchanged.
    CCharCreationGump* looks = LiveCharCreationGump();
    // 1. The looks.
    if (looks) {
        const bool female = looks->gender == 1;
        CharCreationInfo.female = female;
        CharCreationInfo.skinHue = looks->colours[CCharCreationGump::Skin];
        CharCreationInfo.hairStyle = looks->hairGraphic;
        CharCreationInfo.hairHue = looks->colours[CCharCreationGump::Hair];
        CharCreationInfo.facialHairStyle = female ? 0 : looks->facialHairGraphic;
        CharCreationInfo.facialHairHue = looks->colours[CCharCreationGump::FacialHair];
        CharCreationInfo.shirtHue = looks->colours[CCharCreationGump::Shirt];
        CharCreationInfo.pantsHue = looks->colours[CCharCreationGump::Pants];
    }
    // 2. The starting place: the row of the server's list (a list too short for the place
    // number sends its last row).
    const auto& places = LoginFlow.startingPlaces;
    if (places.empty()) {
        CharCreationInfo.startingPlace = kNoStartingPlace;
    } else {
        // The row is clamped at both ends: choice 6 with five rows gives min(6, 4), row 4. What is
        // sent is that row's own index field, cut to a byte, not the row number.
        const size_t row = std::min(static_cast<size_t>(std::max(map->chosen, 0)), places.size() - 1);
        CharCreationInfo.startingPlace = static_cast<uint8_t>(places[row].index);
    }
    // 3. The slot.
    const int slot = FirstFreeCharacterSlot();
    CharCreationInfo.slot = static_cast<uint32_t>(slot);
    LoginFlow.selectedSlot = slot;
    LoginFlow.characterNames[static_cast<size_t>(slot)] = creationPlayerName;
    // 4. The new character's speech and emote hues.
    characterHues.speechHue = kNewSpeechHue;
    characterHues.emoteHue = kNewEmoteHue;
    // 5. The settings.
    settings.PlayerName = creationPlayerName;
    settings.DefaultChar = slot;
    const std::string slotText = std::to_string(slot);
    saveConfigDirective(static_cast<int>(ConfigKey::PlayerName), creationPlayerName.c_str());
    saveConfigDirective(static_cast<int>(ConfigKey::DefaultChar), slotText.c_str());
    // 6. The request.
    CharacterCreationValues v;
    const CharCreationValuesState& c = CharCreationInfo;
    v.female = c.female;
    // Attributes and skills are not set in this function; they must already be in CharCreationInfo
    // when OK is pressed.
    v.strength = c.strength;
    v.dexterity = c.dexterity;
    v.intelligence = c.intelligence;
    for (int k = 0; k < 3; ++k) {
        v.skills[k] = c.skills[k];
        v.skillValues[k] = c.skillValues[k];
    }
    v.skinHue = c.skinHue;
    v.hairStyle = c.hairStyle;
    v.hairHue = c.hairHue;
    v.facialHairStyle = c.facialHairStyle;
    v.facialHairHue = c.facialHairHue;
    v.serverIndex = static_cast<uint16_t>(LoginFlow.chosenServerId);
    v.startingPlace = c.startingPlace;
    v.shirtHue = c.shirtHue;
    v.pantsHue = c.pantsHue;
    KVReport::print("CityMapOkCallback: creating %s in slot %d.\n", creationPlayerName.c_str(), slot);
    SendCreateCharacter(v);
}

void CityMapBackCallback(CGump* window) {
    CVelmMapGump* map = LiveCityMap();
    if (!map || map != window) {
        return;
    }
    if (CCharCreationGump* looks = LiveCharCreationGump()) {
        looks->visible = 1;
    }
    map->visible = 0;
    // Both shared pointers to the map are cleared before the delete, so neither is left naming a
    // destroyed window.
    liveMap = nullptr;
    LoginFlow.cityMap = nullptr;
    delete map;
}

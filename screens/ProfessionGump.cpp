/*
 * Runs the profession window as a tree walk in which currentNode is an index into records, and
 * ShowNode, ShowDescription and Render turn it into buttons, sliders, text and a repainted frame.
 * Button clicks enter through ChooseNode; child widgets report by number to OnNotify, which then
 * copies the choices to CharCreationInfo and repaints. Buttons keep pointers into records, so that
 * vector must not grow or be replaced while they exist. The OK and Back callbacks act only on the
 * window held in liveProfession. OK hides the window, so OpenProfessionGump can show the same one
 * again, while Back deletes it.
 */
#include "screens/ProfessionGump.h"

#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "app/ShellServices.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/HTMLBox.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "screens/CCharCreationGump.h"
#include "screens/CLoginGump.h"
#include "screens/CharCreationInfo.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"
#include "screens/LoginWaysBack.h"
#include "world/SkillTable.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr const char* kSectionName = "professn";
// The frame, the decorations and the picture.
constexpr int kFrameArt = 2600;
constexpr int kFrameX = 80;
constexpr int kFrameY = 80;
constexpr int kFrameWidth = 546;
constexpr int kFrameHeight = 352;
constexpr int kBannerArt = 1419;
constexpr int kBannerX = 145;
constexpr int kBannerY = 57;
constexpr int kPictureFrameArt = 1417;
constexpr int kPictureFrameX = 222;
constexpr int kPictureFrameY = 44;
constexpr int kTopPictureArt = 5504;
constexpr int kPictureX = 231;
constexpr int kPictureY = 51;
constexpr int kPictureHitArt = 5545;
// The up button.
constexpr int kUpArt = 4506;
constexpr int kUpHoverArt = 4509;
constexpr int kUpPressedArt = 4510;
constexpr int kUpX = 200;
constexpr int kUpY = 356;
// Sliders.
constexpr int kSliderX = 500;
constexpr std::array<int, 3> kStatSliderY = {137, 167, 197};
constexpr std::array<int, 3> kSkillSliderY = {256, 289, 319};
constexpr int kStatMin = 10;
constexpr int kStatMax = 45;
// The starting values add up to the group totals, 44 + 11 + 10 = 65 here and 50 + 50 + 0 = 100 for
// the skills. A change to one of them has to be balanced by the others.
constexpr std::array<int, 3> kStatStart = {44, 11, 10};
constexpr int kSkillMin = 0;
constexpr int kSkillMax = 50;
constexpr std::array<int, 3> kSkillStart = {50, 50, 0};
// OnNotify has no case for 11 or 12, so these codes go straight to its closing copy and repaint.
constexpr int kStatGroupCode = 11;
constexpr int kSkillGroupCode = 12;
constexpr int kPickerX = 350;
constexpr const char* kPickerText = "Click here";
// The skill list.
constexpr int kListArt = 3000;
constexpr int kListWidth = 224;
constexpr int kListHeight = 214;
constexpr int kListFont = 9;
// Must stay equal to the case in OnNotify that reads the chosen row.
constexpr int kListCode = 10;
constexpr int kListX = 120;
constexpr int kListY = 137;
// The description box.
constexpr uint32_t kDescriptionStyle = 8226;
constexpr int kDescriptionX = 120;
constexpr int kDescriptionY = 137;
constexpr int kDescriptionWidth = 219;
constexpr int kDescriptionHeight = 214;
// OK and Back.
constexpr int kOkX = 610;
constexpr int kOkY = 445;
constexpr int kOkArt = 5540;
constexpr int kOkPressedArt = 5542;
constexpr int kOkHoverArt = 5541;
constexpr int kBackX = 586;
constexpr int kBackY = 445;
constexpr int kBackArt = 5537;
constexpr int kBackPressedArt = 5539;
constexpr int kBackHoverArt = 5538;
// Buttons of a level.
constexpr int kButtonX = 500;
constexpr int kButtonY = 100;
// Row k starts at 100 + 79 * k, so the fifth button is at 416 and a sixth would be at 495, below
// the 480 pixel screen.
constexpr int kButtonStep = 79;
constexpr int kMaxButtons = 5; // what fits on the screen below the first row
constexpr int kTitleWidth = 145;
constexpr int kTitleBox = 85;
constexpr int kTitleFont = 1;
constexpr int kTitleHue = 1;
constexpr uint32_t kTitleStyle = 18;
constexpr uint16_t kTitleColour = 0x1882; // dark ink on the parchment
// The stat panel.
constexpr int kPanelFont = 1;
constexpr int kPanelHue = 1;
constexpr int kPanelLabelX = 360;
constexpr int kPanelValueX = 460;
// The text rows follow the slider rows: 9 pixels below them for the stats (137 and 146) and 14 for
// the skills (256 and 270). Move both together.
constexpr std::array<int, 3> kStatRowY = {146, 176, 206};
constexpr std::array<int, 3> kSkillRowY = {270, 303, 333};
constexpr int kSkillNameRight = 440;
constexpr int kSkillValueRight = 500;
// Same order as statSliders and as the Str, Dex, Int array in ShowNode; the index is the only link
// between them.
constexpr std::array<const char*, 3> kStatLabels = {"Strength", "Dexterity", "Intelligence"};

constexpr const char* kUniqueSkillsText = "You must have three unique skills chosen!";
// Used as a format string with exactly one text argument.
constexpr const char* kMissingChildText = "Couldn't find Profession %s in profession.txt.  Please insure "
                                          "that KV is fully installed on your computer.";

// Set by the constructor and cleared by the destructor of the same window, so it names the window
// built last.
ProfessionGump* liveProfession = nullptr;

// Asked for again at each use instead of being kept. The result can be null, and callers test for
// that before they read an entry.
LanguageSection* ProfessionSection() {
    return LanguageManager::loadSection(kSectionName, static_cast<const LanguageCode*>(nullptr), kSectionName,
                                        false, false, false);
}

// Keeps code units below 0x100 as single bytes and turns the others into a question mark; a null
// string gives an empty one.
std::string Narrow(const CUnicodeString* s) {
    std::string out;
    if (!s) {
        return out;
    }
    for (int i = 0; i < s->GetLength(); ++i) {
        const char16_t c = s->GetBuffer()[i];
        out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    }
    return out;
}

// Copies by the stored length, and a null string becomes empty text, so an absent entry can be
// passed in directly.
std::u16string Wide(const CUnicodeString* s) {
    return s ? std::u16string(s->GetBuffer(), static_cast<size_t>(s->GetLength())) : std::u16string();
}

// The skill's name as the skill table has it (the creation list's name without a table).
std::string SkillName(int skill) {
    // The range is tested before the table is indexed. A blank table name falls through to the
    // creation list, which gives an empty name for a number outside it.
    if (skill >= 0 && skill < SkillCount && SkillNames[skill][0] != '\0') {
        return SkillNames[skill];
    }
    return StartingSkillName(skill);
}

// The right edge is turned into a width, so a label from 360 to 460 gets 100 pixels; an edge left
// of x gives 0 and not a negative width.
void DrawCut(const char* text, int x, int y, int right, Bitmap16& picture) {
    DrawLabelInto(text, x, y, std::max(0, right - x), 30, kPanelFont, kPanelHue, picture);
}

void Ellipsised(const std::string& text, int x, int y, int right, Bitmap16& picture) {
    int w = 0;
    int h = 0;
    int base = 0;
    FontManager::GetStringInfo(kPanelFont, text.c_str(), w, h, base);
    // The strip is 30 pixels high and trimmed to the bitmap, because the text is drawn straight
    // into its pixel memory.
    const Rect clip{x, std::max(y, 0), std::min(right, static_cast<int>(picture.width)),
                    std::min(y + 30, static_cast<int>(picture.height))};
    // The text is placed by its baseline, so the font's base is added to the top of the row.
    FontManager::DrawStringBufEllips(x, y + base, kPanelFont, kPanelHue, text.c_str(), picture.Pixels(),
                                     picture.width, clip);
}

// Range and value are set before PlaceThumb, which takes no arguments and depends on those fields.
// The slider starts hidden; ShowNode or ChooseNode makes it visible.
SliderGump* MakeSlider(CGump* parent, SliderGroup& group, int code, int min, int max, int value, int x,
                       int y) {
    auto* s = new SliderGump();
    s->code = code;
    s->min = min;
    s->max = max;
    s->value = value;
    s->PlaceThumb();
    s->Move(x, y, false);
    s->visible = 0;
    group.Add(s);
    CGumpManager::AddGump(s, parent);
    return s;
}

CButtonGump* ArrowButton(CGump* window, int x, int y, int art, int pressed, int hover, ButtonCallback cb) {
    auto* b = new CButtonGump(x, y, window, static_cast<int>(ButtonMode::Push), 0, cb, art, pressed, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, window);
    return b;
}

} // namespace

// The decision is made on the name, so the same number can be judged differently when the skill
// table names it differently from the creation list.
bool FilterStartingSkills(int skill) {
    return FilterStartingSkillName(SkillName(skill));
}

ProfessionGump* LiveProfessionGump() {
    return liveProfession && IsLiveGump(liveProfession) ? liveProfession : nullptr;
}

ProfessionGump::ProfessionGump() : ProfessionGump(ReadProfessionFile()) {}

// The records are moved into the member before Build runs, because the buttons made there point
// into that vector.
ProfessionGump::ProfessionGump(std::vector<ProfessionRecord> given)
    : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight), records(std::move(given)) {
    gumpName = "profession gump";
    toolTipId = -1;
    liveProfession = this;
    Build();
}

ProfessionGump::~ProfessionGump() {
    // A window built later may already have taken the pointer, and then it must stay.
    if (liveProfession == this) {
        liveProfession = nullptr;
    }
    ForgetLoginWindow(this);
    customProfession = false;
}

void ProfessionGump::Build() {
    // 1. The side buttons and the frame.
    CreateFrame(0, kScreenWidth, kScreenHeight);
    AddLoginScreenButtons(this);
    // 2. The records came linked. 3. The top level.
    LinkProfessionParents(records);
    currentNode = -1;
    previousNode = -1;
    // 4. The up button.
    upButton = new SimpleButton(kUpArt, kUpHoverArt, kUpPressedArt, this, 0);
    upButton->Move(kUpX, kUpY, false);
    upButton->Render();
    CGumpManager::AddGump(upButton, this);
    // 5, 6. The groups, their sliders and the picker lines.
    statGroup = std::make_unique<SliderGroup>(kStatTotal, this, kStatGroupCode);
    skillGroup = std::make_unique<SliderGroup>(kSkillTotal, this, kSkillGroupCode);
    // The codes are spread by kind: 1 to 3 for the stat sliders, 4 to 6 for the skill sliders and
    // 7 to 9 for the picker lines. OnNotify relies on this numbering.
    for (int k = 0; k < 3; ++k) {
        statSliders[k] =
            MakeSlider(this, *statGroup, 1 + k, kStatMin, kStatMax, kStatStart[k], kSliderX, kStatSliderY[k]);
    }
    for (int k = 0; k < 3; ++k) {
        skillSliders[k] = MakeSlider(this, *skillGroup, 4 + k, kSkillMin, kSkillMax, kSkillStart[k], kSliderX,
                                     kSkillSliderY[k]);
        pickers[k] = new SkillPickerLine(kPickerX, kSkillSliderY[k], this, 7 + k);
        pickers[k]->SetText(kPickerText);
        pickers[k]->Redraw();
        CGumpManager::AddGump(pickers[k], this);
    }
    // 7. The skill list, in alphabetical order of the names, without the refused skills.
    skillList = new ProfessionList(this, kListArt, kListWidth, kListHeight);
    skillList->font = kListFont;
    skillList->target = this;
    skillList->code = kListCode;
    skillList->Move(kListX, kListY, false);
    skillList->visible = 0;
    if (SkillCount > 0) {
        // Bounded by both the number of skills and kSkillsRead, the smaller one winning, before
        // SkillSortOrder is indexed.
        for (int i = 0; i < std::min(SkillCount, kSkillsRead); ++i) {
            const int skill = SkillSortOrder[i];
            if (FilterStartingSkills(skill)) {
                skillList->AddEntry(skill, SkillName(skill).c_str(), 0);
            }
        }
    } else {
        std::vector<int> order;
        for (int s = 0; s < kStartingSkillCount; ++s) {
            order.push_back(s);
        }
        // One side is made a std::string so that the texts are compared; two plain char pointers
        // would be compared by address.
        std::sort(order.begin(), order.end(),
                  [](int a, int b) { return std::string(StartingSkillName(a)) < StartingSkillName(b); });
        for (int s : order) {
            if (FilterStartingSkills(s)) {
                skillList->AddEntry(s, StartingSkillName(s), 0);
            }
        }
    }
    skillList->Render();
    CGumpManager::AddGump(skillList, this);
    // 8. OK and Back.
    okButton = ArrowButton(this, kOkX, kOkY, kOkArt, kOkPressedArt, kOkHoverArt, ProfessionOkCallback);
    backButton =
        ArrowButton(this, kBackX, kBackY, kBackArt, kBackPressedArt, kBackHoverArt, ProfessionBackCallback);
    // 9. The top level, no skills chosen.
    ShowNode(-1);
    ShowDescription();
    // The top-level branch of ShowNode leaves the chosen skills alone, so they are cleared here,
    // together with the skills an earlier window may have left in CharCreationInfo.
    chosenSkills = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        CharCreationInfo.skills[k] = 0;
    }
}

// Uses the sliders, pickers and list without null tests, so Build has to create them all before
// its first ShowNode.
void ProfessionGump::HideSliders() {
    for (int k = 0; k < 3; ++k) {
        statSliders[k]->visible = 0;
        skillSliders[k]->visible = 0;
        pickers[k]->visible = 0;
    }
    skillList->visible = 0;
}

// Buttons that are no longer live are skipped, not deleted twice. The vector is emptied in either
// case, so the next ShowNode starts again at the first row.
void ProfessionGump::DeleteButtons() {
    for (ProfessionButton* b : buttons) {
        if (IsLiveGump(b)) {
            delete b;
        }
    }
    buttons.clear();
}

// Shows a level without changing currentNode; an index outside records means the top level. It
// only adds buttons, so callers run DeleteButtons first, or the new ones would queue up below the
// old.
void ProfessionGump::ShowNode(int node) {
    // 1. Nothing of the stat panel.
    HideSliders();
    statPanel = false;
    customProfession = false;
    auto addButton = [this](const ProfessionRecord* record) {
        // Further records are left out silently. The custom button is added last, so it gets a
        // place only when at most four top-level records come before it.
        if (static_cast<int>(buttons.size()) >= kMaxButtons) {
            return;
        }
        auto* b = new ProfessionButton(record, this);
        b->Move(kButtonX, kButtonY + kButtonStep * static_cast<int>(buttons.size()), false);
        buttons.push_back(b);
        CGumpManager::AddGump(b, this);
    };
    if (node < 0 || node >= static_cast<int>(records.size())) {
        // 2. The top level and the custom button.
        for (const ProfessionRecord& r : records) {
            if (r.topLevel) {
                addButton(&r);
            }
        }
        addButton(nullptr);
    } else if (records[static_cast<size_t>(node)].category) {
        // 3. A category's children.
        for (const std::string& child : records[static_cast<size_t>(node)].children) {
            const int found = FindProfession(records, child);
            if (found < 0) {
                char text[512];
                std::snprintf(text, sizeof text, kMissingChildText, child.c_str());
                KVReport::warning("ProfessionGump::ShowNode: no profession '%s'.\n", child.c_str());
                ShowMessageBox(text, "Profession Gump", false);
                // The first unknown child ends the list; the buttons made before it stay.
                break;
            }
            addButton(&records[static_cast<size_t>(found)]);
        }
    } else {
        // 4. A profession: its stats and skills.
        const ProfessionRecord& r = records[static_cast<size_t>(node)];
        statPanel = true;
        const std::array<int, 3> stats = {r.Str, r.Dex, r.Int};
        for (int k = 0; k < 3; ++k) {
            statSliders[k]->visible = 1;
            // The file reader accepts stats from 0 to 100 but the slider runs from 10 to 45, so a
            // proposed 60 is shown as 45 and a 5 as 10.
            statSliders[k]->value = std::clamp(stats[k], kStatMin, kStatMax);
            statSliders[k]->PlaceThumb();
            skillSliders[k]->visible = 1;
            // Records handed to the constructor may hold fewer than three skills; a missing one,
            // or one with a negative number, becomes skill 0 with value 0.
            const bool has = static_cast<size_t>(k) < r.skills.size();
            skillSliders[k]->value =
                has ? std::clamp<int>(r.skills[k].skill >= 0 ? r.skills[k].value : 0, kSkillMin, kSkillMax)
                    : 0;
            skillSliders[k]->PlaceThumb();
            chosenSkills[k] = has && r.skills[k].skill >= 0 ? r.skills[k].skill : 0;
        }
    }
    Render();
}

void ProfessionGump::ChooseNode(ProfessionButton* button) {
    if (!button) {
        return;
    }
    // Read before DeleteButtons, which also deletes the button that was clicked.
    const ProfessionRecord* record = button->record;
    if (record) {
        // The index is the distance from the start of the vector, so the third record gives 2.
        // This holds only for a pointer into records.
        const int node = static_cast<int>(record - records.data());
        DeleteButtons();
        ShowNode(node);
        // ShowNode has already painted once with the old currentNode. ShowDescription and the last
        // Render must come after this update, since both read it for the text and the picture.
        previousNode = currentNode;
        currentNode = node;
    } else {
        customProfession = true;
        DeleteButtons();
        // The custom choice does not pass through ShowNode, so its widgets are made visible here.
        // The sliders keep the values they had, at first 44, 11, 10 and 50, 50, 0.
        for (int k = 0; k < 3; ++k) {
            statSliders[k]->visible = 1;
            skillSliders[k]->visible = 1;
            pickers[k]->visible = 1;
        }
        statPanel = true;
        chosenSkills = {0, 0, 0};
        if (description && IsLiveGump(description)) {
            delete description;
        }
        description = nullptr;
    }
    ShowDescription();
    Render();
}

void ProfessionGump::OnNotify(int code) {
    switch (code) {
    case 0:
        // At the top the index stays -1. This is also the way out of the custom choice, because
        // ShowNode then clears customProfession and brings the top-level buttons back.
        if (currentNode >= 0) {
            currentNode = records[static_cast<size_t>(currentNode)].parent;
        }
        DeleteButtons();
        ShowNode(currentNode);
        ShowDescription();
        break;
    case 7:
    case 8:
    case 9:
        // Codes 7, 8 and 9 become askers 1, 2 and 3; case 10 uses the asker minus one as the index
        // of the choice.
        skillList->asker = code - 6;
        skillList->visible = 1;
        skillList->BringToFront(true);
        break;
    case 10: {
        const int asker = skillList->asker;
        const int skill = skillList->EntryIdOfRow(skillList->chosenRow);
        // Both numbers are checked before anything is stored, so a notification without a valid
        // row or picker changes no choice.
        if (asker >= 1 && asker <= 3 && skill >= 0 && skill < kStartingSkillCount) {
            chosenSkills[asker - 1] = skill;
            pickers[asker - 1]->SetText(SkillName(skill).c_str());
            pickers[asker - 1]->Redraw();
        }
        break;
    }
    default:
        break;
    }
    // Runs after every code, so CharCreationInfo follows the sliders and pickers while the window
    // is open.
    CopyCreationChoices();
    Render();
}

void ProfessionGump::CopyCreationChoices() const {
    // Stats are raised to at least 10 before they are narrowed to a byte.
    CharCreationInfo.strength = static_cast<uint8_t>(std::max(statSliders[0]->value, kStatMin));
    CharCreationInfo.dexterity = static_cast<uint8_t>(std::max(statSliders[1]->value, kStatMin));
    CharCreationInfo.intelligence = static_cast<uint8_t>(std::max(statSliders[2]->value, kStatMin));
    for (int k = 0; k < 3; ++k) {
        CharCreationInfo.skills[k] = static_cast<uint8_t>(chosenSkills[k]);
        CharCreationInfo.skillValues[k] = static_cast<uint8_t>(skillSliders[k]->value);
    }
}

std::u16string ProfessionDescription(LanguageSection* section, int n) {
    if (!section) {
        return {};
    }
    int e = -1;
    // The first empty or null entry divides the section: titles stand before it, the introduction
    // right after it and the descriptions from two after it.
    for (int i = 0; i < section->getCount(); ++i) {
        const CUnicodeString* s = section->getStr(i, true);
        if (!s || s->IsEmpty()) {
            e = i;
            break;
        }
    }
    if (e < 0) {
        return {};
    }
    if (n == -1) {
        return Wide(section->getStr(e + 1, true));
    }
    if (n < 0 || n > section->getCount()) {
        return {};
    }
    // With the empty entry at 10, n = 4 joins the title in entry 4 with the description in entry
    // 16, which is 10 + 2 + 4.
    std::u16string text = Wide(section->getStr(n, true));
    text += u'\n';
    text += Wide(section->getStr(e + 2 + n, true));
    return text;
}

std::u16string ProfessionGump::BuildDescription(int n) const {
    return ProfessionDescription(ProfessionSection(), n);
}

void ProfessionGump::ShowDescription() {
    // Title 0 belongs to the custom choice, so records are shifted by one: Desc 3 asks for number
    // 4. The -1 left at the top asks for the introduction.
    int n = -1;
    if (currentNode >= 0) {
        n = records[static_cast<size_t>(currentNode)].Desc + 1;
    } else if (customProfession) {
        n = 0;
    }
    if (!ProfessionSection()) {
        return;
    }
    // The box may have been deleted elsewhere, so it is tested for being live before it is deleted
    // here.
    if (description && IsLiveGump(description)) {
        delete description;
    }
    description = nullptr;
    if (customProfession && currentNode < 0) {
        return; // the custom choice shows its list in that place
    }
    const std::u16string text = BuildDescription(n);
    // The box draws nothing until the Unicode fonts are mapped, which otherwise happens at the
    // first text drawn with them, later than these screens.
    if (!UnicodeFontsLoaded()) {
        LoadUnicodeFont();
    }
    description = new HTMLBox(this, 0, kDescriptionStyle, false, true);
    description->SetText(text.c_str(), 1);
    description->SetRect(kDescriptionX, kDescriptionY, kDescriptionWidth, kDescriptionHeight);
}

std::u16string ProfessionGump::TitleText(const ProfessionRecord* record) const {
    return Wide(ProfessionSection() ? ProfessionSection()->getStr(record ? record->Desc + 1 : 0, true)
                                    : nullptr);
}

// Render uses this only without the texts, where it gives the record's own name, or "Advanced" for
// the custom button.
std::string ProfessionGump::ButtonTitle(const ProfessionRecord* record) const {
    LanguageSection* section = ProfessionSection();
    if (!section) {
        return record ? record->Name : "Advanced";
    }
    return Narrow(section->getStr(record ? record->Desc + 1 : 0, true));
}

// Repaints the whole of frame 0 from the current state, so any change to the level, sliders or
// skills needs a call to it before it shows.
void ProfessionGump::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    // 1. The frame and its decorations.
    picture->Fill(0);
    DrawFramedBackgroundAt(kFrameX, kFrameY, kFrameWidth, kFrameHeight, kFrameArt, *picture, 1);
    DrawGumpArtInto(kBannerArt, kBannerX, kBannerY, *picture);
    DrawGumpArtInto(kPictureFrameArt, kPictureFrameX, kPictureFrameY, *picture);
    // 2. The stat panel.
    if (statPanel) {
        char number[16];
        for (int k = 0; k < 3; ++k) {
            DrawCut(kStatLabels[k], kPanelLabelX, kStatRowY[k], kPanelValueX, *picture);
            std::snprintf(number, sizeof number, "%d", statSliders[k]->value);
            DrawCut(number, kPanelValueX, kStatRowY[k], kSliderX, *picture);
            Ellipsised(SkillName(chosenSkills[k]), kPanelLabelX, kSkillRowY[k], kSkillNameRight, *picture);
            std::snprintf(number, sizeof number, "%d", skillSliders[k]->value);
            DrawCut(number, kPanelValueX, kSkillRowY[k], kSkillValueRight, *picture);
        }
    }
    // 3. The titles beside the buttons, from the profession texts in the title style (without
    // the texts, the record names in the plain font).
    const bool texts = ProfessionSection() != nullptr;
    if (texts && !UnicodeFontsLoaded()) {
        LoadUnicodeFont();
    }
    for (const ProfessionButton* b : buttons) {
        const int tx = b->x - kTitleWidth;
        if (texts) {
            const std::u16string title = TitleText(b->record);
            // Pushed before measuring, so that the height is worked out in the style used for
            // drawing. Each push needs the pop below, before the loop continues.
            PushUnicodeStyle(kTitleStyle);
            int largest = 0;
            int total = 0;
            int zero = 0;
            UnicodeCalcInfoWrap(title.c_str(), kTitleWidth, largest, total, zero);
            // Centres the title in a box of 85 pixels beside the button: a height of 35 at y 100
            // gives 100 + 25 = 125.
            const int ty = b->y + (kTitleBox - total) / 2;
            const Rect clip{std::max(tx, 0), std::max(ty, 0),
                            std::min(b->x, static_cast<int>(picture->width)),
                            std::min(ty + total, static_cast<int>(picture->height))};
            if (!clip.IsEmpty()) {
                UnicodeDrawStringWrap(picture->Pixels(), kTitleWidth, picture->width, title.c_str(), tx, ty,
                                      kTitleColour, clip, false);
            }
            PopUnicodeStyle();
            continue;
        }
        const std::string title = ButtonTitle(b->record);
        int largest = 0;
        int total = 0;
        int baseline = 0;
        FontManager::CalcInfoWrap(kTitleFont, title.c_str(), kTitleWidth, largest, total, baseline, 0);
        const int ty = b->y + (kTitleBox - total) / 2;
        const Rect clip{std::max(tx, 0), std::max(ty, 0), std::min(b->x, static_cast<int>(picture->width)),
                        std::min(ty + kTitleBox, static_cast<int>(picture->height))};
        if (!clip.IsEmpty()) {
            FontManager::DrawstringBuf(tx, ty, kTitleFont, kTitleHue, title.c_str(), kTitleWidth,
                                       picture->Pixels(), picture->width, clip, 0, 0, false);
        }
    }
    // 4. The picture of the current level.
    const int art = currentNode >= 0 ? records[static_cast<size_t>(currentNode)].Gump : kTopPictureArt;
    DrawGumpArtInto(art, kPictureX, kPictureY, *picture);
}

void ProfessionGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

void ProfessionGump::HandleLButtonDown(int px, int py) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(kPictureHitArt, &w, &h);
    // The edges themselves do not count, so a click at x 231 misses and 232 can hit. The size
    // starts at 0 by 0, which leaves no area to hit unless the art's size is filled in.
    if (px > kPictureX && py > kPictureY && px < kPictureX + w && py < kPictureY + h) {
        OnNotify(0);
    }
}

void ProfessionOkCallback(CGump* window) {
    auto* gump = LiveProfessionGump();
    if (!gump || gump != window) {
        return;
    }
    const auto& s = gump->chosenSkills;
    // All three pairs must differ. The untouched window holds 0, 0, 0 and gets the message, as
    // does a choice such as 5, 7, 5.
    if (s[0] != s[1] && s[0] != s[2] && s[1] != s[2]) {
        ShowCharCreationGump();
        gump->visible = 0;
        // ChooseNode and ShowNode do not copy by themselves, so this carries over a profession
        // that was accepted without touching a slider.
        gump->CopyCreationChoices();
        return;
    }
    gump->visible = 0;
    OpenLoginMessage(kUniqueSkillsText, gump, false);
}

void ProfessionBackCallback(CGump* window) {
    auto* gump = LiveProfessionGump();
    if (!gump || gump != window) {
        return;
    }
    // The next screen is brought up before this window is deleted.
    if (CLoginGump* list = LiveCharacterList()) {
        GetLoginFlowHooks().showCharacterList(list);
    } else {
        BackToMainMenuCallback(nullptr);
    }
    // The calls above may already have removed the window, so it is deleted only if still live.
    if (IsLiveGump(gump)) {
        delete gump;
    }
}

CGump* OpenProfessionGump() {
    if (ProfessionGump* live = LiveProfessionGump()) {
        // A window hidden by OK comes back with its level, sliders and skills as they were;
        // prof.txt is not read again.
        live->visible = 1;
        return live;
    }
    auto* gump = new ProfessionGump();
    CGumpManager::AddGump(gump, nullptr);
    LoginFlow.professionChoice = gump;
    return gump;
}

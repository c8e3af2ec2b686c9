#pragma once
// ProfessionGump: the first step of character creation. The player walks the profession tree of
// prof.txt (top-level buttons, categories, professions that fix three skills and propose stats),
// or opens the custom choice with any three skills from a list; sliders keep the stats at 65 and
// the skill values at 100. OK copies the choices and opens the appearance window; Back returns
// to the character list.
#include "gump/CGump.h"
#include "screens/CreationWidgets.h"
#include "screens/ProfessionData.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CButtonGump;
class HTMLBox;

class ProfessionGump : public CGump, public NotifyTarget {
public:
    static constexpr int kStatTotal = 65;
    static constexpr int kSkillTotal = 100;

    ProfessionGump();
    // Reads nothing from the install: the records are given (tests).
    explicit ProfessionGump(std::vector<ProfessionRecord> records);
    ~ProfessionGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override { return visible && x >= 0 && y >= 0; }
    // A click on the picture goes up one level.
    void HandleLButtonDown(int x, int y) override;
    bool IsDisposable() const override { return false; }
    bool IsGameViewRelative() const override { return true; }

    void Notify(int code) override { OnNotify(code); }
    void OnNotify(int code);
    void ChooseNode(ProfessionButton* button);
    void ShowNode(int node);
    void ShowDescription();
    void Render();
    // Copies stats, skills and skill values into the creation values.
    void CopyCreationChoices() const;

    // The text of description number n of the "professn" texts (empty without them).
    std::u16string BuildDescription(int n) const;
    // The title of a button (its record's, or the custom button's).
    std::string ButtonTitle(const ProfessionRecord* record) const;
    std::u16string TitleText(const ProfessionRecord* record) const;

    std::vector<ProfessionRecord> records;
    int currentNode = -1; // index into records, -1 at the top
    int previousNode = -1;
    std::vector<ProfessionButton*> buttons;
    HTMLBox* description = nullptr;
    ProfessionList* skillList = nullptr;
    SimpleButton* upButton = nullptr;
    std::array<SkillPickerLine*, 3> pickers{};
    CButtonGump* okButton = nullptr;
    CButtonGump* backButton = nullptr;
    std::unique_ptr<SliderGroup> statGroup;
    std::unique_ptr<SliderGroup> skillGroup;
    std::array<SliderGump*, 3> statSliders{};
    std::array<SliderGump*, 3> skillSliders{};
    std::array<int, 3> chosenSkills{};
    bool statPanel = false;

private:
    void Build();
    void DeleteButtons();
    void HideSliders();
};

class LanguageSection;
// Description n of the profession texts: entry n, a line feed and its text after the first empty
// entry; the introduction for -1; empty without the texts or for entries they do not hold.
std::u16string ProfessionDescription(LanguageSection* section, int n);

void ProfessionOkCallback(CGump* window);
// Back: the character list again (the main menu when there is none); the window goes.
void ProfessionBackCallback(CGump* window);
// False for the skills a new character may never start with.
bool FilterStartingSkills(int skill);
// The live profession window, or null.
ProfessionGump* LiveProfessionGump();
// New on the character list: the profession window (made, or shown again).
CGump* OpenProfessionGump();

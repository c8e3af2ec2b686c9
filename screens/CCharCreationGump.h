#pragma once
// CCharCreationGump: the second step of character creation, the character's looks. Gender, hair
// and facial-hair styles, five colours picked from hue grids, the name, and a paper-doll preview
// of it all. Next checks the name and opens the starting-city map; Back returns to the
// profession window. The window keeps its choices while hidden.
#include "gump/CGump.h"
#include "gump/CInputControlGump.h"

#include <array>
#include <cstdint>

class CButtonGump;
class CHueControlGump;
class CPanelChoiceGump;

struct HairStyle {
    const char* name;
    uint16_t maleGraphic; // 0 for a style men cannot have
    uint16_t femaleGraphic;
};
inline constexpr int kHairStyleCount = 11;
inline constexpr int kFacialHairCount = 8;
inline constexpr int kBunsIndex = 10;
extern const std::array<HairStyle, kHairStyleCount> kHairStyles;
struct FacialHairStyle {
    const char* name;
    uint16_t graphic;
};
extern const std::array<FacialHairStyle, kFacialHairCount> kFacialHairStyles;
// The paper-doll art of a hair or facial-hair graphic for a man or a woman, 0 when none.
int HairPreviewArt(uint16_t graphic, bool female);
int FacialHairPreviewArt(uint16_t graphic);

class CCharCreationGump : public CGump {
public:
    static constexpr int kHueControls = 5;
    enum Colour { Skin = 0, Hair = 1, FacialHair = 2, Shirt = 3, Pants = 4 };

    CCharCreationGump();
    ~CCharCreationGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override { return visible && x >= 0 && y >= 0 && x < width && y < height; }
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleChildChanged(CGump* child) override;
    void HandleChildClicked(CGump* child) override;
    void HandleEnter() override;
    void HandleEscape() override;
    int GetToolTipId(int, int) override { return -1; }
    bool IsCharCreationGump() const override { return true; }
    bool IsGameViewRelative() const override { return true; }
    bool IsDisposable() const override { return false; }

    void RenderPreview();
    void ToggleGender();
    void ChooseHair(int index);
    void ChooseFacialHair(int index);
    const char* Name() const { return nameLine ? nameLine->GetText() : ""; }

    int gender = 0;
    int hairIndex = 1;
    uint16_t hairGraphic = 0;
    int facialHairIndex = 0;
    uint16_t facialHairGraphic = 0;
    std::array<uint16_t, kHueControls> colours{};
    std::array<CHueControlGump*, kHueControls> hueControls{};
    CInputControlGump* nameLine = nullptr;
    CInputControlGump* hairLabel = nullptr;
    CSelectableLineGump* hairSelector = nullptr;
    CInputControlGump* facialHairLabel = nullptr;
    CSelectableLineGump* facialHairSelector = nullptr;
    CPanelChoiceGump* skinPanel = nullptr;
    CPanelChoiceGump* shirtPanel = nullptr;
    CPanelChoiceGump* pantsPanel = nullptr;
    CPanelChoiceGump* skirtPanel = nullptr;
    CPanelChoiceGump* hairPanel = nullptr;
    CPanelChoiceGump* facialHairPanel = nullptr;
    CButtonGump* maleButton = nullptr;
    CButtonGump* femaleButton = nullptr;
    CButtonGump* nextButton = nullptr;
    CButtonGump* backButton = nullptr;

private:
    void ShowHueControl(int which);
    void UpdateSelectors();
};

void CharNameNextCallback(CGump* window);
void CharCreationBackCallback(CGump* window);
void CharCreationGenderCallback(CGump* window);
// The live appearance window, or null.
CCharCreationGump* LiveCharCreationGump();
// Makes the existing window visible, or creates it at top level.
CCharCreationGump* ShowCharCreationGump();

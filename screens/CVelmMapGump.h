#pragma once
// CVelmMapGump: the last step of character creation, the starting-city map. Nine labelled places
// (four for a predefined profession), one chosen with its description beside the map; OK or a
// double click gathers every choice and sends the create-character request, Back returns to the
// appearance window.
#include "gump/CGump.h"

#include <array>
#include <cstdint>
#include <string>

class CButtonGump;
class HTMLBox;
class LanguageSection;

inline constexpr int kCityMapArt = 5528;
inline constexpr int kCityCount = 9;

struct CityPlace {
    const char* name;
    int x;
    int y;
};
extern const std::array<CityPlace, kCityCount> kCityPlaces;

// Whether a place is offered: all nine for the custom profession, else places 1 to 4.
bool CityOffered(int place, bool custom);
// The description of place n from the "citytext" entries: the run after the (n + 1)-th ".END" up
// to the next one, joined by two line feeds; empty when the entries do not reach it.
std::u16string CityDescription(LanguageSection* section, int place);

class CVelmMapGump : public CGump {
public:
    CVelmMapGump(CGump* owner, int mapArt);
    ~CVelmMapGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseTick() override;
    void HandleRButtonUp(int, int) override {}
    bool IsDisposable() const override { return true; }
    bool IsColorKeyed() const override { return true; }
    bool IsGameViewRelative() const override { return true; }

    void Render();
    // The offered place under the point (its name's extent), or -1.
    int PlaceAt(int x, int y) const;
    void ShowDescription();

    CGump* owner = nullptr;
    int mapArt = 0;
    int chosen = 2;
    int highlighted = 2;
    int hovered = 2;
    std::string chosenName;
    HTMLBox* description = nullptr;
    int buttonHeld = 0;
    uint32_t firstClick = 0;
    int clickState = 0;
    int heldTooLong = 0;
    CButtonGump* okButton = nullptr;
    CButtonGump* backButton = nullptr;
};

void CityMapOkCallback(CGump* window);
void CityMapBackCallback(CGump* window);
CVelmMapGump* LiveCityMap();
// The typed name, kept for the request (the appearance window's Next stores it).
void StoreCreationPlayerName(const char* name);
// The lowest slot no listed character uses (0 without a character list).
int FirstFreeCharacterSlot();

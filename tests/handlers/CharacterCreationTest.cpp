// The character-creation road from New on the character list: the profession tree and the custom
// choice, the appearance window with its name check, the starting-city map with its double
// click, and the create-character request it sends, checked byte by byte. The three screens and
// a credits frame are also kept as golden pictures.
#include "app/FileManager.h"
#include "app/LanguageManager.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CScrollChoiceGump.h"
#include "gump/HTMLBox.h"
#include "render/HueManager.h"
#include "render/UnicodeFont.h"
#include "screens/CCharCreationGump.h"
#include "screens/CHueControlGump.h"
#include "screens/CLoginGump.h"
#include "screens/CVelmMapGump.h"
#include "screens/CharCreationInfo.h"
#include "screens/CreditsRoll.h"
#include "screens/LoginWaysBack.h"
#include "screens/ProfessionGump.h"
#include "tests/gump/GumpTestSupport.h"
#include "tests/handlers/LoginTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace logintest;
namespace fs = std::filesystem;

// Builds the 0xA9 list: a count byte, five fixed slots of 60 bytes (name, then a blank password),
// a place count and 63 bytes per place. The count is names.size(), so a blank name inside the list
// is counted too: {"Alden", "", "Brea"} gives 3 and leaves slot 1 empty.
Bytes Characters(const std::vector<std::string>& names, int places) {
    Bytes body{static_cast<uint8_t>(names.size())};
    for (size_t i = 0; i < 5; ++i) {
        PutText(body, i < names.size() ? names[i] : "", 30);
        PutText(body, "", 30);
    }
    body.push_back(static_cast<uint8_t>(places));
    for (int i = 0; i < places; ++i) {
        // The byte differs from the row number on purpose of the checks: a request for row 2 must
        // carry 12, so code that sent the row itself would fail.
        body.push_back(static_cast<uint8_t>(10 + i)); // the place index bytes 10, 11, ...
        PutText(body, "City " + std::to_string(i), 31);
        PutText(body, "Area", 31);
    }
    return Variable(0xA9, body);
}

class CharacterCreationTest : public LoginRoadTest {
protected:
    // The base fixture goes first because the paths and the client objects used below come with
    // it. The files must be in the install directory before the language and font loaders run.
    void SetUp() override {
        LoginRoadTest::SetUp();
        const fs::path fixture = testsupport::FixtureDir();
        fs::create_directories(install / "language");
        // copy_file without an overwrite option fails on an existing target, so the install
        // directory has to be fresh for each test.
        for (const char* name : {"prof.txt", "credits.dat", "unifont.mul", "unifont1.mul", "unifont2.mul"}) {
            fs::copy_file(fixture / name, install / name);
        }
        for (const char* name : {"professn.enu", "citytext.enu"}) {
            fs::copy_file(fixture / "language" / name, install / "language" / name);
        }
        LanguageManager::setUserLanguageCodeString("enu");
        LoadUnicodeFont();
        const auto hues = testsupport::ReadFileBytes(fixture / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        // A draw with limit 10 gives 5 on every run, which keeps the drawn colours, and with them
        // the golden pictures, repeatable.
        SetHueControlRandomSource([](int n) { return n / 2; });
        InstallCharacterListHooks();
        InstallWaysBackHooks();
        // The tests below compare queued bytes with plain packet layouts, so the queue has to hold
        // them unscrambled.
        pClientSock->loginScramblerBypass = 1;
        ResetCharCreationInfo();
        LoginFlow.chosenServerId = 0x1203; // its low byte goes into the request
    }
    // The random source, hooks, language, hues and creation choices are process-wide and would
    // leak into the next test. The base fixture is torn down last, the reverse of SetUp.
    void TearDown() override {
        SetHueControlRandomSource(nullptr);
        ResetWaysBackHooksForTests();
        LanguageManager::ResetForTests();
        HueManager::ResetForTests();
        ResetCharCreationInfo();
        LoginRoadTest::TearDown();
    }

    // Handles a character list and returns the profession window. With names the list window opens
    // and New has to be pressed; with no names the packet itself leads to creation, so the
    // callback is skipped.
    ProfessionGump* StartCreation(const std::vector<std::string>& names = {"Alden"}, int places = 9) {
        Handle(Characters(names, places));
        if (!names.empty()) {
            NewCharacterCallback(LiveCharacterList());
        }
        return LiveProfessionGump();
    }
    // Reads the buttons in display order. A button without a record is the custom choice, and
    // "(custom)" is a label made up here for it, which Press understands too.
    static std::vector<std::string> Titles(ProfessionGump* g) {
        std::vector<std::string> out;
        for (ProfessionButton* b : g->buttons) {
            out.push_back(b->record ? b->record->Name : "(custom)");
        }
        return out;
    }
    // Clicks the button with that title, with press and release at the same point. A title that is
    // not on the current level of the tree is reported as a test failure.
    static void Press(ProfessionGump* g, const std::string& name) {
        for (ProfessionButton* b : g->buttons) {
            if ((b->record ? b->record->Name : "(custom)") == name) {
                b->HandleLButtonDown(1, 1);
                b->HandleLButtonUp(1, 1);
                // Leaves at once, because the click can replace g->buttons (a category swaps in
                // its children) and going on would walk a changed vector.
                return;
            }
        }
        ADD_FAILURE() << "no button " << name;
    }
    // Picks a skill (by its list row) for picker k of the custom choice.
    static void PickSkillRow(ProfessionGump* g, int picker, int row) {
        // Codes 7, 8 and 9 open the skill list for pickers 0, 1 and 2; code 0 is the way up in the
        // tree.
        g->OnNotify(7 + picker);
        // A fatal assertion ends this helper alone, not the calling test, which goes on with the
        // skill unpicked.
        ASSERT_EQ(g->skillList->visible, 1);
        // Aims one pixel inside the row, counted from the top of the list without a scroll offset:
        // row 2 is listTop + 2 * RowHeight() + 1.
        const int y = g->skillList->table.listTop + row * g->skillList->RowHeight() + 1;
        g->skillList->HandleChoose(30, y);
    }
    // Accepts the profession and returns the appearance window, or null when the choice was
    // refused, as with two equal skills.
    CCharCreationGump* ToAppearance(ProfessionGump* g) {
        ProfessionOkCallback(g);
        return LiveCharCreationGump();
    }
    // Enters the name and presses Next. The result is null when the name check refuses it, because
    // the map then does not open.
    CVelmMapGump* ToMap(CCharCreationGump* looks, const char* name) {
        looks->nameLine->SetText(name);
        CharNameNextCallback(looks);
        return LiveCityMap();
    }
    // One full click, a pixel inside the place's corner. It chooses the place; a second call on
    // the same place without moving the clock would count as a double click and send the request.
    static void ClickPlace(CVelmMapGump* map, int place) {
        const CityPlace& p = kCityPlaces[static_cast<size_t>(place)];
        map->HandleLButtonDown(p.x + 1, p.y + 1);
        map->HandleLButtonUp(p.x + 1, p.y + 1);
    }
    // Cuts the last 104 bytes off the queue and accepts them if they start with the packet type
    // 0x00. The result is empty when the queue is shorter or ends otherwise, so a test can ask
    // both whether the request went out and what it held. The request must be the last packet
    // queued.
    Bytes SentCreate() const {
        const Bytes q = Queued();
        return q.size() >= 104 && q[q.size() - 104] == 0x00 ? Bytes(q.end() - 104, q.end()) : Bytes{};
    }
    // The whole screen as drawn from the top-level windows, back to front.
    static std::string Screen() {
        // The buffer keeps what was drawn before, so it is cleared first; otherwise an earlier
        // screen would show wherever no window paints.
        std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0});
        SetGumpScreenFromBackBuffer(0);
        // The chain starts with the front window, so it is collected first and drawn in reverse:
        // for A, B, C from pHead the drawing order is C, B, A, and A ends on top.
        std::vector<CGump*> order;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            order.push_back(g);
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            // Windows passed on the road stay in the chain hidden, such as the character list
            // after New, and must not show in the picture.
            if ((*it)->visible) {
                (*it)->Draw(Rect{0, 0, 640, 480});
            }
        }
        return gumptest::PictureText(BackBuffer::Pixels(), 640, 480, BackBuffer::Pitch());
    }
    // Compares a drawn picture with its stored text. Both streams are binary, so line ends are not
    // translated and the comparison is exact on every platform.
    static void ExpectGolden(const std::string& name, const std::string& drawn) {
        const std::string path = std::string(KORVANE_SOURCE_DIR) + "/tests/handlers/golden/" + name;
        // The mere presence of the variable switches to writing, even with the value 0. In that
        // mode nothing is compared and the test passes with whatever was drawn.
        if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
            std::ofstream(path, std::ios::binary) << drawn;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << "missing golden picture " << path;
        std::stringstream golden;
        golden << in.rdbuf();
        // Comparing inside EXPECT_TRUE keeps two whole 640 by 480 picture texts out of the failure
        // message; the path tells which picture to look at.
        EXPECT_TRUE(drawn == golden.str()) << "the picture differs from " << path;
    }
};

// Goes from the top into a category, into a profession, then up three times, the last time from
// the top itself. The button titles tell which level is shown.
TEST_F(CharacterCreationTest, TheProfessionTreeIsWalkedDownAndUp) {
    ProfessionGump* g = StartCreation();
    ASSERT_NE(g, nullptr);
    // New hides the list without destroying it, so it can still be looked up here.
    EXPECT_EQ(LiveCharacterList()->visible, 0);
    EXPECT_EQ(Titles(g), (std::vector<std::string>{"warrior", "mage", "craftsman", "(custom)"}));
    // Buttons are 79 pixels apart starting from y = 100, so the second one is at 179.
    EXPECT_EQ(g->buttons[1]->y, 100 + 79);
    EXPECT_FALSE(g->statPanel);
    ASSERT_NE(g->description, nullptr); // the introduction
    // rfind with start position 0 can match at index 0 alone, which makes this a test for a
    // prefix.
    EXPECT_EQ(g->description->Text().rfind(u"Choose a profession", 0), 0u);
    Press(g, "craftsman");
    EXPECT_EQ(Titles(g), (std::vector<std::string>{"blacksmith", "tailor"}));
    Press(g, "blacksmith");
    // A profession without children shows the stat and skill panel in place of buttons.
    EXPECT_TRUE(g->statPanel);
    EXPECT_TRUE(g->buttons.empty());
    // The proposal is shown as it is (40 + 15 + 10 = 65 here), the skills come from the record.
    EXPECT_EQ(g->statSliders[0]->value, 40);
    EXPECT_EQ(g->statSliders[1]->value, 15);
    EXPECT_EQ(g->chosenSkills, (std::array<int, 3>{7, 45, 4})); // Blacksmith, Mining, ArmsLore
    EXPECT_EQ(g->skillSliders[0]->value, 50);
    // The skills of a preset profession are fixed by its record, so the pickers stay hidden.
    EXPECT_EQ(g->pickers[0]->visible, 0);
    g->OnNotify(0); // up: the category's children again
    EXPECT_EQ(Titles(g), (std::vector<std::string>{"blacksmith", "tailor"}));
    EXPECT_FALSE(g->statPanel);
    g->OnNotify(0);
    // Three categories and the custom choice make up the top level.
    EXPECT_EQ(Titles(g).size(), 4u);
    g->OnNotify(0); // up at the top stays at the top
    EXPECT_EQ(Titles(g).size(), 4u);
    // -1 stands for the top, where no tree node is current.
    EXPECT_EQ(g->currentNode, -1);
}

// Tries the custom choice with nothing picked, with a duplicate and with three different skills.
// The first two must be refused with the profession window kept, the last one leads on.
TEST_F(CharacterCreationTest, TheCustomChoiceNeedsThreeDifferentSkills) {
    ProfessionGump* g = StartCreation();
    Press(g, "(custom)");
    EXPECT_TRUE(customProfession);
    EXPECT_EQ(g->pickers[2]->visible, 1);
    // Nothing is picked yet. The three entries are equal, and accepting them below is refused.
    EXPECT_EQ(g->chosenSkills, (std::array<int, 3>{0, 0, 0}));
    // The list never offers the refused skills, and its rows are in alphabetical order.
    const ChoiceEntryTable& t = g->skillList->table;
    for (int i = 0; i < t.count; ++i) {
        EXPECT_NE(std::string(t.texts[i]), "Stealth");
        if (i > 0) {
            // The strict comparison also rules out a skill that is listed twice.
            EXPECT_LT(std::string(t.texts[i - 1]), std::string(t.texts[i]));
        }
    }
    ProfessionOkCallback(g);
    EXPECT_EQ(LiveCharCreationGump(), nullptr);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "You must have three unique skills chosen!");
    // Closing the message is what brings the profession window back, as the next check shows; the
    // next attempt needs it visible.
    static_cast<CWaitingGump*>(LoginFlow.waitingGump)->Close();
    EXPECT_EQ(g->visible, 1);
    PickSkillRow(g, 0, 0);
    PickSkillRow(g, 1, 1);
    PickSkillRow(g, 2, 1); // the same skill twice
    ProfessionOkCallback(g);
    EXPECT_EQ(LiveCharCreationGump(), nullptr);
    static_cast<CWaitingGump*>(LoginFlow.waitingGump)->Close();
    // Now rows 0, 1 and 2 are picked, so the three skills differ and the window lets go.
    PickSkillRow(g, 2, 2);
    EXPECT_STREQ(g->pickers[2]->GetText(), t.texts[2]);
    EXPECT_NE(ToAppearance(g), nullptr);
    EXPECT_EQ(g->visible, 0);
    // The shared creation record takes skill ids, not list rows: row 0 is stored as t.ids[0].
    EXPECT_EQ(CharCreationInfo.skills[0], t.ids[0]);
    EXPECT_EQ(CharCreationInfo.skills[2], t.ids[2]);
}

// SetText places whole names for the check behind Next, while HandleKey goes through the filter on
// typed characters. The two are separate rules, so both ways in are used here.
TEST_F(CharacterCreationTest, TheNameIsCheckedBeforeTheMapOpens) {
    ProfessionGump* g = StartCreation();
    Press(g, "warrior");
    CCharCreationGump* looks = ToAppearance(g);
    ASSERT_NE(looks, nullptr);
    struct Case {
        const char* name;
        const char* message;
    };
    // "A" has one character and fails on length. The other two are long enough and fail on what
    // they contain, the last one on its double blank.
    for (const Case& c :
         {Case{"A", "Your character name is too short."}, Case{"Lord Vex", "Unacceptable name."},
          Case{"Two  Spaces", "Unacceptable name."}}) {
        looks->nameLine->SetText(c.name);
        CharNameNextCallback(looks);
        EXPECT_EQ(LiveCityMap(), nullptr) << c.name;
        ASSERT_NE(LoginFlow.waitingGump, nullptr);
        EXPECT_EQ(BoxText(LoginFlow.waitingGump), c.message);
        // The message has to be closed before the next name, since closing it shows the appearance
        // window again.
        static_cast<CWaitingGump*>(LoginFlow.waitingGump)->Close();
        EXPECT_EQ(looks->visible, 1) << "the window comes back with the name kept";
        EXPECT_STREQ(looks->Name(), c.name);
    }
    // The field refuses characters a name may not hold.
    looks->nameLine->SetText("");
    // Five keys leave three characters: the filter drops ! and # one at a time and keeps the
    // letters typed around them.
    for (char c : std::string("Ab!c#")) {
        looks->nameLine->HandleKey(static_cast<unsigned char>(c));
    }
    EXPECT_STREQ(looks->Name(), "Abc");
    // Two characters pass the length test; Enter in the name line acts as Next.
    looks->nameLine->SetText("Ab");
    looks->nameLine->HandleKey(13);
    EXPECT_NE(LiveCityMap(), nullptr);
}

// Facial hair chosen as a man survives a switch to a woman and back, while a hair style that
// exists for one gender alone falls back to index 0 on the switch.
TEST_F(CharacterCreationTest, GenderSwitchesKeepTheBeardButNotTheBuns) {
    CCharCreationGump* looks = ToAppearance([&] {
        ProfessionGump* g = StartCreation();
        Press(g, "mage");
        return g;
    }());
    ASSERT_NE(looks, nullptr);
    looks->ChooseFacialHair(2);
    looks->ToggleGender(); // a woman
    // For a woman the beard's controls are hidden, but the chosen index is kept and comes back
    // below.
    EXPECT_EQ(looks->facialHairSelector->visible, 0);
    EXPECT_EQ(looks->facialHairLabel->visible, 0);
    EXPECT_EQ(looks->facialHairPanel->visible, 0);
    EXPECT_EQ(looks->skirtPanel->visible, 1);
    EXPECT_EQ(looks->pantsPanel->visible, 0);
    looks->ChooseHair(kBunsIndex);
    EXPECT_EQ(looks->hairGraphic, 8262);
    // Pants and skirt open the one pants grid.
    looks->HandleChildChanged(looks->skirtPanel);
    EXPECT_EQ(looks->hueControls[CCharCreationGump::Pants]->visible, 1);
    // Hidden by hand, so that the check after the switch proves that the pants panel opened the
    // grid and not the earlier click.
    looks->hueControls[CCharCreationGump::Pants]->visible = 0;
    looks->ToggleGender(); // a man again
    // Buns are not offered to a man, so the switch resets the hair to index 0, whose graphic is 0.
    EXPECT_EQ(looks->hairIndex, 0);
    EXPECT_EQ(looks->hairGraphic, 0);
    EXPECT_EQ(looks->facialHairIndex, 2);
    // Index 2 gives its graphic again without a new choice.
    EXPECT_EQ(looks->facialHairGraphic, 8254);
    EXPECT_EQ(looks->facialHairSelector->visible, 1);
    looks->HandleChildChanged(looks->pantsPanel);
    EXPECT_EQ(looks->hueControls[CCharCreationGump::Pants]->visible, 1);
    // A man cannot choose buns.
    looks->ChooseHair(kBunsIndex);
    // The refused call leaves the index where the switch had put it.
    EXPECT_EQ(looks->hairIndex, 0);
}

// The map offers a warrior a part of the nine places. The hit test answers -1 for the others, so a
// click there cannot choose them.
TEST_F(CharacterCreationTest, ThePlacesOfTheMapFollowTheProfession) {
    ProfessionGump* g = StartCreation();
    Press(g, "warrior");
    CVelmMapGump* map = ToMap(ToAppearance(g), "Rowan");
    ASSERT_NE(map, nullptr);
    // The map opens with place 2 already chosen, which is why OK works without a click.
    EXPECT_EQ(map->chosen, 2);
    EXPECT_EQ(map->highlighted, 2);
    for (int place : {0, 5, 6, 7, 8}) {
        const CityPlace& p = kCityPlaces[static_cast<size_t>(place)];
        EXPECT_EQ(map->PlaceAt(p.x + 1, p.y + 1), -1) << place;
    }
    EXPECT_EQ(map->PlaceAt(kCityPlaces[3].x + 1, kCityPlaces[3].y + 1), 3);
    ClickPlace(map, 3);
    EXPECT_EQ(map->chosen, 3);
    EXPECT_EQ(map->chosenName, "Stonereach");
    ASSERT_NE(map->description, nullptr);
    EXPECT_NE(map->description->Text().find(u"miners"), std::u16string::npos);
    // Back to the looks and on again: a new map.
    CityMapBackCallback(map);
    // Going back destroys the map, while the appearance window was merely hidden and is shown
    // again.
    EXPECT_EQ(LiveCityMap(), nullptr);
    EXPECT_EQ(LiveCharCreationGump()->visible, 1);
}

// A double click counts two short clicks. A press held too long must not serve as the first of
// them.
TEST_F(CharacterCreationTest, ADoubleClickSendsAndAHeldPressDoesNot) {
    ProfessionGump* g = StartCreation();
    Press(g, "warrior");
    CVelmMapGump* map = ToMap(ToAppearance(g), "Rowan");
    ASSERT_NE(map, nullptr);
    const CityPlace& p = kCityPlaces[1];
    // Held past the double-click time, then released: nothing.
    map->HandleLButtonDown(p.x + 1, p.y + 1);
    // Two seconds pass between press and release, and the tick lets the map notice that the time
    // is over.
    clock.Advance(2000);
    map->HandleMouseTick();
    map->HandleLButtonUp(p.x + 1, p.y + 1);
    // A first short click. Had the held press counted, this one would complete a double click and
    // send the request.
    map->HandleLButtonDown(p.x + 1, p.y + 1);
    map->HandleLButtonUp(p.x + 1, p.y + 1);
    EXPECT_TRUE(SentCreate().empty());
    map->HandleLButtonDown(p.x + 1, p.y + 1); // the second click in time
    map->HandleLButtonUp(p.x + 1, p.y + 1);
    const Bytes sent = SentCreate();
    ASSERT_EQ(sent.size(), 104u);
    // Offset 91 follows the server byte at 90. Row 1 carries 10 + 1 = 11.
    EXPECT_EQ(sent[91], 11); // the place index byte of row 1
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind("Creating character", 0), 0u);
}

// The values one request should hold, in the client's own numbering; CreatePacket turns them into
// wire values.
struct Expected {
    std::string name;
    bool female;
    uint8_t str, dex, intel;
    // Three pairs of skill id and value, so {40, 50, 27, 30, 17, 20} is skill 40 at 50, skill 27
    // at 30 and skill 17 at 20. The values add up to 100.
    uint8_t skills[6];
    // Hues are held one below their wire value: skin 1001 goes out as 1002. Styles go out
    // unchanged, and beard style 0 means no beard.
    uint16_t skin, hairStyle, hairHue, beardStyle, beardHue;
    // The index byte from the list packet, not the row: 12 for row 2, or 255 when the list had no
    // places.
    uint8_t place;
    // The first free slot counted from 0: with slots 0 and 2 used it is 1.
    uint32_t slot;
    uint16_t shirt, pants;
};

// The request laid out field by field as the protocol has it (big-endian).
Bytes CreatePacket(const Expected& e) {
    // The fields add up to 104 bytes, the length SentCreate cuts. The order fixes the offsets used
    // elsewhere: the server byte at 90, the place at 91, the slot at 92 and the address at 96 to
    // 99.
    Bytes p{0x00};
    PutLong(p, 0xEDEDEDED);
    PutShort(p, 0xFFFF);
    PutShort(p, 0xFFFF);
    p.push_back(0);
    PutText(p, e.name, 30);
    PutText(p, "", 30); // the password setting is empty here
    p.push_back(e.female ? 1 : 0);
    p.push_back(e.str);
    p.push_back(e.dex);
    p.push_back(e.intel);
    // The six bytes go out in the order of the struct, id before value for each skill.
    p.insert(p.end(), e.skills, e.skills + 6);
    PutShort(p, static_cast<uint16_t>(e.skin + 1));
    PutShort(p, e.hairStyle);
    PutShort(p, static_cast<uint16_t>(e.hairHue + 1));
    PutShort(p, e.beardStyle);
    PutShort(p, static_cast<uint16_t>(e.beardHue + 1));
    p.push_back(0x03); // the chosen server's low byte
    p.push_back(e.place);
    PutLong(p, e.slot);
    PutLong(p, 0); // the local address, checked apart
    PutShort(p, static_cast<uint16_t>(e.shirt + 1));
    PutShort(p, static_cast<uint16_t>(e.pants + 1));
    return p;
}

// Compares byte by byte, so that a failure names the offset. A missing request arrives here as an
// empty vector and is stopped by the size check before the masking reaches offset 96.
void ExpectSame(const Bytes& sent, const Expected& e) {
    ASSERT_EQ(sent.size(), 104u);
    Bytes masked = sent;
    // The local address depends on the machine, so its four bytes are set to the zeros
    // CreatePacket writes.
    std::fill(masked.begin() + 96, masked.begin() + 100, uint8_t{0});
    const Bytes want = CreatePacket(e);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(masked[i], want[i]) << "byte " << i;
    }
}

// Takes the shortest way through the three windows, leaving looks and place as proposed, so the
// request shows the defaults.
TEST_F(CharacterCreationTest, APresetProfessionSendsItsStatsSkillsAndTheDefaultLooks) {
    ProfessionGump* g = StartCreation({"Alden", "", "Brea"}, 9); // slots 0 and 2 are used
    Press(g, "warrior");
    CCharCreationGump* looks = ToAppearance(g);
    ASSERT_NE(looks, nullptr);
    CVelmMapGump* map = ToMap(looks, "Rowan");
    CityMapOkCallback(map);
    const uint16_t shirt = looks->colours[CCharCreationGump::Shirt];
    const uint16_t pants = looks->colours[CCharCreationGump::Pants];
    // The expected shirt comes from the window itself, so a colour that was never drawn would
    // match unnoticed without this check.
    EXPECT_NE(shirt, 0);
    // Swordsmanship 50, Tactics 30, Healing 20; short hair, no beard; place row 2 (index 12).
    ExpectSame(SentCreate(), Expected{"Rowan",
                                      false,
                                      45,
                                      10,
                                      10,
                                      {40, 50, 27, 30, 17, 20},
                                      1001,
                                      8251,
                                      1101,
                                      0,
                                      1101,
                                      12,
                                      1,
                                      shirt,
                                      pants});
    // Sending also records the new character: its name and slot in the settings, and the name in
    // the flow's list at slot 1.
    EXPECT_EQ(settings.PlayerName, "Rowan");
    EXPECT_EQ(settings.DefaultChar, 1);
    EXPECT_EQ(LoginFlow.characterNames[1], "Rowan");
}

// Moves one stat slider and one skill slider and checks that the others take up the difference,
// then that the request carries the adjusted values.
TEST_F(CharacterCreationTest, ACustomProfessionSendsTheSlidersAndPickedSkills) {
    ProfessionGump* g = StartCreation({}, 0); // an empty account goes straight to creation
    ASSERT_NE(g, nullptr);
    Press(g, "(custom)");
    const ChoiceEntryTable& t = g->skillList->table;
    PickSkillRow(g, 0, 3);
    PickSkillRow(g, 1, 4);
    PickSkillRow(g, 2, 5);
    // Strength dragged to the left end, the third skill to 30.
    SliderThumbGump* thumb = g->statSliders[0]->thumb;
    thumb->HandleLButtonDown(0, 0);
    // The drag goes far past the left end and stops at the lowest value, 10.
    thumb->HandleMouseDrag(-500, 0);
    thumb->HandleLButtonUp(0, 0);
    // 30 * 96 / 50 is cut to 57, which scales back to 29; the added pixel makes 58, and 58 * 50 /
    // 96 gives 30.
    g->skillSliders[2]->OnThumbMoved(30 * 96 / 50 + 1);
    // The stats keep a sum of 65, so strength 10 leaves 55, split into 28 and 27. The skills keep
    // 100, so 30 leaves 70, split into 35 and 35.
    EXPECT_EQ(g->statSliders[1]->value + g->statSliders[2]->value, 55);
    EXPECT_EQ(g->skillSliders[0]->value + g->skillSliders[1]->value + g->skillSliders[2]->value, 100);
    CCharCreationGump* looks = ToAppearance(g);
    CVelmMapGump* map = ToMap(looks, "Mira");
    ClickPlace(map, 7); // offered to the custom choice
    ASSERT_EQ(map->chosen, 7);
    CityMapOkCallback(map);
    // The ids are read from the list, so the test does not depend on which skills stand in rows 3
    // to 5.
    const uint8_t s0 = static_cast<uint8_t>(t.ids[3]);
    const uint8_t s1 = static_cast<uint8_t>(t.ids[4]);
    const uint8_t s2 = static_cast<uint8_t>(t.ids[5]);
    const uint8_t v2 = static_cast<uint8_t>(g->skillSliders[2]->value);
    EXPECT_EQ(v2, 30);
    // The server list had no places, so the chosen place 7 has no index byte and 255 is sent. The
    // account is empty, so the slot is 0.
    ExpectSame(SentCreate(), Expected{"Mira",
                                      false,
                                      10,
                                      28,
                                      27,
                                      {s0, 35, s1, 35, s2, v2},
                                      1001,
                                      8251,
                                      1101,
                                      0,
                                      1101,
                                      255,
                                      0,
                                      looks->colours[CCharCreationGump::Shirt],
                                      looks->colours[CCharCreationGump::Pants]});
}

// The beard's style must go out as 0 for a woman although one was chosen before, while its hue is
// still sent as picked.
TEST_F(CharacterCreationTest, AWomanWithHairAndBeardHuesSendsNoBeard) {
    ProfessionGump* g = StartCreation({"Alden"}, 3); // fewer rows than the chosen place
    Press(g, "mage");
    CCharCreationGump* looks = ToAppearance(g);
    looks->ChooseFacialHair(3);
    looks->ToggleGender();
    looks->ChooseHair(2);
    // The hair grid picks cell (2, 1); the beard grid keeps a colour of its own.
    looks->HandleChildChanged(looks->hairPanel);
    CHueControlGump* hair = looks->hueControls[CCharCreationGump::Hair];
    // Column 1, row 2. Hues run down the columns, 8 to a column: 1101 + 8 + 2 = 1111.
    hair->HandleLButtonDown(hair->gridX + hair->cellWidth + 1, hair->gridY + 2 * hair->cellHeight + 1);
    EXPECT_EQ(looks->colours[CCharCreationGump::Hair], 1111);
    CHueControlGump* skin = looks->hueControls[CCharCreationGump::Skin];
    // Column 0, row 1: one step from 1001, so 1002.
    skin->HandleLButtonDown(skin->gridX + 1, skin->gridY + skin->cellHeight + 1);
    CHueControlGump* beard = looks->hueControls[CCharCreationGump::FacialHair];
    // Column 0, row 3: 1101 + 3 = 1104. The grid takes the click even though the beard's controls
    // are hidden for a woman.
    beard->HandleLButtonDown(beard->gridX + 1, beard->gridY + 3 * beard->cellHeight + 1);
    CVelmMapGump* map = ToMap(looks, "Isolde");
    ClickPlace(map, 4);
    CityMapOkCallback(map);
    // The list has rows 0 to 2, so place 4 has no row of its own and the byte of the last one, 12,
    // is sent.
    ExpectSame(SentCreate(), Expected{"Isolde",
                                      true,
                                      10,
                                      10,
                                      45,
                                      {25, 50, 16, 30, 46, 20},
                                      1002,
                                      8252,
                                      1111,
                                      0,
                                      1104,
                                      12,
                                      1,
                                      looks->colours[CCharCreationGump::Shirt],
                                      looks->colours[CCharCreationGump::Pants]});
}

// The pictures follow one another on a single road, so each depends on the choices made before it;
// a step added early changes the later pictures.
TEST_F(CharacterCreationTest, TheScreensDrawAsTheirGoldenPictures) {
    ProfessionGump* g = StartCreation();
    ExpectGolden("creation_profession_top.txt", Screen());
    Press(g, "craftsman");
    Press(g, "blacksmith");
    ExpectGolden("creation_profession.txt", Screen());
    CCharCreationGump* looks = ToAppearance(g);
    looks->nameLine->SetText("Rowan");
    looks->nameLine->Redraw();
    looks->ChooseHair(3);
    looks->ChooseFacialHair(6);
    ExpectGolden("creation_looks_man.txt", Screen());
    looks->ToggleGender();
    looks->ChooseHair(10);
    looks->HandleChildChanged(looks->hairPanel);
    CHueControlGump* hair = looks->hueControls[CCharCreationGump::Hair];
    // Moves the pointer over column 3, row 5 without pressing, so the picture shows the open grid
    // with the pointer on a cell.
    hair->HandleMouseMove(hair->gridX + 3 * hair->cellWidth + 1, hair->gridY + 5 * hair->cellHeight + 1);
    ExpectGolden("creation_looks_woman.txt", Screen());
    // The grid is hidden again, or it would stay open over the next window.
    hair->visible = 0;
    CVelmMapGump* map = ToMap(looks, "Rowan");
    ClickPlace(map, 4);
    // Place 4 is chosen while the pointer is over place 1, so one picture covers both states.
    map->HandleMouseMove(kCityPlaces[1].x + 1, kCityPlaces[1].y + 1);
    ExpectGolden("creation_city_map.txt", Screen());
}

// Advances the credits by a fixed count of steps instead of by time, so the frame is the same on
// each run. The defaults are shared state and are reset before and after.
TEST_F(CharacterCreationTest, ACreditsFrameDrawsAsItsGoldenPicture) {
    ResetCreditsDefaults();
    CreditsRoll roll;
    const auto bytes = testsupport::ReadFileBytes(install / "credits.dat");
    ASSERT_TRUE(roll.Load(bytes.data(), bytes.size()));
    for (int i = 0; i < 200; ++i) {
        roll.Advance();
    }
    std::vector<uint16_t> picture;
    roll.Draw(picture);
    // The picture vector has no padding, so its pitch equals its width of 640.
    ExpectGolden("credits_frame.txt", gumptest::PictureText(picture.data(), 640, 480, 640));
    ResetCreditsDefaults();
}

} // namespace

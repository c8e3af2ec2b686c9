/*
 * Runs InstallLayerHooks and checks that the callbacks it puts in place really join the layers: a
 * packet, click or hook call goes in at one end, and a window, sent bytes or changed state are
 * looked for at the other. Hooks, packet handlers, settings and the gump list are shared by the
 * whole process, so tests put back what they touched, either in their last lines or in a fixture's
 * TearDown. A test that wants its own version of a hook sets it after the install.
 */
#include "shell/HookWiring.h"
#include "app/CharData.h"
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/Settings.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CInputWindow.h"
#include "gump/CMapGump.h"
#include "gump/MouseManager.h"
#include "handlers/EnterWorldPackets.h"
#include "handlers/SpeechPackets.h"
#include "handlers/StatusPackets.h"
#include "handlers/TargetPackets.h"
#include "net/BuilderHooks.h"
#include "net/ClientSock.h"
#include "net/LoginConnect.h"
#include "net/NetHooks.h"
#include "net/PacketHandlers.h"
#include "net/PingServerList.h"
#include "net/TargetBuilders.h"
#include "render/BackBuffer.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"
#include "render/TransparencyCircle.h"
#include "render/UnicodeFont.h"
#include "screens/CYesNoGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginWaysBack.h"
#include "shell/CApp.h"
#include "shell/KeyRules.h"
#include "tests/gump/GumpTestSupport.h"
#include "tests/support/TestSupport.h"
#include "windows/CBarkGump.h"
#include "windows/CContainerGump.h"
#include "windows/CPaperdollGump.h"
#include "windows/SpeechQueue.h"
#include "windows/TextManager.h"
#include "world/CMultiPreview.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

TEST(HookWiringTest, StartUpLetsAPileThatGoesCloseItsAmountPicker) {
    // The hooks are emptied first, so a callback found below can have come only from the install.
    ResetWorldHooks();
    InstallLayerHooks();
    EXPECT_TRUE(GetWorldHooks().CloseAmountPicker);
    ResetWorldHooks();
    // One install fills the hooks of several layers, so the clean-up covers more than the one hook
    // tested here.
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

TEST(HookWiringTest, StartUpRegistersTheServerPacketHandlers) {
    ResetPacketHandlersForTests();
    InstallLayerHooks();
    EXPECT_NE(GetPacketHandler(0x1B), nullptr); // the login confirmation
    EXPECT_NE(GetPacketHandler(0x8C), nullptr); // the relay
    EXPECT_NE(GetPacketHandler(0xBF), nullptr); // the extended command
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

TEST(HookWiringTest, TheTipPacketsLinesOpenTheTipsWindow) {
    ResetPacketHandlersForTests();
    // The gump list starts empty, so the window found at its head must be the one the hook opened.
    CGumpManager::ResetForTests();
    InstallLayerHooks();
    ASSERT_TRUE(GetSpeechWindowHooks().openTips);
    GetSpeechWindowHooks().openTips({"news"}, false); // a notice: closing it saves nothing
    ASSERT_NE(CGumpManager::pHead, nullptr);
    EXPECT_STREQ(CGumpManager::pHead->gumpName, "tips gump");
    CGumpManager::ResetForTests();
    ResetSpeechWindowHooks();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

// A received packet: the type, the length in host order, the body.
std::vector<uint8_t> Received(uint8_t type, std::vector<uint8_t> body) {
    // Two zero bytes hold the place of the length, so that the size taken afterwards counts them
    // too. A body of 20 bytes gives 23, stored low byte first as 0x17, 0x00; packets that are sent
    // have the high byte first.
    std::vector<uint8_t> packet{type, 0, 0};
    for (uint8_t b : body) {
        packet.push_back(b);
    }
    packet[1] = static_cast<uint8_t>(packet.size());
    packet[2] = static_cast<uint8_t>(packet.size() >> 8);
    return packet;
}

// The handlers are called directly, not looked up by their packet type. What is tested is
// therefore the hooks that open the windows, not the registration.
TEST(HookWiringTest, TheServersMenusAndTextRequestsOpenTheirWindows) {
    ResetPacketHandlersForTests();
    InstallLayerHooks();
    // A menu whose first entry has a graphic is the strip of pictures; one whose first entry has
    // none is the modal list of texts; a text request is the modal query.
    std::vector<uint8_t> objects =
        Received(0x7C, {0, 0, 0, 5, 0, 6, 1, 'Q', 2, 0x0E, 0xED, 0, 0, 0, 0, 0, 0, 0, 1, 'a'});
    // The two entries are graphic 0x0EED without text and graphic 0 with the text a. The next
    // packet holds the same two in the other order, so the different window comes from the first
    // entry alone.
    HandlePickerMenuPacket(objects);
    ASSERT_NE(CGumpManager::pHead, nullptr);
    EXPECT_EQ(std::string(CGumpManager::pHead->gumpName), "objpicker gump");
    std::vector<uint8_t> texts =
        Received(0x7C, {0, 0, 0, 5, 0, 6, 1, 'Q', 2, 0, 0, 0, 0, 1, 'a', 0x0E, 0xED, 0, 0, 0});
    HandlePickerMenuPacket(texts);
    EXPECT_EQ(std::string(CGumpManager::pHead->gumpName), "stringpicker gump");
    // The query and the text list have to hold the modal place as well as the front; being at the
    // head alone would not keep other windows from the input.
    EXPECT_EQ(CGumpManager::pModal, CGumpManager::pHead);
    std::vector<uint8_t> query =
        Received(0xAB, {0, 0, 0, 1, 0, 2, 0, 1, 'T', 1, 1, 0, 0, 0, 10, 0, 2, 'd', 0});
    HandleTextEntryPacket(query);
    EXPECT_EQ(std::string(CGumpManager::pHead->gumpName), "Stringquery gump");
    EXPECT_EQ(CGumpManager::pModal, CGumpManager::pHead);
    CGumpManager::ResetForTests();
    ResetSpeechWindowHooks();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

TEST(HookWiringTest, AServerPlacementArmsTheTargetAndEscapeTakesItsPreviewAway) {
    ResetPacketHandlersForTests();
    CApp::ResetForTests();
    // The preview is a global that this test makes itself, and it has to be there before the
    // packet arrives, since the checks read its set through it.
    pMultiPreview = new CMultiPreview();
    InstallLayerHooks();
    // An object list of one record: type 1, cursor 9, origin 0, 0, 0.
    std::vector<uint8_t> list =
        Received(0xB4, {1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x40, 0, 0, 0, 1, 0, 1, 0, 0});
    // The handler is taken from the table, so this also covers its registration for 0xB4.
    GetPacketHandler(0xB4)(PacketSpan(list.data(), list.size()));
    EXPECT_TRUE(CApp::targeting);
    ASSERT_NE(pMultiPreview->Set(), nullptr);
    // 27 is the escape character. The one key has to end the targeting and drop the preview
    // together, or a preview would stay on screen with no target to place it.
    CharHandler(27);
    EXPECT_FALSE(CApp::targeting);
    EXPECT_EQ(pMultiPreview->Set(), nullptr);
    delete pMultiPreview;
    // The pointer is global, so it goes back to null once the object is deleted and leaves nothing
    // dangling for a later test.
    pMultiPreview = nullptr;
    CApp::ResetForTests();
    ResetTargetPacketHooksForTests();
    ResetBuilderHooksForTests();
    ResetTargetStateForTests();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

TEST(HookWiringTest, TheSeeThroughCircleFollowsItsSettingsAndEntersTheWorldAboveTheMiddle) {
    ResetConfigForTests();
    ResetCircleTransForTests();
    InstallLayerHooks();
    applyConfigDirective(ConfigKey::CircleTransRadius, "100", true);
    applyConfigDirective(ConfigKey::CircleTransPos, "100,120", true);
    // The radius is stored along with its square, and both have to follow the setting: 100 gives
    // 10000.
    EXPECT_EQ(GetCircleTrans().radius, 100);
    EXPECT_EQ(GetCircleTrans().radiusSquared, 10000);
    EXPECT_EQ(GetCircleTrans().centreX, 100);
    EXPECT_EQ(GetCircleTrans().centreY, 120);
    ASSERT_TRUE(GetEnterWorldHooks().CentreTransparencyCircle);
    // Entering the world moves the centre, to the middle of the game view and 5 pixels up, and
    // must leave the radius from the settings as it was.
    GetEnterWorldHooks().CentreTransparencyCircle();
    EXPECT_EQ(GetCircleTrans().centreX, GraphicManager::getGameplayWindowPixelWidth() / 2);
    EXPECT_EQ(GetCircleTrans().centreY, GraphicManager::getGameplayWindowPixelHeight() / 2 - 5);
    EXPECT_EQ(GetCircleTrans().radius, 100);
    ResetCircleTransForTests();
    ResetConfigForTests();
    ResetSettingsForTests();
    ResetEnterWorldForTests();
    ResetWorldHooks();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

TEST(HookWiringTest, TheMobileDrawingSeesTheTargetCursorTheConfirmedAttackAndTheServersHighlights) {
    ResetPacketHandlersForTests();
    CApp::ResetForTests();
    ResetStatusPacketsForTests();
    InstallLayerHooks();
    // This is a reference to the shared hooks, taken after the install. The calls below ask for
    // the state at that moment, which is why the answer changes when targeting is switched on.
    const WorldHooks& hooks = GetWorldHooks();
    ASSERT_TRUE(hooks.TargetingActive && hooks.ConfirmedAttackTarget && hooks.IsHighlightedSerial);
    EXPECT_FALSE(hooks.TargetingActive());
    CApp::targeting = true;
    EXPECT_TRUE(hooks.TargetingActive());
    // The type is followed directly by the serial with its high byte first, here 0x00001234,
    // without a length field.
    std::vector<uint8_t> confirm = {0xAA, 0, 0, 0x12, 0x34};
    GetPacketHandler(0xAA)(PacketSpan(confirm.data(), confirm.size()));
    EXPECT_EQ(hooks.ConfirmedAttackTarget(), 0x1234u);
    // The highlights live in the login session, so with no session the hook has to answer no
    // instead of reaching through a null pointer.
    EXPECT_FALSE(hooks.IsHighlightedSerial(0x1234)); // no session
    pLoginSession = std::make_unique<LoginSession>();
    pLoginSession->highlighted.insert(0x1234);
    EXPECT_TRUE(hooks.IsHighlightedSerial(0x1234));
    // A neighbouring serial shows that the set is really searched and that having a session is not
    // enough.
    EXPECT_FALSE(hooks.IsHighlightedSerial(0x1235));
    pLoginSession.reset();
    CApp::ResetForTests();
    ResetStatusPacketsForTests();
    ResetWorldHooks();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

} // namespace

// Base for the wiring tests that open windows. The windows go before the hooks, so whatever their
// destruction calls still finds the hooks installed. Derived fixtures undo their own state first
// and then call this TearDown.
class ContainerWiringTest : public gumptest::GumpTest {
protected:
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetContainerWindowHooks();
        ResetWorldActionHooks();
        ResetWorldHooks();
        ResetPacketHandlersForTests();
        ResetNetHooksForTests();
        ResetRenderHooks();
        gumptest::GumpTest::TearDown();
    }
};

TEST_F(ContainerWiringTest, ContainerWindowsOpenThroughTheManagerAndGoWithTheirContainer) {
    InstallLayerHooks();
    // The sound hook is emptied after the install, so opening the container plays nothing.
    GetContainerWindowHooks().playSound = nullptr;
    auto* box = new CContainerObj(0x40000100, 0x40, 0);
    CGump* window = CGumpManager::OpenGump(box, 9, nullptr, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsContainerGump());
    // The second call has the same arguments and must give the same pointer; a new window here
    // would leave two for one container.
    EXPECT_EQ(CGumpManager::OpenGump(box, 9, nullptr, true), window)
        << "an open window is raised, not made again";
    box->Release();
    // The pointer may refer to freed memory by now, so the gump is not read; the test just asks
    // whether it is still live.
    EXPECT_FALSE(IsLiveGump(window));
}

class PaperdollWiringTest : public ContainerWiringTest {};

TEST_F(PaperdollWiringTest, ThePaperdollsQuitButtonAsksTheQuitQuestion) {
    InstallLayerHooks();
    ASSERT_TRUE(GetPaperdollHooks().quitQuestion);
    GetPaperdollHooks().quitQuestion();
    auto* question = dynamic_cast<CYesNoGump*>(CGumpManager::pModal);
    ASSERT_NE(question, nullptr);
    // The callbacks are compared by address and not called, so the test checks the wiring of the
    // buttons without setting off the quit.
    EXPECT_EQ(question->yesButton->callback, &QuitConfirmedCallback);
    EXPECT_EQ(question->noButton->callback, &CloseWindowCallback);
    // The shared TearDown has no reset for the paperdoll's hooks, so they are put back here.
    ResetPaperdollHooks();
}

class BarkWiringTest : public ContainerWiringTest {};

TEST_F(BarkWiringTest, TheDeathFadesWordsAreABarkCentredOnTheGameView) {
    // The font has to be loaded before the bark is made, because its size comes from the text and
    // the position is worked out from that size.
    const std::vector<uint8_t> fonts = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
    ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
    InstallLayerHooks();
    ASSERT_TRUE(Hooks().CreateBarkGump);
    Hooks().CreateBarkGump("You are dead.", 0, 3, 320, 200);
    CBarkGump* bark = nullptr;
    // The bark is searched for by type, since nothing is returned by the hook and other gumps may
    // be in the list.
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (auto* b = dynamic_cast<CBarkGump*>(g)) {
            bark = b;
        }
    }
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->text, "You are dead.");
    EXPECT_EQ(bark->pOwner, nullptr);
    // A bark without measured text could pass the centring checks below trivially, so its width is
    // checked first.
    EXPECT_GT(bark->width, 1);
    // Half the width is rounded down: a bark 61 wide would start at 320 - 30 = 290.
    EXPECT_EQ(bark->x, 320 - bark->width / 2);
    EXPECT_EQ(bark->y, 200 - bark->height / 2);
    DeleteAllBarksForTests();
    FontManager::ResetForTests();
}

TEST_F(BarkWiringTest, ADoubleClickOnAMobilesOverheadTextUsesTheMobileInTheWorld) {
    const std::vector<uint8_t> fonts = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
    ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
    InstallLayerHooks();
    // The socket is made here without connecting; what the client wants to send is read back from
    // its buffer.
    pClientSock = new CClientSock();
    new CMapGump();
    auto* mobile = new CMobile(0x1234, 400, 0);
    CBarkGump* bark = CBarkGump::Create(mobile, "hail", 0, 3, nullptr, false);
    ASSERT_NE(bark, nullptr);
    for (int press = 0; press < 2; ++press) { // the second press before the tick resolves the first
        bark->HandleLButtonDown(1, 1);
        bark->HandleLButtonUp(1, 1);
    }
    // Five bytes are exactly one request, type 0x06 and the mobile's serial, so the two presses
    // together have sent a single use.
    ASSERT_EQ(pClientSock->sendLen, 5);
    EXPECT_EQ(std::vector<uint8_t>(pClientSock->sendBuf, pClientSock->sendBuf + 5),
              (std::vector<uint8_t>{0x06, 0, 0, 0x12, 0x34}));
    // The barks are deleted while the mobile they belong to still exists, and the mobile is
    // released after them.
    DeleteAllBarksForTests();
    mobile->Release();
    delete pClientSock;
    pClientSock = nullptr;
    // No fixture resets these hooks, so they are replaced with empty ones here.
    GetBarkClickHooks() = BarkClickHooks{};
    FontManager::ResetForTests();
}

namespace {
// An entry field that counts its redraws.
class CountingField : public CInputControlGump {
public:
    CountingField() : CInputControlGump(0, 0, nullptr, 60, 20, 0, 10, 1, 0, true, false, false) {}
    void Redraw() override {
        ++redraws;
        CInputControlGump::Redraw();
    }
    int redraws = 0;
};
} // namespace

TEST_F(ContainerWiringTest, AFieldThatGetsTheFocusBackFromAMessageBoxRedrawsItself) {
    InstallLayerHooks();
    auto* field = new CountingField();
    CGumpManager::AddGump(field, nullptr);
    CGumpManager::SetFocus(field);
    CGump* box = CGumpManager::OpenMessageGump("One", nullptr, false, false, false);
    // The count is read after the box has opened, so the redraw for losing the focus is already in
    // it and the difference below belongs to the return of the focus.
    const int before = field->redraws; // its unfocused look while the box is up
    delete box;
    EXPECT_EQ(CGumpManager::pFocus, field);
    // Exactly one more is expected: none would leave the field looking unfocused, and two would
    // mean that it is drawn twice for one change.
    EXPECT_EQ(field->redraws, before + 1);
    // A gump that is no entry field gets the focus back without a redraw (and without harm).
    CGump* plain = gumptest::MakeSolidGump(0, 0, 10, 10, 1);
    CGumpManager::SetFocus(plain);
    delete CGumpManager::OpenMessageGump("Two", nullptr, false, false, false);
    EXPECT_EQ(CGumpManager::pFocus, plain);
}

// Gives the tests a speech line of their own: the global pointer is set to a member of the
// fixture, and the gump that shows it is left for the hooks to create.
class InputLineWiringTest : public ContainerWiringTest {
protected:
    void SetUp() override {
        ContainerWiringTest::SetUp();
        const std::vector<uint8_t> fonts =
            testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
        InstallLayerHooks();
        pInputWindow = &line;
    }
    void TearDown() override {
        // The line is a member and dies with the fixture, so the global must stop pointing at it.
        // This comes before the shared TearDown, which could otherwise still reach it through the
        // hooks.
        pInputWindow = nullptr;
        ResetSettingsForTests();
        ResetCharDataForTests();
        FontManager::ResetForTests();
        ContainerWiringTest::TearDown();
    }
    // Walks the gump list from the front and gives null when there is no speech line, which the
    // tests use to show that none was made. IsInputGump is asked before the static cast, which
    // does no check itself.
    static CInputGump* LineGump() {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsInputGump()) {
                return static_cast<CInputGump*>(g);
            }
        }
        return nullptr;
    }
    CInputWindow line;
};

TEST_F(InputLineWiringTest, TheSpeechLineShowsItsCaretAsTheFocusChangesHandsInTheWorldOnly) {
    CGump* field = gumptest::MakeSolidGump(0, 0, 10, 10, 1);
    CGumpManager::SetFocus(field);
    CGumpManager::ClearFocus();
    EXPECT_EQ(LineGump(), nullptr) << "outside the world there is no speech line";
    // From here on a change of focus may create the line; the two changes above ran with the flag
    // off and made nothing.
    inGameFlag = true;
    CGumpManager::SetFocus(field);
    ASSERT_NE(LineGump(), nullptr);
    EXPECT_EQ(LineGump()->shown, u"") << "a focused window takes the keys: no caret";
    CGumpManager::ClearFocus();
    EXPECT_EQ(LineGump()->shown, u"_");
    // The box is opened and closed in one statement. It had taken over from no focused window, so
    // the caret has to be back afterwards.
    delete CGumpManager::OpenMessageGump("One", nullptr, false, false, false);
    EXPECT_EQ(LineGump()->shown, u"_");
}

TEST_F(InputLineWiringTest, EachFrameKeepsTheLineInFrontAndDrawsItOnlyWhenItWouldLookDifferent) {
    ASSERT_TRUE(Hooks().RedrawInputLine);
    // The hook is called as a frame would call it, but outside the world it must not create
    // anything.
    Hooks().RedrawInputLine();
    EXPECT_EQ(LineGump(), nullptr) << "outside the world there is no speech line";
    inGameFlag = true;
    Hooks().RedrawInputLine();
    CInputGump* gump = LineGump();
    ASSERT_NE(gump, nullptr);
    EXPECT_EQ(CGumpManager::pHead, gump);
    // The rows run in this order on the same line and build on each other. The row after the text
    // change shows that one change is drawn once and not again in the next frame. With the frame
    // counter on the line is drawn in both rows, although the second changes nothing.
    const struct {
        const char* change;
        std::function<void()> make;
        bool drawn;
    } frames[] = {
        {"nothing", [] {}, false},
        {"the text", [this] { line.SetText(u"hail"); }, true},
        {"nothing again", [] {}, false},
        {"the speech hue", [] { characterHues.speechHue = 0x20; }, true},
        {"a window in front", [] { gumptest::MakeSolidGump(0, 0, 10, 10, 1); }, true},
        {"the frame counter on", [] { settings.FrameCounter = true; }, true},
        {"the frame counter still on", [] {}, true},
    };
    for (const auto& frame : frames) {
        frame.make();
        // A redraw is recognised by frame 0 having another bitmap than before, so the pointer is
        // taken after the change and before the hook runs.
        const Bitmap16* before = gump->Frame(0);
        Hooks().RedrawInputLine();
        EXPECT_EQ(gump->Frame(0) != before, frame.drawn) << frame.change;
        // In the row that puts a window in front, the hook has to bring the line back to the head;
        // in the others it must stay there. It is also the same gump throughout, not a new one.
        EXPECT_EQ(CGumpManager::pHead, gump) << frame.change;
    }
    // The text and its caret are looked for together, wherever they stand in the shown string.
    EXPECT_NE(gump->shown.find(u"hail_"), std::u16string::npos);
}

// Adds an unconnected socket to the installed hooks, so that tests can read from its buffer what a
// use of an object would send, or see that nothing was.
class WorldWiringTest : public ContainerWiringTest {
protected:
    void SetUp() override {
        ContainerWiringTest::SetUp();
        InstallLayerHooks();
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        delete pClientSock;
        pClientSock = nullptr;
        GraphicManager::ResetForTests();
        ResetCharDataForTests();
        // A test below changes the font of the player's speech, so the 3 is put back for those
        // that follow.
        speechFont = 3;
        ContainerWiringTest::TearDown();
    }
};

TEST_F(WorldWiringTest, UsingAChartWithAnOpenWindowRaisesTheWindowInsteadOfAskingTheServer) {
    auto* chart = new CMapObj(0x40000200, 0x14EB, 0);
    CGump* window = gumptest::MakeSolidGump(0, 0, 10, 10, 1);
    gumptest::MakeSolidGump(0, 0, 10, 10, 1); // in front of it
    // The chart is tied to the window by hand. The other window was made later and lies in front,
    // so finding this one at the head proves that it was raised.
    chart->pCourseGump = window;
    CObjectManager::UseObject(chart);
    EXPECT_EQ(CGumpManager::pHead, window);
    EXPECT_EQ(pClientSock->sendLen, 0);
    // With the tie removed, the very same call has to ask the server: type 0x06 and the serial
    // 0x40000200, high byte first.
    chart->pCourseGump = nullptr;
    CObjectManager::UseObject(chart);
    EXPECT_EQ(std::vector<uint8_t>(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen),
              (std::vector<uint8_t>{0x06, 0x40, 0, 0x02, 0}));
    chart->Release();
}

// Two windows belong to the mobile, so the removal has to go on past the first match. The window
// of another mobile and the one without an owner must survive it.
TEST_F(WorldWiringTest, AMobileThatGoesHiddenTakesTheWindowsItOwns) {
    auto* mobile = new CMobile(0x55, 400, 0);
    auto* other = new CMobile(0x56, 400, 0);
    CGump* owned = gumptest::MakeSolidGump(0, 0, 10, 10, 1);
    owned->pOwner = mobile;
    CGump* alsoOwned = gumptest::MakeSolidGump(20, 0, 10, 10, 1);
    alsoOwned->pOwner = mobile;
    CGump* othersWindow = gumptest::MakeSolidGump(40, 0, 10, 10, 1);
    othersWindow->pOwner = other;
    CGump* plain = gumptest::MakeSolidGump(60, 0, 10, 10, 1);
    // Setting the flag is enough to trigger the removal; nothing else is called before the checks.
    mobile->SetStatusFlags(0x80);
    EXPECT_FALSE(IsLiveGump(owned));
    EXPECT_FALSE(IsLiveGump(alsoOwned));
    EXPECT_TRUE(IsLiveGump(othersWindow));
    EXPECT_TRUE(IsLiveGump(plain));
    // The surviving window lets go of its owner before that mobile is released, so it is not left
    // with a pointer to a freed object.
    othersWindow->pOwner = nullptr;
    mobile->Release();
    other->Release();
}

TEST_F(WorldWiringTest, TheWalkSeesTheDeathFadeAndThePlayersSpeechHueAndFont) {
    const WorldActionHooks& actions = GetWorldActionHooks();
    ASSERT_TRUE(actions.DeathFadeRunning && actions.SpeechHue && actions.SpeechFont);
    EXPECT_FALSE(actions.DeathFadeRunning());
    GraphicManager::StartDeathFade();
    EXPECT_TRUE(actions.DeathFadeRunning());
    // The values are changed after the install, so the hooks have to read them when called; a copy
    // taken at install time would fail here.
    characterHues.speechHue = 0x35;
    speechFont = 1;
    EXPECT_EQ(actions.SpeechHue(), 0x35);
    EXPECT_EQ(actions.SpeechFont(), 1);
}

TEST_F(WorldWiringTest, GoingBelowTheLandClearsTheGameArea) {
    ASSERT_TRUE(GetWorldHooks().ClearGameArea);
    uint16_t* pixels = BackBuffer::Pixels();
    // The whole buffer is first filled with a value other than 0, so a zero found afterwards was
    // written by the clearing.
    std::fill(pixels, pixels + BackBuffer::Size(), 0x7FFF);
    GetWorldHooks().ClearGameArea();
    const size_t gameArea = static_cast<size_t>(GraphicManager::getGameplayWindowPixelWidth()) *
                            static_cast<size_t>(GraphicManager::getGameplayWindowPixelHeight());
    // The count has to match exactly: fewer zeros mean that part of the game area was left, more
    // that the clearing ran outside it. The place of the zeros is not checked.
    EXPECT_EQ(static_cast<size_t>(std::count(pixels, pixels + BackBuffer::Size(), 0)), gameArea);
}

TEST_F(ContainerWiringTest, TheShardPingShowsTheWaitCursorAndItsFailuresInAMessageBox) {
    InstallLayerHooks();
    PingHooks& ping = GetPingHooks();
    // The wait is counted, so a begin has to be matched by its end; the count of 1 here must be
    // back at 0 after endWait.
    ping.beginWait();
    EXPECT_EQ(MouseManager::WaitCount(), 1);
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindWait) << "at the shard list too";
    ping.showMessage("Bind Failed");
    ASSERT_NE(CGumpManager::pModal, nullptr);
    EXPECT_TRUE(CGumpManager::pModal->IsWaitingGump());
    EXPECT_EQ(CGumpManager::pHead, CGumpManager::pModal);
    // The wait ends while the message box is still open, and the cursor has to return to the
    // pointer all the same.
    ping.endWait();
    EXPECT_EQ(MouseManager::WaitCount(), 0);
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindPointer);
    EXPECT_FALSE(inGameFlag);
    ResetPingForTests();
}

TEST_F(ContainerWiringTest, TheLoginConfirmationTitlesTheWindowWithTheCharacterAndTheChosenShard) {
    InstallLayerHooks();
    std::string title;
    // The title is caught in a local variable instead of going to a real window. It is set after
    // the install so that the install cannot replace it.
    GetEnterWorldHooks().SetWindowTitle = [&](const std::string& text) { title = text; };
    settings.PlayerName = "Alden";
    SetCurrentShardName("Velmora");
    // The packet is zeros except where bytes are set below: the serial in bytes 1 to 4 becomes
    // 0x00001234, and bytes 9 and 10 hold 0x0190, which is 400, the number the other tests give
    // their mobiles.
    std::vector<uint8_t> confirm(37, 0);
    confirm[0] = 0x1B;
    confirm[3] = 0x12;
    confirm[4] = 0x34;
    confirm[9] = 0x01;
    confirm[10] = 0x90;
    HandleLoginConfirmPacket(PacketSpan(confirm.data(), confirm.size()));
    EXPECT_EQ(title, "Alden (Velmora)");
    delete pPlayerObject;
    pPlayerObject = nullptr;
    ResetLoginFlowForTests();
    ResetEnterWorldForTests();
    ResetSettingsForTests();
}

namespace {
int JournalLines() {
    int n = 0;
    for (const JournalEntry* e = TextManager::JournalHead(); e; e = e->next) {
        ++n;
    }
    return n;
}
} // namespace

TEST_F(BarkWiringTest, AnObjectSentAgainGetsItsOverheadTextsBackUnjournalledWithTheirOldTimes) {
    const std::vector<uint8_t> fonts = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
    ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
    const std::vector<uint8_t> unicode =
        testsupport::ReadFileBytes(testsupport::FixtureDir() / "unifont1.mul");
    for (int i = 0; i < 3; ++i) {
        UnicodeSetFontData(i, unicode.data(), unicode.size());
    }
    InstallLayerHooks();
    InstallBarkHooks(); // as the text manager's start-up does
    auto* mobile = new CMobile(0x77, 400, 0);
    CBarkGump* said = CBarkGump::Create(mobile, "hail", 0x22, 3, nullptr, false);
    ASSERT_NE(said, nullptr);
    // Fixed times are written in, so that the restored text can be told from one that was simply
    // made anew. The second text keeps the times it got, which are noted for the comparison.
    said->createdTick = 5000;
    said->lifetime = 7000;
    CUnicodeBarkGump* wide = CUnicodeBarkGump::Create(mobile, u"well met", 0x23, 1, nullptr, nullptr);
    ASSERT_NE(wide, nullptr);
    const uint32_t wideStart = wide->createdTick;
    const uint32_t wideLifetime = wide->lifetime;
    // These two characters do not fit in 8 bits, so of the three texts two are saved.
    CUnicodeBarkGump* foreign = CUnicodeBarkGump::Create(mobile, u"\u4f60\u597d", 0x24, 1, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    CObjectManager::SaveBarks(mobile);
    EXPECT_EQ(CObjectManager::SavedBarkCount(), 2u) << "a text beyond 8-bit characters is not kept";
    mobile->Release();
    // The count is taken after the texts were first shown and before they are restored, so any
    // growth would come from the restoring.
    const int journalled = JournalLines();

    // This is a different object with the same serial, as the earlier one has been released. The
    // saved texts therefore have to be found by serial and not by pointer.
    auto* again = new CMobile(0x77, 400, 0);
    CObjectManager::RestoreBarks(again);
    EXPECT_EQ(JournalLines(), journalled) << "the texts are not journalled twice";
    // Journalling is held back during the restore; if the flag stayed set, later texts would be
    // missing from the journal too.
    EXPECT_FALSE(JournalSuppressed);
    std::vector<std::tuple<std::string, int, int, uint32_t, uint32_t>> back;
    for (CBarkGump* b = again->pBarks; b; b = b->older) {
        back.emplace_back(b->text, b->hue, b->font, b->createdTick, b->lifetime);
    }
    ASSERT_EQ(back.size(), 2u);
    // In their old order (the newest first), each with its old times.
    EXPECT_EQ(back[0], std::make_tuple(std::string("well met"), 0x23, 1, wideStart, wideLifetime));
    EXPECT_EQ(back[1], std::make_tuple(std::string("hail"), 0x22, 3, uint32_t{5000}, uint32_t{7000}));
    // Restoring uses up what was saved, so a second restore would find nothing to add.
    EXPECT_EQ(CObjectManager::SavedBarkCount(), 0u);
    again->DeleteAllBarks();
    again->Release();
    DeleteAllBarksForTests();
    TextManager::ResetForTests();
    UnicodeResetForTests();
    FontManager::ResetForTests();
}

TEST_F(WorldWiringTest, UsingAScrollStartsItsTargetedTextCommand) {
    inGameFlag = true;
    auto* now = new CDynamicObj(0x40000300, 3829, 0);  // used at once (mode 0)
    auto* aimed = new CDynamicObj(0x40000301, 899, 0); // on an object the cursor picks (mode 2)
    CObjectManager::UseObject(now);
    // The length is checked before the bytes are read, as the buffer's content means nothing
    // beyond it.
    ASSERT_GE(pClientSock->sendLen, 4);
    EXPECT_EQ(pClientSock->sendBuf[0], 0x12);
    EXPECT_EQ(pClientSock->sendBuf[3], 47);
    // From the fifth byte on the serial stands as decimal text, 1073742592 for this scroll.
    // Building the string from a pointer relies on the zero that ends it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pClientSock->sendBuf + 4)),
              std::to_string(0x40000300));
    // The buffer is marked empty, so that the zero expected below speaks of the second scroll
    // alone.
    pClientSock->sendLen = 0;
    CObjectManager::UseObject(aimed);
    // This scroll waits for a pick: the cursor goes into targeting and nothing is sent yet.
    EXPECT_TRUE(CApp::targeting);
    EXPECT_EQ(pClientSock->sendLen, 0);
    EndTargeting();
    ResetTargetStateForTests();
    inGameFlag = false;
    now->Release();
    aimed->Release();
}

TEST_F(WorldWiringTest, ALogInAndTheReturnToTheMenuForgetTheReportedStatistics) {
    pPlayerObject = new CPlayerMobile(0x1234, 400, 0);
    // Both hooks, one for logging in and one for going back to the menu, have to do the same job,
    // so they run through the same checks.
    for (const auto& forget :
         {GetEnterWorldHooks().ResetPlayerSerialFields, GetWaysBackHooks().clearPlayerFields}) {
        // The values are filled in again for each hook; otherwise the second would pass on the
        // work of the first. After the call -1 marks a value as not yet reported, which 0 could
        // not do as clearly.
        pPlayerObject->lastStr = pPlayerObject->lastDex = pPlayerObject->lastInt = 50;
        ASSERT_TRUE(forget);
        forget();
        EXPECT_EQ(pPlayerObject->lastStr, -1);
        EXPECT_EQ(pPlayerObject->lastDex, -1);
        EXPECT_EQ(pPlayerObject->lastInt, -1);
    }
    delete pPlayerObject;
    pPlayerObject = nullptr;
}

TEST_F(WorldWiringTest, PopupHelpAsksAboutTheDynamicObjectUnderTheMouse) {
    auto* item = new CDynamicObj(0x40000400, 0x0EED, 0);
    // The static has the same graphic as the item, so the different answers below come from the
    // kind of object and not from its look.
    CObj* ground = NewStaticObj(0x0EED);
    // The picker goes by x alone: below 10 the item, from 10 to 19 the static, beyond that
    // nothing. The three calls below try one position in each range.
    CMapGump::SetPicker([&](int x, int, bool) -> CDrawItem* {
        return x < 10 ? item : x < 20 ? ground : nullptr;
    });
    const auto& pick = GetGumpHooks().pickHelpObject;
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick(5, 5), 0x40000400u);
    EXPECT_EQ(pick(15, 5), 0u); // a static has no help
    EXPECT_EQ(pick(25, 5), 0u);
    // The lambda refers to this function's local variables, so it must be removed before they go
    // and before the objects are released.
    CMapGump::SetPicker(nullptr);
    item->Release();
    ground->Release();
}

/*
 * Drives the program's frame update, clocks, item targeting, war mode and startup against a fake
 * clock and a client socket whose queued packets can be read back. The CApp tests begin with a
 * startup that finds no install, then move the clock by hand and call CApp::Update(), so timing is
 * exact and nothing waits. Packet tests call the senders and compare the raw bytes in the order
 * they were queued. Much of the state is global, so tests set the flags they depend on, such as
 * `inGameFlag`, before acting.
 */
#include "ShellFixture.h"

#include "app/FileManager.h"
#include "gump/CInputWindow.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "net/TargetBuilders.h"
#include "platform/Registry.h"
#include "render/GraphicManager.h"

namespace {

class CAppTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CApp::startup(); // no install: the box, then defaults
    }
    // Runs the 50 ms frame clock for ms milliseconds.
    void RunFor(uint32_t ms) {
        // One update per 50 ms step, with the clock moved first. A time that is no multiple of 50
        // is rounded up to the next step.
        for (uint32_t t = 0; t < ms; t += 50) {
            clock.Advance(50);
            CApp::Update(0);
        }
    }
};

} // namespace

TEST_F(CAppTest, StartsWithDefaultsWhenNotInstalled) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    // rfind() with position 0 can match only at the start, so this checks how the message begins
    // and leaves the rest open.
    EXPECT_EQ(boxes[0].text.rfind("Korvane does not appear to be installed correctly on your system.", 0),
              0u);
    EXPECT_FALSE(CApp::started);
    EXPECT_EQ(CApp::frameInterval, 50u);
    EXPECT_EQ(settings.PlayerName, "KV Player");
    EXPECT_EQ(characterHues.speechHue, 995);
    EXPECT_EQ(speechFont, 3);
    EXPECT_NE(pBusyLock.load(), nullptr);
}

// A game minute lasts twenty real seconds, and `gameSecond` counts those from 0 to 19. After 19950
// ms the twentieth second is still one tick short; the next 50 ms completes it. Saved barks expire
// once per second, hence 20.
TEST_F(CAppTest, GameClockReadsOneMinuteAfterTwentySeconds) {
    RunFor(19950);
    EXPECT_EQ(CApp::gameMinute, 0);
    EXPECT_EQ(CApp::gameSecond, 19);
    RunFor(50);
    EXPECT_EQ(CApp::gameHour, 0);
    EXPECT_EQ(CApp::gameMinute, 1);
    EXPECT_EQ(CObjectManager::GetCounters().expireSavedBarks, 20);
}

TEST_F(CAppTest, GameClockWrapsAtMidnight) {
    CApp::gameHour = 23;
    CApp::gameMinute = 59;
    CApp::gameSecond = 19;
    // One second takes 19 past the end of its range, which carries into the minute, the hour and
    // the day in a single update.
    RunFor(1000);
    EXPECT_EQ(CApp::gameHour, 0);
    EXPECT_EQ(CApp::gameMinute, 0);
    EXPECT_EQ(CApp::gameSecond, 0);
}

// The packet goes out once more than sixty seconds have passed, so in the 61st second, and the
// count then starts again. The five seconds at the menu do not count, or the first packet would
// come before the 60000 ms are over.
TEST_F(CAppTest, KeepAliveAfterSixtySecondsAndNotBefore) {
    RunFor(5000); // at the menu: no keep-alive however long
    EXPECT_TRUE(SentOfType(0x73).empty());
    inGameFlag = true;
    RunFor(60000);
    EXPECT_TRUE(SentOfType(0x73).empty());
    RunFor(1000);
    ASSERT_EQ(SentOfType(0x73).size(), 1u);
    EXPECT_EQ(SentOfType(0x73)[0], (Packet{0x73, 0}));
    RunFor(61000);
    EXPECT_EQ(SentOfType(0x73).size(), 2u);
}

TEST_F(CAppTest, KeepAliveOnGameConnectionEvenIfTheWallClockStepsBack) {
    // A game connection is enough by itself; `inGameFlag` stays off here. The wall clock goes back
    // a whole day, so the interval must be measured on the clock that only moves forward.
    pClientSock->gameMode = 1;
    clock.StepWallClock(-86400);
    RunFor(61100);
    EXPECT_EQ(SentOfType(0x73).size(), 1u);
}

TEST_F(CAppTest, CatchUpTickRunsTheSlowGroupWithoutDrawing) {
    clock.Advance(100);
    // An argument of 1 marks a catch-up tick: movement, weather, macros and music still advance,
    // and only the drawing is left out. The next ordinary tick draws again.
    CApp::Update(1);
    EXPECT_EQ(CApp::drawFrameCount, 0);
    EXPECT_EQ(UpdateWalkCount(), 1);
    EXPECT_EQ(CObjectManager::GetCounters().updateMovement, 1);
    EXPECT_EQ(WeatherManager::UpdateCount(), 1);
    EXPECT_EQ(UpdateMacroCount(), 1);
    EXPECT_EQ(MusicManager::UpdateCount(), 1);
    clock.Advance(100);
    CApp::Update(0);
    EXPECT_EQ(CApp::drawFrameCount, 1);
}

// 1000 ms is 20 ticks. The windows update on each of them, while walking and drawing run on every
// second one, which makes 10.
TEST_F(CAppTest, FastGroupEveryTickSlowGroupEverySecondTick) {
    RunFor(1000);
    EXPECT_EQ(CGumpManager::GetCounters().update, 20);
    EXPECT_EQ(UpdateWalkCount(), 10);
    EXPECT_EQ(CApp::drawFrameCount, 10);
}

TEST_F(CAppTest, MacroDelayCountsDownToZero) {
    macroActionDelay = 2;
    // Long enough for far more than two countdown steps, so this also shows that the delay stops
    // at 0 and does not go negative.
    RunFor(1000);
    EXPECT_EQ(macroActionDelay, 0);
}

TEST_F(CAppTest, ResetWorldState) {
    globalLightLevel = 20;
    personalLightLevel = 5;
    season = 3;
    ResetWorldState();
    EXPECT_EQ(globalLightLevel, 0);
    EXPECT_EQ(personalLightLevel, 0);
    // The season goes back to 1, not to 0 like the light levels.
    EXPECT_EQ(season, 1);
    EXPECT_EQ(CObjectManager::GetCounters().clearWorld, 1);
    EXPECT_EQ(MapManager::InvalidateCount(), 1);
    EXPECT_EQ(ResetWalkQueueCount(), 1);
}

TEST_F(CAppTest, ShutdownDropsTheBusyLock) {
    // Set by hand, because the fixture's startup found no install and left it false.
    CApp::started = true;
    CApp::shutdown();
    EXPECT_EQ(pBusyLock.load(), nullptr);
}

TEST_F(CAppTest, PlayerFileMakesTheEmptyPlayer) {
    CApp::LoadPlayerFile();
    ASSERT_NE(pPlayerObject, nullptr);
    EXPECT_EQ(pPlayerObject->serial, 0u);
    EXPECT_EQ(pPlayerObject->graphic, 0);
}

TEST_F(CAppTest, WarModeRequestAndServerAnswer) {
    MakePlayer();
    fightingStyle[0] = 7;
    // -1 asks for the opposite of the player's present mode, so peace gives 1. The three fighting
    // style bytes follow the mode in the packet.
    RequestWarMode(-1);
    ASSERT_EQ(SentOfType(0x72).size(), 1u);
    EXPECT_EQ(SentOfType(0x72)[0], (Packet{0x72, 1, 7, 0, 0}));
    EXPECT_EQ(CApp::pendingWarMode, 1);
    EXPECT_EQ(FreeObjectNodesCount(), 1);
    // Only an answer equal to the requested mode ends the wait. Once war mode is on, the next -1
    // asks for 0.
    SetWarMode(0); // not what was asked: stays pending
    EXPECT_EQ(CApp::pendingWarMode, 1);
    SetWarMode(1);
    EXPECT_EQ(CApp::pendingWarMode, -1);
    EXPECT_EQ(pPlayerObject->warMode, 1);
    RequestWarMode(-1);
    EXPECT_EQ(SentOfType(0x72)[1][1], 0);
}

TEST_F(CAppTest, ItemTargetCommands) {
    // Cuts off the type, the two length bytes and the command in front, and the closing zero at
    // the end.
    auto text = [](const Packet& p) { return std::string(p.begin() + 4, p.end() - 1); };
    // The third-from-last choice is made by the name: with one, command 39 carries it; with an
    // empty one, command 47 carries the number. The second argument is what to pick: 0 sends at
    // once, 1 waits for a location and 2 for an object.
    SendItemTargetCommand("bandage", 0, 0);
    SendItemTargetCommand("", 0, 12);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0][3], 39);
    EXPECT_EQ(text(Sent()[0]), "bandage");
    EXPECT_EQ(Sent()[1][3], 47);
    EXPECT_EQ(text(Sent()[1]), "12");

    inGameFlag = true; // outside the world every cursor request is the plain pointer
    SendItemTargetCommand("cut", 1, 0);
    EXPECT_TRUE(CApp::targeting);
    EXPECT_EQ(MouseManager::GetCursorKind(), 19);
    CompleteItemTarget(false, false, 0, 100, 200, -5);
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(text(Sent()[2]), "cut 100 200 -5");
    EXPECT_FALSE(CApp::targeting);
    EXPECT_EQ(MouseManager::GetCursorKind(), 17);

    SendItemTargetCommand("", 2, 9);
    CompleteItemTarget(false, false, 0x40000001u, 0, 0, 0); // not a dynamic object: just ends
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_FALSE(CApp::targeting);
    SendItemTargetCommand("", 2, 9);
    // The picked serial is added to the text in decimal after the number, giving "9 1234".
    CompleteItemTarget(false, true, 1234, 0, 0, 0);
    ASSERT_EQ(Sent().size(), 4u);
    EXPECT_EQ(Sent()[3][3], 47);
    EXPECT_EQ(text(Sent()[3]), "9 1234");

    SendItemTargetCommand("x", 1, 0);
    CompleteItemTarget(true, false, 0, 1, 2, 3); // cancelled: only ends targeting
    EXPECT_EQ(Sent().size(), 4u);
    EXPECT_FALSE(CApp::targeting);
}

// What the target cursor picks in the world or in a window answers the item command, whatever
// target the server asked for before.
TEST_F(CAppTest, APickUnderAnItemTargetCursorSendsItsTextCommand) {
    auto text = [](const Packet& p) { return std::string(p.begin() + 4, p.end() - 1); };
    inGameFlag = true;
    // Stands for a target the server asked for earlier. The item command must replace both its
    // answer function and its flags, or the pick would go out as a target response.
    pendingTarget.answer = SendTargetObject;
    pendingTarget.flags = 1;
    SendItemTargetCommand("scroll", 2, 0);
    EXPECT_EQ(pendingTarget.type, 0); // an object
    EXPECT_EQ(pendingTarget.flags, 0);
    TargetPick pick;
    pick.kind = TargetPick::Kind::Dynamic;
    pick.serial = 0x1234;
    AnswerTarget(pick);
    SendItemTargetCommand("scroll", 1, 0);
    EXPECT_EQ(pendingTarget.type, 1); // a location
    pick = TargetPick{};
    pick.x = 10;
    pick.y = 20;
    pick.z = -3;
    AnswerTarget(pick);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0][3], 39);
    // 0x1234 is written in decimal, 4660.
    EXPECT_EQ(text(Sent()[0]), "scroll 4660");
    EXPECT_EQ(text(Sent()[1]), "scroll 10 20 -3");
    EXPECT_TRUE(SentOfType(0x6C).empty()); // no target response
    EXPECT_FALSE(CApp::targeting);
    ResetTargetStateForTests();
}

TEST_F(CAppTest, ItemTargetTextsKeepALongNameWordWhole) {
    auto text = [](const Packet& p) { return std::string(p.begin() + 4, p.end() - 1); };
    // With 100 letters, a text buffer sized for short names would cut the word or the numbers
    // behind it.
    std::string word(100, 'w');
    SendItemTargetCommand(word, 1, 0);
    CompleteItemTarget(false, false, 0, 1, 2, 3);
    SendItemTargetCommand(word, 2, 0);
    CompleteItemTarget(false, true, 77, 0, 0, 0);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(text(Sent()[0]), word + " 1 2 3");
    EXPECT_EQ(text(Sent()[1]), word + " 77");
}

TEST_F(CAppTest, StartupForgetsTheLoginServerFile) {
    CApp::started = false;
    settings.LoginServerFile = "other.cfg";
    CApp::startup();
    EXPECT_TRUE(settings.LoginServerFile.empty());
}

TEST_F(CAppTest, RestoreDefaultCursorKinds) {
    inGameFlag = true;
    // These are the ends of 1 to 8 and 31 to 38, which give cursor 0. The loop below takes the
    // neighbours just outside, which give 17.
    for (int v : {1, 8, 31, 38}) {
        RestoreDefaultCursor(v);
        EXPECT_EQ(MouseManager::GetCursorKind(), 0) << v;
    }
    for (int v : {0, 9, 30, 39}) {
        RestoreDefaultCursor(v);
        EXPECT_EQ(MouseManager::GetCursorKind(), 17) << v;
    }
}

TEST_F(CAppTest, TheGameAreaFollowsTheSettings) {
    testsupport::TempDir install;
    const std::string config = "GamePlayWindowSize=800x600\r\n";
    testsupport::WriteFileBytes(install.Path() / "kv.cfg",
                                std::vector<unsigned char>(config.begin(), config.end()));
    ASSERT_TRUE(platform::Registry::Set("ExePath", (install.Path() / "client.exe").string()));
    // The file manager starts first so that CApp::startup() finds kv.cfg in the new install
    // folder. The fixture's own startup already ran without one.
    FileManager::startup();
    CApp::startup();
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 800);
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelHeight(), 600);
    // The size is kept in static state, so it would otherwise carry over into later tests.
    GraphicManager::ResetForTests();
}

TEST_F(CAppTest, InstallPathFromTheRegistryAndOneSeparatorBeforeTheName) {
    testsupport::TempDir install;
    std::string folder = install.Path().string() + "/";
    ASSERT_TRUE(platform::Registry::Set("ExePath", folder + "client.exe"));
    CApp::startup();
    EXPECT_TRUE(CApp::started);
    // The install path keeps its closing separator, and get_HDpath() must not add a second one
    // when it appends the name.
    EXPECT_EQ(CApp::installPath, folder);
    FileManager::startup();
    EXPECT_EQ(std::string(CApp::get_HDpath("art.mul")), folder + "art.mul");
    FileManager::ResetForTests();
}

// Uses the shell fixture directly, without running CApp::startup() first.
class ClientPacketsTest : public ShellTest {};

TEST_F(ClientPacketsTest, FixedPacketsLeaveWithExactlyTheirBytes) {
    SendPingPacket(0);
    SendDeathChoicePacket(2);
    const uint8_t style[3] = {4, 1, 2};
    SendWarModePacket(1, style);
    SendTargetCancel();
    std::vector<Packet> sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], (Packet{0x73, 0}));
    EXPECT_EQ(sent[1], (Packet{0x2C, 2}));
    EXPECT_EQ(sent[2], (Packet{0x72, 1, 4, 1, 2}));
    EXPECT_EQ(sent[3], (Packet{0x6C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST_F(ClientPacketsTest, TextPacketsStayWithinTheirLengthField) {
    SendTextCommandPacket(47, "");
    // The length field has 16 bits, high byte first, so the text is cut until the whole packet is
    // 65535 bytes: four in front, 65530 letters and the closing zero.
    SendTextCommandPacket(47, std::string(70000, 'x'));
    std::vector<Packet> sent = Sent();
    ASSERT_EQ(sent.size(), 1u); // the cut packet does not fit behind the first in the send buffer
    EXPECT_EQ(sent[0], (Packet{0x12, 0, 5, 47, 0}));

    delete pClientSock;
    // A new socket starts with an empty send buffer, which is the only way a packet of the full
    // size fits.
    pClientSock = new CClientSock();
    SendTextCommandPacket(47, std::string(70000, 'x'));
    ASSERT_EQ(Sent().size(), 1u);
    Packet p = Sent()[0];
    EXPECT_EQ(p.size(), 0xFFFFu);
    EXPECT_EQ(p[1] * 256 + p[2], 0xFFFF);
    EXPECT_EQ(p[3], 47);
    EXPECT_EQ(p.back(), 0);

    delete pClientSock;
    pClientSock = new CClientSock();
    TextManager::SendSpeech(std::string(70000, 's').c_str(), 0, 0);
    ASSERT_EQ(Sent().size(), 1u);
    p = Sent()[0];
    EXPECT_EQ(p[0], 0x03);
    EXPECT_EQ(p.size(), 0xFFFFu);
    EXPECT_EQ(p[1] * 256 + p[2], 0xFFFF);
    EXPECT_EQ(p.back(), 0);
}

TEST_F(ClientPacketsTest, NothingIsSentWithoutAClientSocket) {
    delete pClientSock;
    // The senders test this pointer, so it has to be cleared after the delete.
    pClientSock = nullptr;
    SendPingPacket(0);
    SendTextCommandPacket(47, "x");
    TextManager::SendSpeech("hi", 0, 0);
    EXPECT_TRUE(Sent().empty());
}

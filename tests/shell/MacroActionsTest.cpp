/*
 * Takes macro text all the way to its effect. RunLines parses the lines into a macro, starts it
 * with RunMacro and advances it with UpdateMacro; the RunAction hook hands each action to
 * RunMacroAction, and the test then looks at the packets, the settings or whether the macro is
 * still running. State such as the last skill, the last target and the action delay lives outside
 * the macro, so it carries over from one RunLines call to the next within a test.
 */
#include "ShellFixture.h"

#include "net/TargetBuilders.h"
#include "platform/KeyCodes.h"
#include "shell/MacroActions.h"
#include "world/ObjectLists.h"
#include "world/SkillTable.h"
#include "world/WorldActionHooks.h"

#include <cstring>

namespace {

class MacroActionsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ResetMacroActionsForTests();
        ResetTargetStateForTests();
        MakePlayer();
        pPlayerObject->x = 100;
        pPlayerObject->y = 200;
        pPlayerObject->z = 5;
        inGameFlag = true;
        LoadForgedFonts();
        // One name per line, with the line's position as the scan code. Macro text names its key,
        // so the parser needs this table to recognise F1.
        std::string names;
        for (int code = 0; code < KEY_NAME_COUNT; ++code) {
            names += platform::KeyNameForScanCode(static_cast<uint16_t>(code)) + "\n";
        }
        SetKeyNames(names);
        // The macro runner reaches the actions and the target cursor only through these hooks.
        // Since TargetCursorUp reads CApp::targeting, a test can make a cursor appear by setting
        // that flag.
        GetMacroHooks().RunAction = [](const MacroAction& a) { return RunMacroAction(a); };
        GetMacroHooks().TargetCursorUp = [] { return CApp::targeting; };
        // Skills are sent by their index from 0, so Animal Lore is 2. Spells are sent by their
        // place from 1, so Create Food is also 2, and a macro line leaves out the words in
        // brackets.
        SkillCount = 3;
        std::strcpy(SkillNames[0], "Alchemy");
        std::strcpy(SkillNames[1], "Anatomy");
        std::strcpy(SkillNames[2], "Animal Lore");
        SetMacroSpellNames({"Clumsy (Uus Jux)", "Create Food (In Mani Ylem)", "Feeblemind (Rel Wis)"});
    }
    void TearDown() override {
        SkillCount = 0;
        ResetMacroActionsForTests();
        ShellTest::TearDown();
    }

    // Loads one macro on F1 holding these action lines and runs it for steps macro steps.
    void RunLines(const std::string& lines, int steps = 3) {
        // A macro in text form is a header with the key name and three numbers, then its action
        // lines, then a closing row of hashes.
        macroList = ParseMacrosText("F1 0 0 0\n" + lines + "########\n");
        ASSERT_EQ(macroList.size(), 1u);
        // Drops what an earlier run sent, so that Sent holds the packets of this run alone.
        pClientSock->sendLen = 0;
        RunMacro(0);
        for (int i = 0; i < steps; ++i) {
            UpdateMacro();
        }
    }
};

Packet TextCommand(uint8_t type, const std::string& text) {
    // The length counts the id, two length bytes, the type and the ending zero besides the text:
    // "bow" gives 3 + 5 = 8. Only the low length byte is filled, so the text may have at most 250
    // characters.
    Packet p{0x12, 0, static_cast<uint8_t>(text.size() + 5), type};
    for (char c : text) {
        p.push_back(static_cast<uint8_t>(c));
    }
    p.push_back(0);
    return p;
}

} // namespace

TEST_F(MacroActionsTest, EachActionSendsItsPacket) {
    struct Case {
        const char* line;
        std::vector<Packet> packets;
    };
    // The player's serial is 1; the paperdoll request carries it with the top bit set, as
    // 0x80000001. A lone Command and an unknown line send nothing, yet the macro must still run to
    // its end.
    const Case cases[] = {
        {"OpenDoor \n", {TextCommand(88, "")}},
        {"UseSkill Animal Lore\n", {TextCommand(36, "2 0")}},
        {"CastSpell Create Food\n", {TextCommand(86, "2")}},
        {"Bow \n", {TextCommand(199, "bow")}},
        {"Salute \n", {TextCommand(199, "salute")}},
        {"War/Peace \n", {Packet{0x72, 1, 4, 0, 0}}},
        {"Open Paperdoll\n", {Packet{0x06, 0x80, 0, 0, 1}}},
        {"Open Skills\n", {Packet{0x34, 0xED, 0xED, 0xED, 0xED, 5, 0, 0, 0, 1}}},
        {"Open Spellbook\n", {TextCommand(67, "")}},
        {"WresDisarm \n", {Packet{0xBF, 0, 5, 0, 9}}},
        {"WresStun \n", {Packet{0xBF, 0, 5, 0, 10}}},
        {"Command \n", {}},
        {"Bogus words\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunLines(c.line);
        EXPECT_EQ(Sent(), c.packets);
        EXPECT_FALSE(MacroRunning());
    }
}

TEST_F(MacroActionsTest, OpenChatAsksTheServerToOpenTheChat) {
    RunLines("Open Chat\n");
    const std::vector<Packet> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_FALSE(sent[0].empty());
    EXPECT_EQ(sent[0][0], 0xB5);
}

TEST_F(MacroActionsTest, SpeechActionsSendTheirSpeechTypes) {
    const std::pair<const char*, uint8_t> cases[] = {{"Say hello  there\n", 0},
                                                     {"Emote hello there\n", 2},
                                                     {"Whisper hello there\n", 8},
                                                     {"Yell hello there\n", 9}};
    for (const auto& [line, type] : cases) {
        SCOPED_TRACE(line);
        // Speech is queued and has a budget over time. Both are reset for each case, so that
        // earlier lines can't hold back the next one.
        ClearSpeechQueue();
        ResetSpeechBudget(clock.TickCount());
        RunLines(line);
        ASSERT_EQ(Sent().size(), 1u);
        const Packet p = Sent()[0];
        // The text lies between an 8-byte head (id, length, type, colour, font) and the ending
        // zero. With fewer than 9 bytes the range taken below would run backwards.
        ASSERT_GE(p.size(), 9u);
        EXPECT_EQ(p[0], 0x03);
        EXPECT_EQ(p[3], type);
        // The words are joined by one blank; an emote is shown between stars.
        std::string text(p.begin() + 8, p.end() - 1);
        EXPECT_EQ(text, type == 2 ? "*hello there*" : "hello there");
    }
}

TEST_F(MacroActionsTest, OutsideTheWorldTheWorldActionsDoNothing) {
    inGameFlag = false;
    for (const char* line : {"Say hi\n", "Walk N\n", "UseSkill Alchemy\n", "War/Peace \n", "Bow \n"}) {
        SCOPED_TRACE(line);
        RunLines(line);
        EXPECT_TRUE(Sent().empty());
        // An action that may not run is passed over, not waited for, so the macro still ends.
        EXPECT_FALSE(MacroRunning());
    }
}

TEST_F(MacroActionsTest, WalkRequestsOneStepInItsDirection) {
    std::vector<int> directions;
    GetWorldActionHooks().HasGameConnection = [] { return true; };
    GetWorldActionHooks().SendWalkRequest = [&](uint8_t direction, uint8_t, uint32_t) {
        directions.push_back(direction);
    };
    // Set so that the test can see the step end the following.
    pPlayerObject->following = 1;
    RunLines("Walk SE\n");
    EXPECT_EQ(directions, std::vector<int>{4});
    EXPECT_EQ(pPlayerObject->following, 0);
    // The hook holds a reference to the local directions vector, so it has to go before the test
    // returns.
    ResetWorldActionHooks();
}

TEST_F(MacroActionsTest, LastSkillAndLastSpellRepeatTheLastOnes) {
    RunLines("LastSkill \nLastSpell \n");
    EXPECT_TRUE(Sent().empty()); // nothing used yet
    // Four actions need more than the default three steps. The repeats send the same texts as the
    // originals: index 1 for Anatomy and number 3 for Feeblemind.
    RunLines("UseSkill Anatomy\nCastSpell Feeblemind\nLastSkill \nLastSpell \n", 5);
    EXPECT_EQ(Sent(), (std::vector<Packet>{TextCommand(36, "1 0"), TextCommand(86, "3"),
                                           TextCommand(36, "1 0"), TextCommand(86, "3")}));
}

TEST_F(MacroActionsTest, LastTargetWaitsForACursorAndStopsAfterElevenFailures) {
    lastTarget = {LastTargetKind::Object, 0x1234, 0, 0, 0, 0};
    // Without a cursor the action is tried again on each step: after ten tries the macro still
    // runs, and the eleventh ends it with nothing sent.
    RunLines("LastTarget \n", 10);
    EXPECT_TRUE(MacroRunning());
    UpdateMacro();
    EXPECT_FALSE(MacroRunning());
    EXPECT_TRUE(Sent().empty());

    RunLines("LastTarget \n", 2);
    EXPECT_TRUE(MacroRunning());
    pendingTarget.cursorId = 0x55;
    // Two tries have failed by now, so the third finds the cursor and answers it. Bytes 7 to 10 of
    // the answer are the target's serial, high byte first, and the answer also ends the targeting.
    CApp::targeting = true;
    UpdateMacro();
    ASSERT_EQ(SentOfType(0x6C).size(), 1u);
    Packet answer = SentOfType(0x6C)[0];
    EXPECT_EQ(answer[1], 0); // an object
    EXPECT_EQ((Packet{answer[7], answer[8], answer[9], answer[10]}), (Packet{0, 0, 0x12, 0x34}));
    EXPECT_FALSE(CApp::targeting);
}

TEST_F(MacroActionsTest, WaitForTargetThenTargetSelfAnswersWithThePlayer) {
    RunLines("WaitForTarg \nTargetSelf \n", 5);
    EXPECT_TRUE(MacroRunning()); // still waiting
    EXPECT_TRUE(Sent().empty());
    CApp::targeting = true;
    UpdateMacro(); // the wait sees the cursor
    UpdateMacro(); // TargetSelf
    ASSERT_EQ(SentOfType(0x6C).size(), 1u);
    Packet answer = SentOfType(0x6C)[0];
    EXPECT_EQ(answer[10], 1); // the player's serial
    // Bytes 11 to 14 are x and y, two bytes each, taken from the position 100, 200 given to the
    // player in SetUp.
    EXPECT_EQ((Packet{answer[11], answer[12]}), (Packet{0, 100}));
    EXPECT_EQ((Packet{answer[13], answer[14]}), (Packet{0, 200}));
}

TEST_F(MacroActionsTest, PressingTheKeyAgainCutsAWaitShort) {
    RunLines("WaitForTarg \nBow \n", 3);
    EXPECT_TRUE(Sent().empty());
    // The macro is already running, so this call ends the wait instead of starting over. The next
    // step runs Bow although no cursor ever came up; a restart would be waiting again.
    RunMacro(0);
    UpdateMacro();
    EXPECT_EQ(Sent(), (std::vector<Packet>{TextCommand(199, "bow")}));
}

TEST_F(MacroActionsTest, DelayWaitsItsStepsBeforeTheNextAction) {
    RunLines("Delay 10\nSay late\n", 1);
    // With the step inside RunLines this makes eleven steps without speech. The two steps after
    // that finish the delay and send the line.
    for (int i = 0; i < 10; ++i) {
        UpdateMacro();
    }
    EXPECT_TRUE(Sent().empty());
    UpdateMacro();
    UpdateMacro();
    EXPECT_EQ(SentOfType(0x03).size(), 1u);
}

TEST_F(MacroActionsTest, AttackLastAndTargetNext) {
    RunLines("AttackLast \n");
    EXPECT_TRUE(Sent().empty()); // "You have no last target set."
    // The attack packet is the id 0x05 followed by this serial, high byte first.
    lastTarget = {LastTargetKind::Object, 0x0A0B0C0D, 0, 0, 0, 0};
    RunLines("AttackLast \n");
    EXPECT_EQ(Sent(), (std::vector<Packet>{Packet{0x05, 0x0A, 0x0B, 0x0C, 0x0D}}));
}

TEST_F(MacroActionsTest, ArmDisarmPutsTheWeaponAwayThenWearsItAgain) {
    auto* pack = new CContainerObj(0x40000010, 0x0E75, 0);
    auto* sword = new CDynamicObj(0x40000020, 0x0F5E, 0);
    pPlayerObject->layers[21] = pack;
    pPlayerObject->layers[1] = sword;
    RunLines("Arm/Disarm RightHand\n");
    std::vector<Packet> sent = Sent();
    // Putting a weapon away takes two packets: 0x07 picks up the sword, and 0x08 drops it with the
    // pack's serial in bytes 10 to 13.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Packet{0x07, 0x40, 0, 0, 0x20, 0, 0}));
    EXPECT_EQ(sent[1][0], 0x08);
    EXPECT_EQ((Packet{sent[1][10], sent[1][11], sent[1][12], sent[1][13]}), (Packet{0x40, 0, 0, 0x10}));

    // No server answers here, so the test empties the hand itself. The sword must be remembered
    // from the first run, because the 0x13 packet below names it again, with layer 1 and the
    // player's serial.
    pPlayerObject->layers[1] = nullptr;
    RunLines("Arm/Disarm RightHand\n");
    EXPECT_TRUE(Sent().empty()); // the cooldown
    // Ends the cooldown by hand; until then the same action sends nothing.
    macroActionDelay = 0;
    RunLines("Arm/Disarm RightHand\n");
    sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][0], 0x07);
    EXPECT_EQ(sent[1], (Packet{0x13, 0x40, 0, 0, 0x20, 1, 0, 0, 0, 1}));
    // The test owns both objects. The pack is unhooked from the player before it is deleted, as
    // the sword was above, so no layer keeps a pointer to freed memory.
    pPlayerObject->layers[21] = nullptr;
    delete sword;
    delete pack;
}

// Each action flips its setting, so the first checks rely on both being off at the start. The
// second AlwaysRun turns it off again.
TEST_F(MacroActionsTest, TogglesChangeTheirSettings) {
    RunLines("AlwaysRun \nCircleTrans \n");
    EXPECT_TRUE(settings.AlwaysRun);
    EXPECT_TRUE(settings.UseCircleTrans);
    RunLines("AlwaysRun \n");
    EXPECT_FALSE(settings.AlwaysRun);
}

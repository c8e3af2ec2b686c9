// Leaving: the quit question of the world (asked by the paperdoll's quit button) with its no and
// yes, the save-and-quit answer that ends the program, and Escape on the account panel.
#include "gump/CButtonGump.h"
#include "gump/CInputControlGump.h"
#include "screens/CYesNoGump.h"
#include "screens/LoginWaysBack.h"
#include "tests/handlers/LoginTestSupport.h"

#include <string>

namespace {

using namespace logintest;

class LeavingTheWorldTest : public LoginRoadTest {
protected:
    void SetUp() override {
        LoginRoadTest::SetUp();
        InstallWaysBackHooks();
        pClientSock->loginScramblerBypass = 1;
        GetLoginFlowHooks().quitProgram = [this] { ++quits; };
        GetLoginFlowHooks().resetWorld = [this] { ++worldResets; };
    }
    void TearDown() override {
        ResetWaysBackHooksForTests();
        LoginRoadTest::TearDown();
    }
    // In the world: the login road is gone and a game window is open.
    CGump* EnterTheWorld() {
        CloseLoginRoad();
        auto* window = new CGump(10, 10, nullptr, nullptr, 0, 50, 50);
        window->gumpName = kGameWindowName;
        CGumpManager::AddGump(window, nullptr);
        return window;
    }
    // Counted by kind: a deleted window's address may be reused by the next one made.
    template <typename T> static int CountOf() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += dynamic_cast<T*>(g) ? 1 : 0;
        }
        return n;
    }
    static int MainMenus() { return CountOf<CMainMenuGump>(); }
    static int GameWindows() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->gumpName && std::string(g->gumpName) == kGameWindowName ? 1 : 0;
        }
        return n;
    }
    static constexpr const char* kGameWindowName = "a game window";
    static void Press(CButtonGump* button) {
        button->HandleLButtonDown(2, 2);
        button->HandleLButtonUp(2, 2);
    }
    bool NoticeSent() {
        const std::vector<uint8_t>& sent = fake.Last().sent;
        return sent.size() >= 5 && Bytes(sent.end() - 5, sent.end()) == (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    int quits = 0;
    int worldResets = 0;
};

TEST_F(LeavingTheWorldTest, TheQuitQuestionSavesTheDesktopAndNoLeavesPlayAsItWas) {
    CGump* window = EnterTheWorld();
    const int saves = CGumpManager::GetCounters().saveDesktop;
    QuitQuestionCallback();
    EXPECT_EQ(CGumpManager::GetCounters().saveDesktop, saves + 1); // before any answer
    auto* question = dynamic_cast<CYesNoGump*>(CGumpManager::pModal);
    ASSERT_NE(question, nullptr);
    EXPECT_STREQ(kQuitQuestionText, "Quit         Korvane?");
    EXPECT_EQ(question->yesButton->callback, &QuitConfirmedCallback);
    Press(question->noButton);
    EXPECT_FALSE(IsLiveGump(question));
    EXPECT_EQ(CGumpManager::pModal, nullptr);
    EXPECT_TRUE(IsLiveGump(window));
    EXPECT_TRUE(pClientSock->IsOpen());
    EXPECT_EQ(MainMenus(), 0);
    EXPECT_EQ(quits, 0);
}

TEST_F(LeavingTheWorldTest, YesToTheQuitQuestionEndsTheConnectionAndOpensOneMainMenu) {
    EnterTheWorld();
    QuitQuestionCallback();
    auto* question = dynamic_cast<CYesNoGump*>(CGumpManager::pModal);
    ASSERT_NE(question, nullptr);
    Press(question->yesButton);
    EXPECT_EQ(CountOf<CYesNoGump>(), 0);
    EXPECT_EQ(GameWindows(), 0);
    EXPECT_EQ(CGumpManager::pModal, nullptr);
    EXPECT_TRUE(NoticeSent());
    EXPECT_FALSE(pClientSock->IsOpen());
    EXPECT_EQ(worldResets, 1);
    EXPECT_EQ(MainMenus(), 1);
    EXPECT_NE(LoginFlow.acctLoginGump, nullptr);
    EXPECT_EQ(quits, 0); // back at the main menu, the program goes on
}

TEST_F(LeavingTheWorldTest, SaveAndQuitClosesTheGameWindowsAndEndsTheProgram) {
    EnterTheWorld();
    const int saves = CGumpManager::GetCounters().saveDesktop;
    CYesNoGump* question = OpenYesNoQuestion(kQuitQuestionText, SaveAndQuitCallback, CloseWindowCallback, 0);
    Press(question->yesButton);
    EXPECT_EQ(CGumpManager::GetCounters().saveDesktop, saves + 1);
    EXPECT_EQ(worldResets, 1);
    EXPECT_EQ(GameWindows(), 0);
    EXPECT_EQ(CountOf<CYesNoGump>(), 0);
    EXPECT_EQ(CGumpManager::pModal, nullptr);
    EXPECT_EQ(quits, 1);
}

TEST_F(LeavingTheWorldTest, EscapeOnTheAccountPanelClosesTheConnectionAndOpensAFreshMainMenu) {
    std::snprintf(LoginFlow.AccountNameBuffer.data(), LoginFlow.AccountNameBuffer.size(), "%s", "tester");
    auto* panel = static_cast<CAcctLoginGump*>(Panel());
    ASSERT_NE(panel, nullptr);
    panel->accountField->SetText("typed");
    panel->passwordField->SetText("typed");
    // The field hands Escape to its window.
    panel->passwordField->HandleKey(27);
    EXPECT_EQ(MainMenus(), 1);
    EXPECT_EQ(CountOf<CAcctLoginGump>(), 0); // the panel is the new menu's child, not top level
    auto* fresh = static_cast<CAcctLoginGump*>(Panel());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->pParent, LoginFlow.mainMenu);
    // A fresh panel: the stored name, and no password (it was not remembered).
    EXPECT_STREQ(fresh->accountField->GetText(), "tester");
    EXPECT_STREQ(fresh->passwordField->GetText(), "");
    EXPECT_FALSE(pClientSock->IsOpen());
    EXPECT_FALSE(loginConnected);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "");
}

} // namespace

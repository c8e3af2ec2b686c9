// The account panel: the Remember-password matrix against what reaches the configuration folder
// (never the plain password), a login over an open connection, a failed connect, the first start,
// the keys, and the blinking OK arrow.
#include "app/Config.h"
#include "gump/CButtonGump.h"
#include "tests/gump/GumpTestSupport.h"
#include "tests/handlers/LoginTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace logintest;
namespace fs = std::filesystem;

// The text is searched for byte by byte in the files on disk, so it has to be distinctive. Its
// thirteen characters also stay under the sixteen a field accepts from the keyboard.
constexpr const char* kPassword = "hunter2secret";

// Binary mode keeps line ends as they are on disk. A missing file yields an empty string rather
// than an error, and both KeyValue and the golden picture check rely on that.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of a key's line in the main configuration file ("" when absent).
std::string KeyValue(const std::string& key) {
    std::istringstream lines(ReadText(MainConfigWritePath()));
    std::string line;
    std::string value;
    while (std::getline(lines, line)) {
        // The file is read in binary, so a CR LF line end leaves its CR here. Without this step a
        // value would compare as "tester\r".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The search is pinned to position 0 and includes the equals sign, so a longer key that
        // starts with the same letters does not match. For "AcctID=tester" the value starts at 6 +
        // 1 = 7. When a key occurs twice, the later line wins.
        if (line.rfind(key + "=", 0) == 0) {
            value = line.substr(key.size() + 1);
        }
    }
    return value;
}

class AccountLoginTest : public LoginRoadTest {
protected:
    CAcctLoginGump* Panel() const { return LoginFlow.acctLoginGump; }
    // Keys go straight to the field, whatever has the focus. The cast keeps characters above 127
    // from turning into negative key codes.
    void Type(CGump* field, const std::string& text) {
        for (char c : text) {
            field->HandleKey(static_cast<unsigned char>(c));
        }
    }
    // Whether any file under the user folders holds the text.
    bool FoundOnDisk(const std::string& text) const {
        // Walks subfolders too and compares raw bytes, so the text is found in whatever kind of
        // file it lands in. An encoded form of it does not count as a hit.
        for (const auto& entry : fs::recursive_directory_iterator(folders.Root())) {
            if (entry.is_regular_file() && ReadText(entry.path()).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Each row goes the whole way round: set the flag, build the panel, bring the box to the wanted
// state, log in, read the file, then build a second panel from what was saved. Row three wants a
// tick that the disabled box refuses, so it expects the same results as row four.
TEST_F(AccountLoginTest, RememberPasswordMatrixNeverWritesThePlainPassword) {
    const struct {
        const char* name;
        bool rememberAtStart;
        bool boxTicked; // at the login
        const char* rememberKey;
        bool passwordStored;
        bool nextBoxDisabled;
    } cases[] = {
        {"on and left ticked", true, true, "yes", true, false},
        {"on and cleared", true, false, "no", false, true},
        {"off (the box cannot be ticked)", false, true, "no", false, true},
        {"off and clear", false, false, "no", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one configuration file. Without the removal, the password stored by the
        // first row could still be read in the second. Removing a file that does not exist is not
        // an error.
        fs::remove(MainConfigWritePath());
        // Has to be set before OpenMainMenu, because the panel decides while it is being built
        // whether the box is disabled.
        LoginFlow.rememberPassword = c.rememberAtStart ? 1 : 0;
        OpenMainMenu();
        CAcctLoginGump* panel = Panel();
        EXPECT_EQ(panel->rememberBox->disabled != 0, !c.rememberAtStart);
        if (!c.rememberAtStart) {
            // Building the panel wrote the forgetting keys at once.
            EXPECT_EQ(KeyValue("RememberAcctPW"), "no");
            EXPECT_EQ(KeyValue("NumPassTries"), "-1");
        }
        panel->accountField->SetText("tester");
        panel->passwordField->SetText(kPassword);
        // A click on the box: ignored while it is disabled.
        if (panel->rememberBox->state != (c.boxTicked ? 1 : 0)) {
            panel->rememberBox->HandleLButtonUp(1, 1);
        }
        AccountLoginCallback(panel);
        EXPECT_EQ(KeyValue("AcctID"), "tester");
        EXPECT_EQ(KeyValue("RememberAcctPW"), c.rememberKey);
        const std::string stored = KeyValue("AcctPassword");
        // The prefix shows that a stored form was written, without fixing its bytes. That it still
        // stands for the right password is shown further down, when the next panel fills its field
        // from it.
        if (c.passwordStored) {
            EXPECT_EQ(stored.rfind("{KVP1}", 0), 0u) << stored;
        } else {
            EXPECT_EQ(stored, "");
        }
        EXPECT_FALSE(FoundOnDisk(kPassword));
        // The next panel.
        OpenMainMenu();
        EXPECT_EQ(Panel()->rememberBox->disabled != 0, c.nextBoxDisabled);
        EXPECT_EQ(std::string(Panel()->passwordField->GetText()), c.passwordStored ? kPassword : "");
        // Searched a second time because building a panel can itself write the configuration, as
        // the forgetting keys above show.
        EXPECT_FALSE(FoundOnDisk(kPassword));
    }
}

TEST_F(AccountLoginTest, OkOverAnOpenConnectionOnlyVerifies) {
    // The fixture has a connection open already, so the test compares against the count at this
    // point instead of a fixed number.
    const int opens = fake.opens;
    Type(Panel()->accountField, "tester");
    Type(Panel()->passwordField, "pw");
    Panel()->passwordField->HandleKey(13); // Enter in a field is the OK arrow
    EXPECT_EQ(fake.opens, opens);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "Verifying Account... ");
    EXPECT_EQ(static_cast<CWaitingGump*>(LoginFlow.waitingGump)->pShowAgain, Panel());
    EXPECT_EQ(Panel()->visible, 0);
    EXPECT_EQ(pClientSock->sendLen, 62); // the account login, scrambled
    EXPECT_STREQ(LoginFlow.AccountNameBuffer.data(), "tester");
}

TEST_F(AccountLoginTest, AFailedConnectShowsTheMessageAndSendsNothing) {
    // Both steps are needed: the closed socket forces a new connect, and the empty server list
    // leaves that connect nothing to reach.
    pClientSock->Close();
    settings.LoginServer.clear();
    AccountLoginCallback(Panel());
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump),
              "Couldn't connect to Korvane.  Please try again in a few moments.");
    EXPECT_EQ(static_cast<CWaitingGump*>(LoginFlow.waitingGump)->pShowAgain, Panel());
    EXPECT_EQ(Panel()->visible, 0);
    EXPECT_EQ(KeyValue("AcctID"), ""); // nothing saved
    // Cancelling brings back the panel remembered in pShowAgain, so the player can try again from
    // the same fields.
    WaitingGumpCancelCallback(LoginFlow.waitingGump);
    EXPECT_EQ(Panel()->visible, 1);
}

TEST_F(AccountLoginTest, AFirstStartHasEmptyFieldsTheFocusInThePasswordAndASteadyArrow) {
    EXPECT_STREQ(Panel()->accountField->GetText(), "");
    EXPECT_STREQ(Panel()->passwordField->GetText(), "");
    EXPECT_EQ(CGumpManager::pFocus, Panel()->passwordField);
    // The arrow's blinking is settled in Update, not while typing, so the test calls it before
    // each look at blinkArt. With both fields empty it stays 0, and once both hold a character it
    // becomes 5541.
    Panel()->Update();
    EXPECT_EQ(Panel()->okButton->blinkArt, 0);
    Type(Panel()->passwordField, "x");
    // The password is the later field, so Tab wraps round to the account.
    Panel()->HandleTab();
    EXPECT_EQ(CGumpManager::pFocus, Panel()->accountField);
    EXPECT_EQ(Panel()->accountField->highlighted, 1);
    Type(Panel()->accountField, "a");
    Panel()->Update();
    EXPECT_EQ(Panel()->okButton->blinkArt, 5541);
}

TEST_F(AccountLoginTest, FieldsTakeAtMostSixteenCharactersAndThePasswordShowsAsStars) {
    Type(Panel()->passwordField, "abcdefghijklmnopqrstuvwxyz");
    // Of 26 letters typed the first 16, a to p, are kept. The stars are a matter of display:
    // GetText still returns the plain text.
    EXPECT_STREQ(Panel()->passwordField->GetText(), "abcdefghijklmnop");
    EXPECT_EQ(Panel()->passwordField->password, 1);
    EXPECT_EQ(Panel()->accountField->password, 0);
    // One backspace leaves 16 - 1 = 15, so the ten refused letters were dropped and not queued
    // behind the limit.
    Panel()->passwordField->HandleKey(8);
    EXPECT_EQ(Panel()->passwordField->Length(), 15);
}

TEST_F(AccountLoginTest, TheAccountPageButtonIsGreyedAndIgnoresClicks) {
    int pages = 0;
    GetLoginFlowHooks().openWebPage = [&](const char*) { ++pages; };
    // An address is set so that a missing one cannot be the reason why no page opens.
    GetLoginWebPages().accountPage = "http://accounts.example";
    CButtonGump* accountPage = nullptr;
    // The panel offers no member for this button, so it is found among the children by its art.
    // The type test has to come before the cast.
    for (CGump* g = Panel()->pFirstChild; g; g = g->pNext) {
        if (g->IsButtonGump() && static_cast<CButtonGump*>(g)->gumpArt == 5516) {
            accountPage = static_cast<CButtonGump*>(g);
        }
    }
    ASSERT_NE(accountPage, nullptr);
    EXPECT_EQ(accountPage->disabled, 1);
    accountPage->HandleLButtonDown(2, 2);
    accountPage->HandleLButtonUp(2, 2);
    EXPECT_EQ(pages, 0);
}

} // namespace

namespace {

using namespace logintest;

TEST_F(LoginRoadTest, TheMainMenuDrawsAsItsGoldenPicture) {
    LoginFlow.acctLoginGump->accountField->SetText("tester");
    LoginFlow.acctLoginGump->accountField->Redraw();
    // Clears the buffer first, so pixels left by earlier drawing cannot get into the picture.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0});
    SetGumpScreenFromBackBuffer(0);
    LoginFlow.mainMenu->Draw(Rect{0, 0, 640, 480});
    // The account panel with its fields, the Save Password box and the OK arrow.
    const Rect panel{120, 280, 640, 480};
    // The panel's top left pixel: 280 rows of one pitch each, plus 120. The pitch counts pixels
    // here, since it is added to a uint16_t pointer. The picture is 520 wide and 200 high.
    const uint16_t* first =
        BackBuffer::Pixels() + static_cast<size_t>(panel.top) * BackBuffer::Pitch() + panel.left;
    const std::string drawn =
        gumptest::PictureText(first, panel.Width(), panel.Height(), BackBuffer::Pitch());
    const std::string path = std::string(KORVANE_SOURCE_DIR) + "/tests/handlers/golden/main_menu_panel.txt";
    // With this variable set, the run rewrites the golden picture and returns without comparing
    // anything.
    if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << drawn;
        return;
    }
    const std::string golden = ReadText(path);
    ASSERT_FALSE(golden.empty()) << "missing golden picture " << path;
    // Comparing inside EXPECT_TRUE keeps both long picture texts out of the failure message.
    EXPECT_TRUE(drawn == golden) << "the main menu differs from " << path;
}

} // namespace

namespace {

using namespace logintest;

TEST_F(LoginRoadTest, ConnectAndLoginReconnectsAndSendsTheStoredAccountWithoutSaving) {
    settings.LoginServer = {LoginServerEntry{true, 0x7F000001, 2593, ""}};
    // The account comes from these buffers and not from the panel's fields, which the test leaves
    // untouched.
    CopyTo(LoginFlow.AccountNameBuffer, "tester");
    CopyTo(LoginFlow.AccountPasswordBuffer, "pw");
    const int opens = fake.opens;
    CGump* caller = LoginFlow.acctLoginGump;
    ConnectAndLogin(caller);
    EXPECT_EQ(fake.opens, opens + 1); // the old connection closed, a new one made
    EXPECT_TRUE(pClientSock->IsOpen());
    EXPECT_EQ(pClientSock->sendLen, 62);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "Verifying Account... ");
    EXPECT_EQ(caller->visible, 0);
    // Either outcome will do: no configuration file at all, or one without an account line. The
    // existence test comes first, so the file is read only when it is there.
    EXPECT_FALSE(fs::exists(MainConfigWritePath()) &&
                 ReadText(MainConfigWritePath()).find("AcctID=") != std::string::npos);
}

} // namespace

// The translation link: request messages, reply reassembly and the link's refusals, in memory
// and against the test server's translation double.
#include "net/TranslationLink.h"
#include "app/LanguageManager.h"
#include "platform/Process.h"
#include "platform/Spawn.h"
#include "tests/net/NetTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// One call of the reply callback, copied so a test can compare it after the link has finished with
// the reply. Of the prefix only its presence is kept, not its text.
struct Answer {
    int32_t value;
    std::u16string text;
    bool hadPrefix;
};

// The link and the language manager are reached through static calls, so their state would leak
// from test to test; SetUp and TearDown both reset them. The helper program is replaced by a
// recording spawner, so tests see what would be started without starting it.
class TranslationLinkTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        LanguageTranslationServer::ResetForTests();
        LanguageManager::ResetForTests();
        helperDir = folders.Root() / "bin";
        std::filesystem::create_directories(helperDir);
        // A plain file with the helper's name satisfies the link's look for it. Its content is
        // never run, as the spawner below only records the call.
        std::ofstream(helperDir / LanguageTranslationServer::HELPER_NAME) << "helper";
        platform::SetExecutableDirForTests(helperDir);
        // The spawner captures this fixture, so TearDown has to take it out again; a later spawn
        // would otherwise write into a destroyed object.
        platform::SetSpawnerForTests(
            [this](const std::string& program, const std::vector<std::string>& args) {
                spawned.push_back(program);
                spawnArgs = args;
                return std::optional<platform::ProcessId>(-2); // never a real process
            });
    }
    void TearDown() override {
        // Undoes SetUp from the inside out: link state first, then the overrides it ran with, and
        // the base class last because its members serve the whole fixture.
        LanguageTranslationServer::ResetForTests();
        LanguageManager::ResetForTests();
        platform::SetSpawnerForTests(nullptr);
        platform::SetExecutableDirForTests({});
        NetTest::TearDown();
    }
    // Installs the link against a port, with "enu" as the user's and "deu" as the target language.
    void Install(uint16_t port) {
        LanguageTranslationServer::enable();
        LanguageTranslationServer::setPort(port);
        // The loopback address as a number, with its first octet in the high byte.
        LanguageTranslationServer::setIPAddress(0x7F000001);
        LanguageTranslationServer::install("/opt/korvane/");
        // The user's language goes in before the target, since a target of the same language is
        // refused. A failing ASSERT_TRUE leaves only Install, not the calling test, so tests that
        // need the link check isConnected themselves.
        LanguageTranslationServer::setUserLanguageCode("enu");
        ASSERT_TRUE(LanguageTranslationServer::setTargetLanguageCode("deu"));
    }
    // Returns the request's number, counted from 1, or -1 when the link refuses it. The value
    // comes back unchanged in the callback, which appends to answers during a later
    // Packet::update.
    int32_t Request(const char16_t* text, int32_t value, const std::u16string* prefix = nullptr) {
        return LanguageTranslationServer::requestTranslation(
            prefix, text,
            [this](void*, int32_t v, const std::u16string* p, const std::u16string& t) {
                answers.push_back({v, t, p != nullptr});
            },
            nullptr, value);
    }
    // Polls the link until n answers came (a few seconds at most).
    void WaitFor(size_t n) {
        // At most 300 rounds with a 10 ms sleep, about 3 seconds. It gives up silently, so the
        // caller must check the number of answers.
        for (int i = 0; i < 300 && answers.size() < n; ++i) {
            LanguageTranslationServer::Packet::update();
            if (answers.size() < n) {
                platform::GetClock().Sleep(10);
            }
        }
    }
    std::filesystem::path helperDir;
    std::vector<std::string> spawned;
    std::vector<std::string> spawnArgs;
    std::vector<Answer> answers;
};

// Builds a reply as the link reads it: the request number in 4 bytes, low byte first, 8 more
// header bytes, then the text as 16-bit units, low byte first, ended by a zero unit. Reply(1,
// u"EINS") is 12 + 8 + 2 = 22 bytes and starts 1, 0, 0, 0.
std::vector<uint8_t> Reply(int32_t id, const std::u16string& text) {
    std::vector<uint8_t> b;
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * i)));
    }
    b.insert(b.end(), 8, 0);
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

} // namespace

TEST_F(TranslationLinkTest, ARequestIsSentAsOneMessageAndNumberedFromOne) {
    UseFakeSockets();
    Install(28888);
    ASSERT_TRUE(LanguageTranslationServer::isConnected());
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (helperDir / "XlatHost.exe").string());
    EXPECT_EQ(spawnArgs, (std::vector<std::string>{"-p=28888", "-d=/opt/korvane/"}));

    EXPECT_EQ(Request(u"hi", 5), 1);
    EXPECT_EQ(Request(u"x", 6), 2);
    std::vector<uint8_t> sent = fake.Last().sent;
    // Both messages lie end to end in the stream: 12 header bytes each, then 6 for "hi" and 4 for
    // "x", terminators included, 34 in all.
    ASSERT_EQ(sent.size(), 12u + 6 + 12 + 4);
    // A language word holds the code's third letter in bits 16 to 23 and the language number in
    // the low 16. Both "deu" and "enu" end in 'u' (0x75), so here only the low half tells them
    // apart.
    auto word = [](const char* code) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16) +
               static_cast<uint32_t>(LanguageManager::getLanguageNumber(code) & 0xFFFF);
    };
    std::vector<uint8_t> first = {1, 0, 0, 0};
    // The target language comes before the user's own in the header; swapping them would ask for
    // the opposite translation.
    for (uint32_t w : {word("deu"), word("enu")}) {
        for (int i = 0; i < 4; ++i) {
            first.push_back(static_cast<uint8_t>(w >> (8 * i)));
        }
    }
    first.insert(first.end(), {'h', 0, 'i', 0, 0, 0});
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 18), first);
}

TEST_F(TranslationLinkTest, RepliesAreReassembledAndAnsweredRequestsLeaveTheList) {
    UseFakeSockets();
    Install(28888);
    std::u16string prefix = u"Ann: ";
    ASSERT_EQ(Request(u"one", 1, &prefix), 1);
    ASSERT_EQ(Request(u"two", 2), 2);
    ASSERT_EQ(LanguageTranslationServer::pendingRequests(), 2u);
    // Half a reply, then the rest together with the next reply and a reply for nobody.
    std::vector<uint8_t> a = Reply(1, u"EINS");
    std::vector<uint8_t> b = Reply(2, u"ZWEI");
    std::vector<uint8_t> stray = Reply(77, u"?");
    // Handles count up from kBase in the order of fake.socks, so the newest socket, the link's, is
    // kBase plus the size less one.
    const platform::SocketHandle s =
        nettest::FakeSocketBackend::kBase + static_cast<int>(fake.socks.size()) - 1;
    // Seven bytes end inside the 12-byte header: the number is complete but the text has not
    // begun, so the link must hold them and call nobody.
    fake.Feed(s, std::vector<uint8_t>(a.begin(), a.begin() + 7));
    LanguageTranslationServer::Packet::update();
    EXPECT_TRUE(answers.empty());
    std::vector<uint8_t> rest(a.begin() + 7, a.end());
    rest.insert(rest.end(), b.begin(), b.end());
    rest.insert(rest.end(), stray.begin(), stray.end());
    fake.Feed(s, rest);
    // Three replies are waiting, so four polls are enough even if each takes just one. The stray
    // number 77 matches no request and must add no third answer.
    for (int i = 0; i < 4; ++i) {
        LanguageTranslationServer::Packet::update();
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].text, u"EINS");
    EXPECT_TRUE(answers[0].hadPrefix);
    EXPECT_EQ(answers[1].text, u"ZWEI");
    EXPECT_EQ(LanguageTranslationServer::pendingRequests(), 0u);
}

TEST_F(TranslationLinkTest, AReplyWithoutItsTerminatorWithinTheCapClosesTheLink) {
    UseFakeSockets();
    Install(28888);
    ASSERT_EQ(Request(u"a", 1), 1);
    std::vector<uint8_t> endless(12, 0);
    endless[0] = 1;
    // Each pair of 'z' bytes is a non-zero unit, so no terminator ever appears, and the text runs
    // 8 units past the cap.
    endless.insert(endless.end(), 2 * (LanguageTranslationServer::MAX_REPLY_UNITS + 8), 'z');
    fake.Feed(nettest::FakeSocketBackend::kBase + static_cast<int>(fake.socks.size()) - 1, endless);
    for (int i = 0; i < 8 && LanguageTranslationServer::isConnected(); ++i) {
        LanguageTranslationServer::Packet::update();
    }
    EXPECT_FALSE(LanguageTranslationServer::isConnected());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(Request(u"b", 2), -1);
}

TEST_F(TranslationLinkTest, UnansweredRequestsAreForgottenAfterTheirTimeOut) {
    UseFakeSockets();
    Install(28888);
    ASSERT_GT(Request(u"a", 1), 0);
    // Advancing by exactly the time-out puts the first request on the limit, which already counts
    // as expired. No Packet::update runs here, so forgetting it does not depend on polling.
    clock.Advance(LanguageTranslationServer::REQUEST_TIMEOUT_MS);
    ASSERT_GT(Request(u"b", 2), 0);
    EXPECT_EQ(LanguageTranslationServer::pendingRequests(), 1u);
}

TEST_F(TranslationLinkTest, RequestsAreRefusedWhileTheLinkCannotCarryThem) {
    // Not installed.
    EXPECT_EQ(Request(u"a", 1), -1);
    // No helper beside the program: nothing is started, nothing connected.
    std::filesystem::remove(helperDir / "XlatHost.exe");
    UseFakeSockets();
    Install(28888);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(Request(u"a", 1), -1);
    // The same language as the user's.
    EXPECT_FALSE(LanguageTranslationServer::setTargetLanguageCode("eng"));
    EXPECT_FALSE(LanguageTranslationServer::setTargetLanguageCode(""));
    EXPECT_FALSE(LanguageTranslationServer::setTargetLanguageCode(nullptr));
}

TEST_F(TranslationLinkTest, ARequestWhoseSendFailsIsRefusedAndNotKept) {
    UseFakeSockets();
    Install(28888);
    ASSERT_TRUE(LanguageTranslationServer::isConnected());
    // Set after Install so that the failure hits the request's send and not the connecting.
    fake.failSends = 1;
    EXPECT_EQ(Request(u"hi", 5), -1);
    EXPECT_FALSE(LanguageTranslationServer::isConnected());
    EXPECT_EQ(LanguageTranslationServer::pendingRequests(), 0u);
}

TEST_F(TranslationLinkTest, TheServerClosingTheStreamClosesTheLinkWithALogLine) {
    UseFakeSockets();
    Install(28888);
    ASSERT_TRUE(LanguageTranslationServer::isConnected());
    fake.Last().peerClosed = true;
    LanguageTranslationServer::Packet::update();
    EXPECT_FALSE(LanguageTranslationServer::isConnected());
    bool logged = false;
    for (const std::string& line : reports) {
        logged = logged || line == "LanguageTranslationServer: the translation server closed the link.\n";
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(Request(u"hi", 1), -1);
}

TEST_F(TranslationLinkTest, TheDoubleAnswersWholeSplitAndBatchedReplies) {
    // The double is a separate process that answers in real time, so the fake clock has to go
    // before WaitFor sleeps.
    platform::SetClock(nullptr);
    for (const char* mode : {"normal", "split", "batch"}) {
        SCOPED_TRACE(mode);
        // Each mode gets a new server and port, and request numbers must start at 1 again. Old
        // answers would also satisfy WaitFor at once.
        LanguageTranslationServer::ResetForTests();
        answers.clear();
        // Port 0 lets the system pick a free one, which is read back from xlatPort; a fixed port
        // could clash with another test run.
        nettest::TestServerProcess server({}, {}, {"--xlat-port", "0", "--xlat-mode", mode});
        ASSERT_NE(server.xlatPort, 0) << server.Output();
        Install(server.xlatPort);
        ASSERT_TRUE(LanguageTranslationServer::isConnected());
        ASSERT_EQ(Request(u"hello", 1), 1);
        ASSERT_EQ(Request(u"world", 2), 2);
        WaitFor(2);
        ASSERT_EQ(answers.size(), 2u) << server.Output();
        EXPECT_EQ(answers[0].value, 1);
        EXPECT_EQ(answers[0].text, u"HELLO");
        EXPECT_EQ(answers[1].text, u"WORLD");
        server.Collect(50);
        EXPECT_TRUE(server.Saw("XLAT 1 hello")) << server.Output();
    }
    // With the link down the call refuses.
    LanguageTranslationServer::ResetForTests();
    EXPECT_EQ(Request(u"x", 3), -1);
}

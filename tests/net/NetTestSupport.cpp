/*
 * Puts the network layer's globals into a known state around a test and runs the Python test
 * server as a child process. SetUp installs observers that copy log texts and packets into the
 * fixture, and TearDown removes them before the fixture's own clock and socket backend go away.
 * For the server, the constructor spawns the script with its stdout on a pipe, and Collect is the
 * one path by which that output turns into lines. Saw and Output look only at lines already
 * collected, so a test calls Collect before it expects newer ones.
 */
#include "tests/net/NetTestSupport.h"

#include "net/PacketHandlers.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nettest {

// The tables follow formulas, so a test can work out an entry by hand: keys[2] starts 63, 70, 77
// (2 * 31 + j * 7 + 1). The casts keep the low eight bits of larger results.
DeploymentData SmallDeployment(uint32_t interval, uint8_t first, uint8_t step, uint8_t modulus) {
    DeploymentData d;
    d.seedMasks = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
    d.scramblerA = 0x13572468;
    d.scramblerB = 0x24681357;
    d.scramblerC = 0x0F1E2D3C;
    d.keyChangeInterval = interval;
    d.firstKeyIndex = first;
    d.keyIndexStep = step;
    d.keyIndexModulus = modulus;
    for (int i = 0; i < DeploymentData::kKeyCount; ++i) {
        for (int j = 0; j < 6; ++j) {
            d.keys[i][j] = static_cast<uint8_t>(i * 31 + j * 7 + 1);
        }
        for (int j = 0; j < 16; ++j) {
            d.vectors1[i][j] = static_cast<uint8_t>(i * 17 + j * 3 + 5);
            d.vectors2[i][j] = static_cast<uint8_t>(i * 13 + j * 11 + 9);
        }
    }
    return d;
}

void NetTest::SetUp() {
    KVReport::ResetForTests();
    // The observer captures this fixture, so TearDown has to clear it. The caption match is
    // case-sensitive, and texts under other captions are dropped.
    KVReport::SetObserver([this](const std::string& caption, const std::string& text) {
        if (caption.find("error") != std::string::npos || caption.find("warning") != std::string::npos) {
            reports.push_back(text);
        }
    });
    ResetNetHooksForTests();
    ResetPacketHandlersForTests();
    GetNetHooks().debugOutput = [](const char*) {};
    // The bytes are copied, because a span only points into a buffer that may be reused after the
    // dispatch.
    GetNetHooks().packetDispatched = [this](PacketSpan p) { dispatched.emplace_back(p.begin(), p.end()); };
    platform::SetClock(&clock);
    pClientSock = nullptr;
    loginSeed = 0;
    reconnectCountdown = 0;
    // A failure here keeps the test body from running, but a derived SetUp that called this one
    // still continues.
    ASSERT_TRUE(LoadDeployment(testsupport::FixtureDir() / kDeploymentFileName));
}

void NetTest::TearDown() {
    // The socket goes first, while the backend that issued its handle is still installed.
    delete pClientSock;
    pClientSock = nullptr;
    loginSeed = 0;
    reconnectCountdown = 0;
    platform::SetSocketBackend(nullptr);
    platform::SetClock(nullptr);
    ResetNetHooksForTests();
    ResetPacketHandlersForTests();
    ResetDeploymentForTests();
    KVReport::SetObserver(nullptr);
    KVReport::ResetForTests();
}

// The hooks read the fixture's members when they are called, so a test can change inWorld or
// serverAddress after arming.
void NetTest::ArmLostConnection() {
    NetHooks& h = GetNetHooks();
    h.loginConnected = [] { return true; };
    h.playerInWorld = [this] { return inWorld; };
    h.lostConnectionMessageShown = [this] { return messageShown; };
    h.showLostConnectionMessage = [this](const char* text) {
        EXPECT_STREQ(text, "Connection lost");
        ++lostMessages;
        // From here on lostConnectionMessageShown answers true, until the test clears the flag.
        messageShown = true;
    };
    h.chooseServer = [this](int list, uint32_t& address, uint16_t& port) {
        EXPECT_EQ(list, 0);
        address = serverAddress;
        port = serverPort;
        return true;
    };
    h.sendAccountLogin = [this] { ++accountLogins; };
}

std::filesystem::path TestServerScript() {
    return std::filesystem::path(KORVANE_SOURCE_DIR) / "tools" / "testserver" / "testserver.py";
}

namespace {

// Runs /usr/bin/python3 with arguments; returns the child's id, its stdout in *outFd.
int Spawn(const std::vector<std::string>& args, int* outFd) {
    int fds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the child, except for the copy made as its stdout
    // below. With a null outFd the child shares the parent's stdout.
    if (outFd && ::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    }
    std::vector<char*> argv;
    std::string python = "/usr/bin/python3";
    argv.push_back(python.data());
    // The argument array needs writable strings that outlive the spawn call, and this vector must
    // not grow once pointers into it are taken.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/usr/bin/python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end, or a read would never report end of file after the child
    // exits.
    if (outFd) {
        ::close(fds[1]);
        *outFd = fds[0];
    }
    return rc == 0 ? pid : -1;
}

} // namespace

TestServerProcess::TestServerProcess(const std::filesystem::path& scenario,
                                     const std::filesystem::path& deployment,
                                     const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args = {
        TestServerScript().string(), "--deployment",
        (deployment.empty() ? testsupport::FixtureDir() / kDeploymentFileName : deployment).string()};
    if (!scenario.empty()) {
        args.push_back("--scenario");
        args.push_back(scenario.string());
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid = Spawn(args, &outFd);
    if (pid <= 0) {
        return;
    }
    // The first line names the ports.
    for (int i = 0; i < 100 && lines.empty(); ++i) {
        // Allows about ten seconds for the first line. If the child exits early, the polls return
        // at once and the loop runs out quickly.
        Collect(100);
    }
    if (!lines.empty()) {
        unsigned l = 0, g = 0;
        // "READY login=4001 game=4002 ping=4003" sets those three ports and leaves xlatPort at 0.
        // Without both login and game, Ready stays false.
        if (std::sscanf(lines.front().c_str(), "READY login=%u game=%u", &l, &g) == 2) {
            loginPort = static_cast<uint16_t>(l);
            gamePort = static_cast<uint16_t>(g);
        }
        unsigned x = 0, p = 0;
        if (const char* at = std::strstr(lines.front().c_str(), " xlat=");
            at && std::sscanf(at, " xlat=%u", &x) == 1) {
            xlatPort = static_cast<uint16_t>(x);
        }
        if (const char* at = std::strstr(lines.front().c_str(), " ping=");
            at && std::sscanf(at, " ping=%u", &p) == 1) {
            pingPort = static_cast<uint16_t>(p);
        }
    }
}

TestServerProcess::~TestServerProcess() {
    // The check matters, since kill with -1 would signal every process the user may signal.
    // Waiting afterwards reaps the child.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        int status;
        ::waitpid(pid, &status, 0);
    }
    if (outFd >= 0) {
        ::close(outFd);
    }
}

void TestServerProcess::Collect(int waitMs) {
    if (outFd < 0) {
        return;
    }
    pollfd p{outFd, POLLIN, 0};
    // Only the first poll waits for waitMs; once data has come, the rest is drained without
    // waiting.
    while (::poll(&p, 1, waitMs) > 0) {
        char buf[4096];
        ssize_t n = ::read(outFd, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        // An unfinished line stays in pending for the next read: "A\nB" yields the line "A" and
        // keeps "B".
        while ((nl = pending.find('\n')) != std::string::npos) {
            lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        waitMs = 0;
    }
}

bool TestServerProcess::Saw(const std::string& prefix) const {
    for (const std::string& l : lines) {
        if (l.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string TestServerProcess::Output() const {
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

std::vector<uint8_t> ServerHuffmanEncode(const std::vector<uint8_t>& data) {
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.Path() / "in", data);
    int pid = Spawn({TestServerScript().string(), "--huffman-encode", (dir.Path() / "in").string(),
                     (dir.Path() / "out").string()},
                    nullptr);
    if (pid <= 0) {
        return {};
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Any failure of the script gives an empty result, so callers see no partial output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    return testsupport::ReadFileBytes(dir.Path() / "out");
}

} // namespace nettest

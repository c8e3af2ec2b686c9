/*
 * Exercises the desktop services around the client: text conversion, clipboard, cursor, window
 * properties, the single-instance lock and message boxes. Tests that need the window system create
 * a Window first, then drop it and call ResetEventsForTests so that the next one starts afresh.
 * The lock tests fork real processes, because the lock is held per process and its release on
 * death can only be seen from outside. SDL hints and the message box sink are process-wide, so
 * tests put them back before they end.
 */
#include "platform/Clipboard.h"
#include "platform/Cursor.h"
#include "platform/Events.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/UserFolders.h"
#include "platform/Utf16.h"
#include "platform/Window.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Utf16Test, ConvertsBothWaysIncludingSurrogatePairs) {
    // One character of each UTF-8 length, 1 to 4 bytes. The last, U+1F600, lies above U+FFFF: less
    // 0x10000 it is 0xF600, which splits into the pair D83D DE00. Ten bytes thus become five
    // UTF-16 units.
    const std::string utf8 = "K\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string utf16 = u"K\u00E9\u20AC\U0001F600";
    EXPECT_EQ(platform::Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(platform::Utf16ToUtf8(utf16), utf8);
    EXPECT_EQ(platform::Utf8ToUtf16(""), u"");
}

TEST(Utf16Test, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The number of replacements matters as much as their presence. C0 can never start a
    // character, so C0 and AF are replaced one by one, while ED A0 80 has the shape of a
    // three-byte character and is replaced once as a whole. Literals such as "\x80" "b" are split
    // because a hex escape would otherwise take the b as another digit.
    const Case cases[] = {
        {"a\x80"
         "b",
         u"a\uFFFDb"},       // stray continuation byte
        {"\xC3", u"\uFFFD"}, // cut short at the end
        {"\xE2\x82"
         "x",
         u"\uFFFDx"},                    // cut short before an ASCII byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},   // overlong slash
        {"\xED\xA0\x80", u"\uFFFD"},     // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16);
    }
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(ClipboardTest, TextRoundTripsAsUtf16) {
    // The clipboard belongs to the window system, which creating a window brings up.
    auto window = platform::Window::Create("Korvane", 64, 64);
    ASSERT_TRUE(window);
    const std::u16string text = u"Hail, traveller \u00E9\U0001F600\r\nline two";
    ASSERT_TRUE(platform::SetClipboardText(text));
    std::optional<std::u16string> back = platform::GetClipboardText();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, text);
    window.reset();
    platform::ResetEventsForTests();
    EXPECT_FALSE(platform::GetClipboardText()); // no window system running
}

TEST(CursorTest, DoubleClickTimeFollowsTheHint) {
    ASSERT_EQ(platform::DoubleClickTime(), 500u);
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "250");
    EXPECT_EQ(platform::DoubleClickTime(), 250u);
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "99999"); // out of range: the default
    EXPECT_EQ(platform::DoubleClickTime(), 500u);
    // An empty hint also gives the default. Leaving it so matters, because the next cursor test
    // expects 500 again.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "");
    EXPECT_EQ(platform::DoubleClickTime(), 500u);
}

TEST(CursorTest, SystemCursorCanBeHiddenAndShown) {
    auto window = platform::Window::Create("Korvane", 64, 64);
    ASSERT_TRUE(window);
    platform::ShowSystemCursor(false);
    EXPECT_FALSE(platform::IsSystemCursorShown());
    platform::ShowSystemCursor(true);
    EXPECT_TRUE(platform::IsSystemCursorShown());
    EXPECT_EQ(platform::DoubleClickTime(), 500u);
    window.reset();
    platform::ResetEventsForTests();
}

TEST(WindowTest, TitleSizeAndPosition) {
    auto window = platform::Window::Create("Korvane", 640, 480);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ClientSize(), (platform::Size{640, 480}));
    window->SetTitle("Korvane - Someone");
    EXPECT_EQ(window->Title(), "Korvane - Someone");
    window->SetClientSize(800, 600);
    EXPECT_EQ(window->ClientSize(), (platform::Size{800, 600}));
    window->Move(10, 20);
    EXPECT_EQ(window->Position(), (platform::Point{10, 20}));
    window->Show();
    EXPECT_TRUE(window->IsShown());
    window->Hide();
    EXPECT_FALSE(window->IsShown());
    EXPECT_GT(platform::Window::DesktopBitsPerPixel(), 15);
    EXPECT_GT(platform::Window::DesktopSize().width, 0);
    window.reset();
    platform::ResetEventsForTests();
}

TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    testsupport::ScopedUserFolders folders;
    // Starts as Failed so that reading Acquired below proves the call wrote it.
    platform::LockStatus status = platform::LockStatus::Failed;
    auto first = platform::InstanceLock::TryAcquire("VoZizeroDuz", &status);
    ASSERT_TRUE(first);
    EXPECT_EQ(status, platform::LockStatus::Acquired);
    EXPECT_FALSE(platform::InstanceLock::TryAcquire("VoZizeroDuz", &status));
    EXPECT_EQ(status, platform::LockStatus::HeldElsewhere);
    // A holder in this same process counts as elsewhere too: the answer is about the name, not
    // about who asks.
    EXPECT_TRUE(platform::InstanceLock::IsHeldElsewhere("VoZizeroDuz"));
    EXPECT_FALSE(platform::InstanceLock::IsHeldElsewhere("RiRevedIze"));
    first.reset();
    EXPECT_FALSE(platform::InstanceLock::IsHeldElsewhere("VoZizeroDuz"));
    EXPECT_TRUE(platform::InstanceLock::TryAcquire("VoZizeroDuz"));
}

TEST(InstanceLockTest, AForkedChildThatOutlivesItsParentDoesNotKeepTheLock) {
    // As a client killed while the child that shows its message box lives on.
    testsupport::ScopedUserFolders folders;
    // Two pipes tie three processes together: ready carries the grandchild's process id to the
    // test, and release holds the grandchild in a read until the test closes its write end.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    // The client leaves by _exit or SIGKILL, never by returning, so the forked copy does not run
    // on into the rest of the test. SIGKILL also skips destructors, which leaves only the system
    // to drop the lock.
    if (client == 0) {
        auto lock = platform::InstanceLock::TryAcquire("VoZizeroDuz");
        if (!lock) {
            ::_exit(2);
        }
        // The grandchild closes its own copy of the write end first; with that copy open, its read
        // would never see the end of the pipe.
        if (::fork() == 0) {
            // The child: says who it is, then waits until the test lets it go.
            ::close(release[1]);
            const pid_t self = ::getpid();
            [[maybe_unused]] ssize_t put = ::write(ready[1], &self, sizeof self);
            char byte = 0;
            [[maybe_unused]] ssize_t got = ::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::raise(SIGKILL); // killed with the lock in hand
    }
    ::close(ready[1]);
    ::close(release[0]);
    int status = 0;
    // Reaping the client first makes sure it is dead, and its lock gone, before the lock is asked
    // about.
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    pid_t child = 0;
    // The test is not the grandchild's parent, so the id has to come through the pipe. The write
    // end was closed here, so the read ends rather than hangs if nobody writes.
    ASSERT_EQ(::read(ready[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    // Signal 0 is not delivered; it only reports whether the process exists. Without this check a
    // free lock could just mean that both processes had ended.
    EXPECT_EQ(::kill(child, 0), 0) << "the child should still run";
    EXPECT_FALSE(platform::InstanceLock::IsHeldElsewhere("VoZizeroDuz"));
    platform::LockStatus lockStatus = platform::LockStatus::Failed;
    EXPECT_TRUE(platform::InstanceLock::TryAcquire("VoZizeroDuz", &lockStatus));
    EXPECT_EQ(lockStatus, platform::LockStatus::Acquired);
    ::close(release[1]); // the child ends
    ::close(ready[0]);
}

TEST(InstanceLockTest, AskingAboutALockThisProcessHoldsKeepsIt) {
    // A record lock goes with any descriptor of its file this process closes: a look at a held
    // name must not open and close the file behind the holder's back.
    testsupport::ScopedUserFolders folders;
    auto held = platform::InstanceLock::TryAcquire("RiRevedIze");
    ASSERT_TRUE(held);
    EXPECT_TRUE(platform::InstanceLock::IsHeldElsewhere("RiRevedIze"));
    EXPECT_FALSE(platform::InstanceLock::TryAcquire("RiRevedIze"));
    // Forked after the two questions above, so that it sees whether either of them cost this
    // process its lock.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Another process finds the file locked (asked of the system itself: a forked copy keeps
        // this process's list of held names).
        const int fd = ::open((platform::RuntimeDir() / "RiRevedIze.lock").c_str(), O_RDWR);
        // Zeroed, so l_start and l_len of 0 mean the whole file. F_GETLK changes l_type to F_UNLCK
        // when nothing stands in the way, so any other value means another process holds a lock,
        // and the child exits with 0.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(MessageBoxTest, SinkSeesCaptionAndText) {
    std::string caption, text;
    platform::SetMessageBoxSink([&](const std::string& c, const std::string& t) {
        caption = c;
        text = t;
    });
    platform::ShowMessageBox("ERROR", "Another instance of KV is already running.");
    // Removed before the checks because the sink refers to the local strings.
    platform::SetMessageBoxSink(nullptr);
    EXPECT_EQ(caption, "ERROR");
    EXPECT_EQ(text, "Another instance of KV is already running.");
}

} // namespace

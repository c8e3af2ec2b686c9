/*
 * Exercises the platform file layer against real files and compares return values with what is on
 * disk afterwards. Most tests build a small tree with Touch in a temporary folder, make one or
 * more platform calls, then check sizes, modes, links or entry counts. The entry counts matter for
 * the writers, since a leftover temporary file would show only there. The Registry tests do the
 * same through the path the registry reports, inside scoped user folders. File syncing is a switch
 * shared by later calls, so a test that turns it off must turn it on again.
 */
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/MappedFile.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The parent folders are made first because an ofstream does not create them. Opening truncates,
// so calling this on an existing file replaces its contents. The stream is a temporary, so the
// bytes are flushed and the file closed before the function returns.
void Touch(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(FindPathNoCaseTest, MatchesEachComponentInAnyCase) {
    testsupport::TempDir dir;
    Touch(dir.Path() / "Music" / "Intro.WVE");
    Touch(dir.Path() / "exact.mul");
    // Both slash kinds separate components, and the result carries the spelling found on disk, not
    // the one asked for.
    EXPECT_EQ(platform::FindPathNoCase(dir.Path(), "music\\intro.wve"), dir.Path() / "Music" / "Intro.WVE");
    EXPECT_EQ(platform::FindPathNoCase(dir.Path(), "MUSIC/INTRO.wve"), dir.Path() / "Music" / "Intro.WVE");
    EXPECT_EQ(platform::FindPathNoCase(dir.Path(), "exact.mul"), dir.Path() / "exact.mul");
    // The literal holds two backslashes in a row; the empty component between them is skipped.
    EXPECT_EQ(platform::FindPathNoCase(dir.Path(), "Music\\\\Intro.wve"), dir.Path() / "Music" / "Intro.WVE");
    EXPECT_FALSE(platform::FindPathNoCase(dir.Path(), "music\\outro.wve"));
    // An empty name gives no result rather than the base folder itself.
    EXPECT_FALSE(platform::FindPathNoCase(dir.Path(), ""));
}

TEST(FindPathNoCaseTest, RefusesParentAndCurrentFolderComponents) {
    testsupport::TempDir dir;
    Touch(dir.Path() / "inner" / "a.txt");
    Touch(dir.Path() / "outside.txt");
    // The file does exist one level up, so the empty result comes from the ban on ".." and not
    // from a failed search.
    EXPECT_FALSE(platform::FindPathNoCase(dir.Path() / "inner", "..\\outside.txt"));
    EXPECT_FALSE(platform::FindPathNoCase(dir.Path() / "inner", "./a.txt"));
    EXPECT_FALSE(platform::SplitRelativeName("a/../b"));
    // Leading, doubled and trailing separators add no components, so a leading separator does not
    // make the name absolute.
    EXPECT_EQ(platform::SplitRelativeName("\\a\\\\b/"), (std::vector<std::string>{"a", "b"}));
}

TEST(WriteFileAtomicTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    fs::path path = dir.Path() / "kv.cfg";
    Touch(path, "old");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "new contents"));
    // "new contents" is 12 bytes; the old text was 3.
    EXPECT_EQ(testsupport::ReadFileBytes(path).size(), 12u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) {
        ++entries;
    }
    // The iterator also lists names that begin with a dot, so a hidden temporary file would raise
    // the count above 1.
    EXPECT_EQ(entries, 1);
    struct stat st {};
    // The third argument asks for a file only its owner can read and write. The file already
    // exists here, so the mode has to be right on a replacement too, not just on a first write.
    ASSERT_TRUE(platform::WriteFileAtomic(path, "secret", true));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteFileAtomicTest, FailureKeepsTheOldFile) {
    testsupport::TempDir dir;
    EXPECT_FALSE(platform::WriteFileAtomic(dir.Path() / "missing" / "kv.cfg", "x"));
    // A folder where the file should go cannot be replaced by a file.
    fs::create_directories(dir.Path() / "taken" / "inside");
    // The folder is not empty, and its contents must survive the failed write.
    EXPECT_FALSE(platform::WriteFileAtomic(dir.Path() / "taken", "x"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "taken" / "inside"));
}

TEST(WriteFileAtomicTest, LinksAreRefusedNeverFollowed) {
    testsupport::TempDir dir;
    const fs::path root = dir.Path() / "config";
    const fs::path outside = dir.Path() / "outside";
    Touch(outside / "target", "keep");
    fs::create_directories(root);
    // A link in the file's place: neither the file it names nor the link changes.
    fs::create_symlink(outside / "target", root / "kv.cfg");
    EXPECT_FALSE(platform::WriteFileAtomic(root / "kv.cfg", "new"));
    EXPECT_EQ(platform::WriteUserFile(root, root / "kv.cfg", "new"), platform::WriteStatus::Refused);
    EXPECT_EQ(platform::OpenUserFileForWriting(root, root / "kv.cfg", "wb"), nullptr);
    // Renaming a new file over the link would leave the target intact but destroy the link, so the
    // link itself is checked as well.
    EXPECT_TRUE(fs::is_symlink(root / "kv.cfg"));
    // A linked folder would put the file outside its root.
    fs::create_directory_symlink(outside, root / "Desktop");
    // Here the last component is an ordinary name and the link sits in the middle of the path,
    // which is why these calls are given the root as well as the file.
    EXPECT_EQ(platform::WriteUserFile(root, root / "Desktop" / "layout", "new"),
              platform::WriteStatus::Refused);
    EXPECT_EQ(platform::OpenUserFileForWriting(root, root / "Desktop" / "layout", "a"), nullptr);
    EXPECT_FALSE(fs::exists(outside / "layout"));
    EXPECT_EQ(testsupport::ReadFileBytes(outside / "target").size(), 4u);
    // Inside the root both write.
    EXPECT_EQ(platform::WriteUserFile(root, root / "ignore.lst", "abc"), platform::WriteStatus::Written);
    // Append mode creates the missing file. The caller owns the returned stream and must close it
    // before the size is read, because stdio may still be holding the byte in its buffer.
    FILE* f = platform::OpenUserFileForWriting(root, root / "macros.txt", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::ReadFileBytes(root / "macros.txt").size(), 1u);
    // The status tells a file that cannot be opened from one whose bytes did not land.
    EXPECT_EQ(platform::WriteUserFile(root, root / "missing" / "f", "x"), platform::WriteStatus::Refused);
    fs::create_directories(root / "taken" / "inside");
    // The parent folder is usable this time, so the failure comes later, when the file should take
    // the place of a folder.
    EXPECT_EQ(platform::WriteUserFile(root, root / "taken", "x"), platform::WriteStatus::WriteFailed);
}

TEST(CreateFileExclusiveTest, OnlyTheFirstCreateWins) {
    testsupport::TempDir dir;
    const fs::path path = dir.Path() / "password.key";
    EXPECT_EQ(platform::CreateFileExclusive(path, "first", true), platform::CreateStatus::Created);
    EXPECT_EQ(platform::CreateFileExclusive(path, "second", true), platform::CreateStatus::Exists);
    // Five bytes is "first"; had the second call written, there would be six.
    EXPECT_EQ(testsupport::ReadFileBytes(path).size(), 5u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A dangling link in its place is an existing name, not a way out.
    fs::create_symlink(dir.Path() / "elsewhere", dir.Path() / "linked.key");
    EXPECT_EQ(platform::CreateFileExclusive(dir.Path() / "linked.key", "k", true),
              platform::CreateStatus::Exists);
    // The exists check follows links, so it would turn true if the create had gone through the
    // link and made its target.
    EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere"));
    // Racing creators: exactly one succeeds and the file holds its bytes whole.
    const fs::path raced = dir.Path() / "raced";
    std::vector<std::thread> threads;
    std::atomic<int> created{0};
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop changes it. The rest is captured by
        // reference, so the threads must be joined before those locals go away.
        threads.emplace_back([&, i] {
            if (platform::CreateFileExclusive(raced, std::string(100, static_cast<char>('a' + i)), false) ==
                platform::CreateStatus::Created) {
                ++created;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(created.load(), 1);
    EXPECT_EQ(testsupport::ReadFileBytes(raced).size(), 100u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) {
        ++entries;
    }
    // The three are password.key, raced and the dangling linked.key, which counts as an entry
    // although its target is absent.
    EXPECT_EQ(entries, 3); // no temporary file is left
}

TEST(InterruptedWritesTest, OnlyTheWritersTemporaryFilesAreRemoved) {
    testsupport::TempDir dir;
    const fs::path root = dir.Path() / "config";
    // A name is removed when it has a leading dot and ends in ".kvtmp-" plus six characters. Of
    // the kept names below, "toolong1" has eight characters and "kv.cfg.kvtmp-Ab12Cd" lacks the
    // dot.
    Touch(root / ".kv.cfg.kvtmp-Ab12Cd", "half");
    Touch(root / "Desktop" / "a" / ".layout.kvtmp-xyzXYZ", "half");
    Touch(root / ".hidden", "keep");
    Touch(root / ".kv.cfg.kvtmp-toolong1", "keep");
    Touch(root / "kv.cfg.kvtmp-Ab12Cd", "keep");
    Touch(root / "kv.cfg", "keep");
    // A linked folder is not walked.
    Touch(dir.Path() / "outside" / ".x.kvtmp-123456", "keep");
    fs::create_directory_symlink(dir.Path() / "outside", root / "link");
    // The result is the number of files removed: one directly in the root and one two folders
    // down.
    EXPECT_EQ(platform::RemoveInterruptedWrites(root), 2);
    EXPECT_FALSE(fs::exists(root / ".kv.cfg.kvtmp-Ab12Cd"));
    EXPECT_FALSE(fs::exists(root / "Desktop" / "a" / ".layout.kvtmp-xyzXYZ"));
    for (const char* kept : {".hidden", ".kv.cfg.kvtmp-toolong1", "kv.cfg.kvtmp-Ab12Cd", "kv.cfg"}) {
        EXPECT_TRUE(fs::exists(root / kept)) << kept;
    }
    EXPECT_TRUE(fs::exists(dir.Path() / "outside" / ".x.kvtmp-123456"));
}

TEST(ReadFileHeadTest, TakesTheFirstBytesAndSaysWhetherMoreFollow) {
    testsupport::TempDir dir;
    Touch(dir.Path() / "f", "12345");
    // Starts as true so that the false expected below must have been written by the call. Asking
    // for 5 of 5 bytes cuts nothing; asking for 3 of 5 does.
    bool cut = true;
    EXPECT_EQ(platform::ReadFileHead(dir.Path() / "f", 5, cut)->size(), 5u);
    EXPECT_FALSE(cut);
    EXPECT_EQ(platform::ReadFileHead(dir.Path() / "f", 3, cut)->size(), 3u);
    EXPECT_TRUE(cut);
    EXPECT_FALSE(platform::ReadFileHead(dir.Path(), 100, cut));
    EXPECT_FALSE(platform::ReadFileHead(dir.Path() / "none", 100, cut));
}

TEST(FileLockTest, ASecondHolderWaitsForTheFirst) {
    testsupport::TempDir dir;
    const fs::path path = dir.Path() / "settings.lock";
    auto first = platform::FileLock::Acquire(path);
    ASSERT_TRUE(first);
    std::atomic<bool> got{false};
    std::thread second([&] {
        // Both holders live in one process, so the lock has to exclude separate acquisitions and
        // not merely other processes.
        auto lock = platform::FileLock::Acquire(path);
        got = lock != nullptr;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(got.load());
    // Releasing must come before the join: the second thread is blocked in Acquire until then, and
    // joining first would hang the test.
    first.reset();
    second.join();
    EXPECT_TRUE(got.load());
}

TEST(WriteFileAtomicTest, TheSyncSwitchSkipsOnlyTheFlush) {
    testsupport::TempDir dir;
    const fs::path path = dir.Path() / "registry.cfg";
    Touch(path, "old");
    const fs::path noFolder = dir.Path() / "missing";
    ASSERT_TRUE(platform::FileSyncEnabled());
    // A flush really happens, and its failure is seen.
    EXPECT_FALSE(platform::SyncFileData(-1));
    EXPECT_FALSE(platform::SyncFolder(noFolder));
    EXPECT_TRUE(platform::SyncFolder(dir.Path()));
    platform::SetFileSyncEnabled(false);
    EXPECT_TRUE(platform::SyncFileData(-1));
    EXPECT_TRUE(platform::SyncFolder(noFolder));
    const bool written = platform::WriteFileAtomic(path, "replaced");
    // The switch goes back on before the assertion, since a failed ASSERT returns at once and
    // would leave syncing off for the tests that follow.
    platform::SetFileSyncEnabled(true);
    ASSERT_TRUE(written);
    EXPECT_EQ(testsupport::ReadFileBytes(path).size(), 8u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    EXPECT_FALSE(platform::SyncFileData(-1));
}

TEST(ReadWholeFileTest, HonoursTheSizeCap) {
    testsupport::TempDir dir;
    Touch(dir.Path() / "f", "12345");
    // The cap is inclusive: 5 bytes pass a cap of 5. With a cap of 4 the result is empty, not a
    // shortened text as ReadFileHead would give.
    EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "f", 5)->size(), 5u);
    EXPECT_FALSE(platform::ReadWholeFile(dir.Path() / "f", 4));
    EXPECT_FALSE(platform::ReadWholeFile(dir.Path(), 100)); // a folder is not a file
    EXPECT_FALSE(platform::ReadWholeFile(dir.Path() / "none", 100));
}

TEST(RegistryTest, ValuesAreSetReplacedAndReadWithoutCase) {
    testsupport::ScopedUserFolders folders;
    EXPECT_FALSE(platform::Registry::Get("ExePath"));
    Touch(platform::Registry::FilePath(), "# installer notes\nExePath=/opt/kv/\r\nInstCDPath=/mnt/cd/\n");
    EXPECT_EQ(platform::Registry::Get("exepath"), "/opt/kv/");
    EXPECT_EQ(platform::Registry::Get("InstCDPath"), "/mnt/cd/");
    // The name matches the existing ExePath line without regard to case. That line is rewritten in
    // its place with the new spelling, while an unknown name is added at the end.
    ASSERT_TRUE(platform::Registry::Set("EXEPATH", "/srv/kv/"));
    ASSERT_TRUE(platform::Registry::Set("HWProfile\\processorType", "4"));
    EXPECT_EQ(platform::Registry::Get("ExePath"), "/srv/kv/");
    EXPECT_EQ(platform::Registry::Get("hwprofile\\PROCESSORTYPE"), "4");
    auto bytes = testsupport::ReadFileBytes(platform::Registry::FilePath());
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, "# installer notes\nEXEPATH=/srv/kv/\nInstCDPath=/mnt/cd/\nHWProfile\\processorType=4\n");
    // Each entry is one "name=value" line, so a line break in either part would split it, and
    // "a=b" set to "x" would give "a=b=x", where the end of the name is no longer clear.
    EXPECT_FALSE(platform::Registry::Set("Bad\nName", "x"));
    EXPECT_FALSE(platform::Registry::Set("Name", "two\nlines"));
    EXPECT_FALSE(platform::Registry::Set("a=b", "x"));
}

TEST(RegistryTest, RewriteKeepsOtherLinesByteForByte) {
    // A value ending in a carriage return of its own (a line ending "\r\r\n") must read the same
    // after another value is set.
    testsupport::ScopedUserFolders folders;
    const std::string before = "ExePath=x\r\r\nInstCDPath=/mnt/cd/\r\n";
    Touch(platform::Registry::FilePath(), before);
    // Only one carriage return belongs to the line ending, so "x\r\r\n" reads as "x\r". A rewrite
    // that normalised endings would drop the other and change the value.
    EXPECT_EQ(platform::Registry::Get("ExePath"), "x\r");
    ASSERT_TRUE(platform::Registry::Set("a", "b"));
    EXPECT_EQ(platform::Registry::Get("ExePath"), "x\r");
    EXPECT_EQ(platform::Registry::Get("InstCDPath"), "/mnt/cd/");
    auto bytes = testsupport::ReadFileBytes(platform::Registry::FilePath());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), before + "a=b\n");
}

TEST(RegistryTest, AFileThatCannotBeReadIsNeverReplaced) {
    // Larger than any installation record, or not a plain file: values cannot be read, and a
    // value set would otherwise replace everything the file holds.
    testsupport::ScopedUserFolders folders;
    // The total is 17 + 1048576 = 1048593 bytes. The entry is on the first line, so the failed Get
    // shows that an oversized file is rejected whole, not read in part.
    std::string big = "ExePath=/opt/kv/\n" + std::string((1 << 20), '#');
    Touch(platform::Registry::FilePath(), big);
    EXPECT_FALSE(platform::Registry::Get("ExePath"));
    EXPECT_FALSE(platform::Registry::Set("InstCDPath", "/mnt/cd/"));
    auto bytes = testsupport::ReadFileBytes(platform::Registry::FilePath());
    EXPECT_EQ(bytes.size(), big.size());

    fs::remove(platform::Registry::FilePath());
    fs::create_directory(platform::Registry::FilePath());
    EXPECT_FALSE(platform::Registry::Set("InstCDPath", "/mnt/cd/"));
    EXPECT_TRUE(fs::is_directory(platform::Registry::FilePath()));
}

TEST(MappedFileTest, ReadOnlyAndReadWriteMappings) {
    testsupport::TempDir dir;
    fs::path path = dir.Path() / "data.mul";
    Touch(path, "abc");
    platform::MappedFile ro;
    ASSERT_TRUE(ro.OpenReadOnly(path.string()));
    EXPECT_EQ(ro.Size(), 3u);
    EXPECT_EQ(ro.Data()[2], 'c');
    // Moving hands over the mapping and leaves the source closed, so just one object releases it.
    platform::MappedFile moved = std::move(ro);
    EXPECT_FALSE(ro.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();
    // Closing twice is allowed; the second call finds nothing to release.
    moved.Close();

    platform::MappedFile missing;
    EXPECT_FALSE(missing.OpenReadOnly((dir.Path() / "none").string()));
    // The object keeps the system error code and the step that failed, so a caller can tell a
    // missing file from a later mapping failure.
    EXPECT_EQ(missing.Error(), ENOENT);
    EXPECT_EQ(missing.FailedStep(), platform::MappedFile::Step::Open);

    platform::MappedFile rw;
    // The second argument is the wanted size: the 3-byte file grows to 4096 bytes and keeps its
    // first bytes. Index 4095 is then the last valid one, and the byte stored there must be in the
    // file after Close.
    ASSERT_TRUE(rw.OpenReadWrite(path.string(), 4096));
    EXPECT_EQ(rw.Data()[0], 'a');
    rw.Data()[4095] = 9;
    rw.Close();
    auto bytes = testsupport::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes[4095], 9);
}

} // namespace

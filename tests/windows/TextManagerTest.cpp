// The journal, its log file, the one-shot bark prefix, blank collapsing and the skill report.
#include "WindowsTestSupport.h"

#include "platform/UserFolders.h"
#include "world/SkillTable.h"

#include <cstring>

namespace {

using windowstest::WindowsTest;

// LogTo only changes settings, so the next line added picks up the file and the encoding. LogBytes
// ends a test's logging and hands back what reached the file.
class TextManagerTest : public WindowsTest {
protected:
    std::filesystem::path LogPath() const { return folders.Root() / "journal.log"; }
    void LogTo(bool unicode) {
        settings.SaveJournal = true;
        settings.JournalSaveFile = LogPath().string();
        settings.JournalSaveUnicode = unicode;
    }
    // The log stays open between lines, so it is closed before reading to get everything written
    // onto the disk. A later line opens it again.
    std::vector<unsigned char> LogBytes() {
        TextManager::CloseJournalLog();
        return testsupport::ReadFileBytes(LogPath());
    }
};

// Counts how often the journal calls a registered reader back. The tests set the inherited
// firstShown by hand to mimic a window scrolled to a given entry.
struct CountingReader : JournalReader {
    void RefreshJournal() override { ++refreshes; }
    int refreshes = 0;
};

TEST_F(TextManagerTest, TheHundredAndFirstLineEvictsTheOldestAndMovesAReaderShowingIt) {
    CountingReader atOldest;
    CountingReader further;
    TextManager::AddJournalReader(&atOldest);
    TextManager::AddJournalReader(&further);
    for (int i = 0; i < kJournalLimit; ++i) {
        TextManager::AddMessage(std::to_string(i).c_str(), 0);
    }
    EXPECT_EQ(TextManager::JournalCount(), kJournalLimit);
    EXPECT_EQ(atOldest.refreshes, kJournalLimit);
    // One reader shows the oldest line, "0", and the other shows "2". The pointers to "1" and "2"
    // are taken now, so the checks after the eviction never touch the entry that is gone.
    atOldest.firstShown = TextManager::JournalHead();
    further.firstShown = TextManager::JournalHead()->next->next;
    const JournalEntry* second = TextManager::JournalHead()->next;
    const JournalEntry* third = further.firstShown;

    TextManager::AddMessage("new", 7);
    EXPECT_EQ(TextManager::JournalCount(), kJournalLimit);
    EXPECT_EQ(TextManager::JournalHead(), second);
    // The new head must not link back to the evicted entry, or a walk towards older lines would
    // run into it.
    EXPECT_EQ(TextManager::JournalHead()->prev, nullptr);
    EXPECT_EQ(TextManager::JournalHead()->text, "1");
    EXPECT_EQ(TextManager::JournalTail()->text, "new");
    EXPECT_EQ(TextManager::JournalTail()->hue, 7u);
    EXPECT_EQ(atOldest.firstShown, second);
    EXPECT_EQ(further.firstShown, third);
    // The journal was given the addresses of two locals, so both must be taken out before they go
    // out of scope.
    TextManager::RemoveJournalReader(&atOldest);
    TextManager::RemoveJournalReader(&further);
}

TEST_F(TextManagerTest, SuppressedMessagesAreNeitherJournaledNorLogged) {
    LogTo(false);
    JournalSuppressed = true;
    TextManager::AddMessage("restored", 0);
    TextManager::AddMessageUnicode(u"restored", 0);
    // The flag is global, so it is cleared before the checks and does not silence later tests.
    JournalSuppressed = false;
    EXPECT_EQ(TextManager::JournalCount(), 0);
    EXPECT_TRUE(LogBytes().empty());
}

TEST_F(TextManagerTest, LogBytesInBothEncodings) {
    // A Unicode log holds two bytes a character, low byte first, with no byte order mark: "abc"
    // gives 61 00 62 00 63 00 and then a wide CR LF. A narrow log drops the characters outside
    // ASCII, so a wide a, e-acute, b leaves "ab", and the line end is written even when nothing
    // else remains.
    const struct {
        bool unicodeLog;
        bool unicodeLine;
        std::u16string wide;
        const char* narrow;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {true, false, u"", "abc", {0x61, 0, 0x62, 0, 0x63, 0, 0x0D, 0, 0x0A, 0}},
        {true, false, u"", "", {0x0D, 0, 0x0A, 0}},
        {true, true, u"\u00E9\u4E00", "", {0xE9, 0x00, 0x00, 0x4E, 0x0D, 0, 0x0A, 0}},
        {false, false, u"", "abc", {'a', 'b', 'c', '\r', '\n'}},
        {false, true, u"\u00E9\u4E00", "", {'\r', '\n'}},
        {false, true, u"a\u00E9b", "", {'a', 'b', '\r', '\n'}},
    };
    for (const auto& c : cases) {
        // The log appends, so the file of the case before has to go first. LogBytes has already
        // closed it.
        std::filesystem::remove(LogPath());
        LogTo(c.unicodeLog);
        if (c.unicodeLine) {
            TextManager::AddMessageUnicode(c.wide.c_str(), 0);
        } else {
            TextManager::AddMessage(c.narrow, 0);
        }
        EXPECT_EQ(LogBytes(), c.bytes) << c.unicodeLog << " " << c.narrow;
    }
}

TEST_F(TextManagerTest, TheLogAppendsAndMayMixEncodings) {
    LogTo(false);
    TextManager::AddMessage("a", 0);
    // The encoding is looked up for each line, even while the file is open: "a" takes 3 bytes, "b"
    // and "c" take 6 each.
    settings.JournalSaveUnicode = true;
    TextManager::AddMessage("b", 0);
    TextManager::CloseJournalLog();
    TextManager::AddMessage("c", 0); // reopened for appending
    EXPECT_EQ(LogBytes(), (std::vector<unsigned char>{'a', '\r', '\n', 'b', 0, 0x0D, 0, 0x0A, 0, 'c', 0, 0x0D,
                                                      0, 0x0A, 0}));
}

TEST_F(TextManagerTest, LoggingWithoutAFileNameOrToAnUnopenableFileCostsOnlyTheLine) {
    reports.Clear();
    settings.SaveJournal = true;
    TextManager::AddMessage("no file", 0);
    EXPECT_EQ(reports.Count("KVReport::warning"), 0);
    // A file that cannot be opened is said once, not once a line.
    settings.JournalSaveFile = (folders.Root() / "missing" / "folder" / "j.log").string();
    TextManager::AddMessage("cannot open", 0);
    TextManager::AddMessage("still not", 0);
    TextManager::AddMessageUnicode(u"nor this", 0);
    // All four lines are in the journal, the one without a file name included, so a failing log
    // does not hold back the journal itself.
    EXPECT_EQ(TextManager::JournalCount(), 4);
    EXPECT_EQ(reports.Count("KVReport::warning"), 1);
    EXPECT_EQ(reports.Count("TextManager::LogJournalLine: cannot open the journal file"), 1);
    // Only "now" is in the file afterwards: lines lost while it could not be opened are not
    // written later.
    LogTo(false);
    TextManager::AddMessage("now", 0); // tried again with the next line
    EXPECT_EQ(LogBytes(), (std::vector<unsigned char>{'n', 'o', 'w', '\r', '\n'}));
    // After a good open, a new failure is worth a word again.
    settings.JournalSaveFile = (folders.Root() / "missing" / "other.log").string();
    TextManager::AddMessage("lost", 0);
    TextManager::AddMessage("lost too", 0);
    EXPECT_EQ(reports.Count("TextManager::LogJournalLine: cannot open the journal file"), 2);
}

TEST_F(TextManagerTest, ARelativeLogNameLiesInTheStateFolderAndMayNotLeaveIt) {
    settings.SaveJournal = true;
    // The backslash separates folders here, so the file is expected in a logs folder under the
    // state folder.
    settings.JournalSaveFile = "logs\\journal.txt";
    TextManager::AddMessage("kept", 0);
    TextManager::CloseJournalLog();
    EXPECT_EQ(testsupport::ReadFileBytes(platform::StateDir() / "logs" / "journal.txt"),
              (std::vector<unsigned char>{'k', 'e', 'p', 't', '\r', '\n'}));
    settings.JournalSaveFile = "../outside.txt";
    TextManager::AddMessage("refused", 0);
    TextManager::CloseJournalLog();
    EXPECT_FALSE(std::filesystem::exists(platform::StateDir().parent_path() / "outside.txt"));
    EXPECT_TRUE(Reported("the journal file name leaves the state folder"));
}

TEST_F(TextManagerTest, TheBarkPrefixIsConsumedOnceAndReset) {
    // An overlong name is cut to kBarkSpeakerNameLength characters. This prefix is never consumed;
    // the next SetBarkPrefix simply replaces it.
    SetBarkPrefix(kBarkModeSpeech, "a speaker name longer than thirty characters");
    EXPECT_EQ(std::strlen(BarkSpeakerName), kBarkSpeakerNameLength);
    SetBarkPrefix(kBarkModeSpeech, "Lord British");
    EXPECT_EQ(ConsumeBarkPrefix(std::string("hail")), "Lord British: hail");
    EXPECT_EQ(ConsumeBarkPrefix(std::string("next")), "next");
    // In label mode the stored name is not used: the result is "You see: " and the text passed in.
    // This also covers the wide overload.
    SetBarkPrefix(kBarkModeLabel, "chest");
    EXPECT_EQ(ConsumeBarkPrefix(std::u16string(u"a chest")), u"You see: a chest");
    EXPECT_EQ(BarkMode, kBarkModePlain);
    EXPECT_EQ(BarkSpeakerName[0], '\0');
}

TEST_F(TextManagerTest, CollapseSpacesKeepsOneBlankOfEveryRun) {
    // Runs at either end shrink to one blank as well; nothing is trimmed away entirely.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"  a   b  ", " a b "}, {" ", " "}, {"  ", " "}, {"", ""}, {"ab", "ab"}, {"a  ", "a "}};
    for (const auto& c : cases) {
        // CollapseSpaces edits in place, so each literal is copied to a writable buffer, with its
        // terminating null.
        std::vector<char> buffer(c.in, c.in + std::strlen(c.in) + 1);
        TextManager::CollapseSpaces(buffer.data());
        EXPECT_STREQ(buffer.data(), c.out) << '"' << c.in << '"';
    }
}

TEST_F(TextManagerTest, SkillChangesAreReportedOnceTheyReachTheReportDifference) {
    std::strcpy(SkillNames[3], "Tracking");
    // The arguments are the skill index, the new value and the old one, in tenths of a percent:
    // 501 reads as 50.1%. Equal values report nothing.
    TextManager::ReportSkillChange(3, 501, 501);
    EXPECT_EQ(TextManager::JournalCount(), 0);
    TextManager::ReportSkillChange(3, 501, 500);
    ASSERT_EQ(TextManager::JournalCount(), 1);
    EXPECT_EQ(TextManager::JournalTail()->text,
              "Your skill in Tracking has increased by 0.1%.  It is now 50.1%.");
    EXPECT_EQ(TextManager::JournalTail()->hue, 88u);

    // Small steps add up until they reach the difference of 5. From 501 the total is 2, then 4,
    // then 6 at 507, which reports. The text still names only the last step, 0.2%.
    settings.SkillReportDiff = 5;
    TextManager::ReportSkillChange(3, 503, 501);
    TextManager::ReportSkillChange(3, 505, 503);
    EXPECT_EQ(TextManager::JournalCount(), 1);
    TextManager::ReportSkillChange(3, 507, 505);
    ASSERT_EQ(TextManager::JournalCount(), 2);
    EXPECT_EQ(TextManager::JournalTail()->text,
              "Your skill in Tracking has increased by 0.2%.  It is now 50.7%.");
    // The same going down from 507: 505 and 503 make 2 and 4 and stay silent, and 501 makes 6 and
    // reports a decrease.
    for (int v : {505, 503}) {
        TextManager::ReportSkillChange(3, v, v + 2);
    }
    TextManager::ReportSkillChange(3, 501, 503);
    EXPECT_EQ(TextManager::JournalTail()->text,
              "Your skill in Tracking has decreased by 0.2%.  It is now 50.1%.");
    TextManager::ReportSkillChange(99, 1, 0); // no such skill
    EXPECT_EQ(TextManager::JournalCount(), 3);
}

TEST_F(TextManagerTest, SystemLinesNeedALoadedFontAndAreJournaledWithoutPrefix) {
    // A pending speaker prefix must not leak into system lines: the journal gets "hello", not
    // "someone: hello".
    SetBarkPrefix(kBarkModeSpeech, "someone");
    // Without a loaded font the call returns null before anything is journaled, so callers must
    // expect a null bark.
    EXPECT_EQ(TextManager::SystemMessage(0, 30, "no font"), nullptr);
    EXPECT_EQ(TextManager::JournalCount(), 0);
    CBarkGump* bark = TextManager::SystemMessage(5, 3, "hello");
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->text, "hello");
    EXPECT_EQ(TextManager::JournalTail()->text, "hello");
    EXPECT_EQ(SystemBarkList, bark);
}

} // namespace

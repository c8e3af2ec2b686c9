/*
 * Checks the IFF reader, Iff, against small files built in memory as nested FORM and CHUNK blocks.
 * A test opens blocks with enterForm and enterChunk, reads inside them and leaves with exitChunk
 * and exitForm, comparing results and offsets with values worked out from the block sizes. Tests
 * of bad input first turn fatal errors off, so that a refused call returns to the test, which then
 * looks for its text in the report log. The last test leaves fatal errors on and expects the
 * process to exit.
 */
#include "app/Iff.h"
#include "app/KVReport.h"
#include "tests/app/IffTestBuilder.h"
#include "tests/support/ReportLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ifftest;

class IffTest : public ::testing::Test {
protected:
    // KVReport is used through static calls, so its state outlives a test; it is reset on both
    // sides to keep one test from affecting the next.
    void SetUp() override { KVReport::ResetForTests(); }
    void TearDown() override { KVReport::ResetForTests(); }
    bool Reported(const std::string& part) const { return reports.Reported(part); }
    testsupport::ReportLog reports;
};

TEST_F(IffTest, ChunksAreLeftPastTheirPadByte) {
    // Offsets in this file: the form header takes 0 to 12, ODD 12 to 24 (8 header, 3 data, 1 pad),
    // EVEN 24 to 34 without a pad, and LAST 34 to 42, which is also the file size.
    const Bytes file =
        Form("DATA", Cat({Chunk("ODD ", {1, 2, 3}), Chunk("EVEN", {1, 2}), Chunk("LAST", {})}));
    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(MakeIffTag("DATA")));
    EXPECT_EQ(iff.getCurrentOffset(), 12u);
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("ODD ")));
    EXPECT_EQ(iff.getChunkSize(), 3u);
    EXPECT_EQ(iff.charsLeft(), 3u);
    // False allows a chunk to be left with data unread. None of the 3 bytes were read here, yet
    // the exit still lands past both data and pad.
    ASSERT_TRUE(iff.exitChunk(MakeIffTag("ODD "), false));
    EXPECT_EQ(iff.getCurrentOffset(), 12u + 8 + 3 + 1);
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("EVEN")));
    ASSERT_TRUE(iff.exitChunk(MakeIffTag("EVEN"), false));
    EXPECT_EQ(iff.getCurrentOffset(), 24u + 8 + 2);
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("LAST")));
    EXPECT_TRUE(iff.atEndOfChunk());
    // True demands that the chunk was read to its end, which an empty chunk satisfies as soon as
    // it is entered.
    ASSERT_TRUE(iff.exitChunk(MakeIffTag("LAST"), true));
    EXPECT_TRUE(iff.atEndOfChunk()); // at the end of DATA
    ASSERT_TRUE(iff.exitForm(MakeIffTag("DATA")));
    EXPECT_EQ(iff.getCurrentOffset(), file.size());
    EXPECT_EQ(iff.getDepth(), 0);
    EXPECT_TRUE(reports.Empty());
}

TEST_F(IffTest, FormIsLeftAtItsEndWhateverWasRead) {
    // The chunk takes 12 bytes and the four loose bytes belong to the form alone. With the 4-byte
    // type that gives a form size of 20, and the tag and size fields before it bring the file to
    // 28.
    const Bytes inner = Cat({Chunk("ABCD", {1, 2, 3, 4}), Bytes{9, 9, 9, 9}});
    Bytes file = Form("TYPE", inner);
    ASSERT_EQ(file.size(), 28u); // size field 20
    // The 12 added bytes lie outside the form, so leaving at the end of the buffer would give 40
    // instead of 28.
    file.resize(40, 0xEE);
    Iff iff(file.data(), file.size());
    // A tag of 0 accepts a form of any type; the exits below use it the same way.
    ASSERT_TRUE(iff.enterForm(0));
    EXPECT_EQ(iff.getFormSize(), 20u);
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("ABCD")));
    EXPECT_EQ(iff.readInt32(true), 0x01020304);
    ASSERT_TRUE(iff.exitChunk(0, false));
    // With the chunk closed, the read is bounded by the form. Four equal bytes give the same value
    // in either byte order.
    EXPECT_EQ(iff.readInt32(false), 0x09090909);
    ASSERT_TRUE(iff.exitForm(0));
    EXPECT_EQ(iff.getCurrentOffset(), 28u);
}

TEST_F(IffTest, TagQueries) {
    const Bytes file = Form("DATA", Chunk("CODE", {0, 0, 0, 0}));
    Iff iff(file.data(), file.size());
    EXPECT_TRUE(iff.isForm(0));
    EXPECT_TRUE(iff.isForm(MakeIffTag("DATA")));
    EXPECT_FALSE(iff.isForm(MakeIffTag("LANG")));
    // Zero matches any type for isForm but nothing for isChunk: this is false at a FORM, and the
    // same call is false again below, where a real chunk is next.
    EXPECT_FALSE(iff.isChunk(0));
    // A tag is a number with its first letter in the top byte: F, O, R, M are 0x46, 0x4F, 0x52,
    // 0x4D.
    EXPECT_EQ(iff.getCurrentTag(), 0x464F524Du);
    EXPECT_EQ(MakeIffTag("DATA"), 0x44415441u);
    ASSERT_TRUE(iff.enterForm(MakeIffTag("DATA")));
    EXPECT_FALSE(iff.isChunk(0));
    EXPECT_TRUE(iff.isChunk(MakeIffTag("CODE")));
    EXPECT_FALSE(iff.isForm(0));
    EXPECT_EQ(iff.getCurrentPointer(), file.data() + 12);
}

TEST_F(IffTest, IntegersAndStrings) {
    const Bytes file =
        Form("DATA", Chunk("VALS", Cat({Bytes{1, 0, 0, 0}, Bytes{0, 0, 0, 2}, Bytes{0xFF, 0xFF, 0xFF, 0xFF},
                                        Text("hello"), Text("abc")})));
    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(MakeIffTag("DATA")));
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("VALS")));
    // The argument selects big-endian order: false reads 1, 0, 0, 0 as 1, and true reads 0, 0, 0,
    // 2 as 2.
    EXPECT_EQ(iff.readInt32(false), 1);
    EXPECT_EQ(iff.readInt32(true), 2);
    EXPECT_EQ(iff.readInt32(false), -1);
    char text[1024];
    ASSERT_TRUE(iff.readString(text, sizeof(text)));
    EXPECT_STREQ(text, "hello");
    // The final string needs four bytes left: "abc" and its zero are exactly four.
    ASSERT_TRUE(iff.readString(text, sizeof(text)));
    EXPECT_STREQ(text, "abc");
    // A strict exit passes only because the reads add up to the chunk: 12 bytes of integers, 6 for
    // "hello" and 4 for "abc" make 22.
    EXPECT_TRUE(iff.exitChunk(MakeIffTag("VALS"), true));
    EXPECT_TRUE(reports.Empty());
}

TEST_F(IffTest, LongStringIsCutToItsDestinationAndSkippedWhole) {
    const Bytes file = Form("DATA", Chunk("VALS", Cat({Text("a long string"), Bytes{7, 0, 0, 0}})));
    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(MakeIffTag("DATA")));
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("VALS")));
    char small[5];
    // With the buffer filled beforehand, the zero that ends the cut text can only have come from
    // readString.
    std::memset(small, 'x', sizeof(small));
    ASSERT_TRUE(iff.readString(small, sizeof(small)));
    EXPECT_STREQ(small, "a lo");
    // The reader moved over all 14 bytes of the stored string, not just the 4 it copied; otherwise
    // this would read letters instead of 7.
    EXPECT_EQ(iff.readInt32(false), 7);
    EXPECT_TRUE(Reported("String of 13 bytes cut to 4."));
    EXPECT_FALSE(iff.hasFailed());
}

// Errors are fatal by default: these run the reader with fatal errors turned off and check that
// every bad case is refused, reported with its path and leaves the reader inside its buffer.
TEST_F(IffTest, BadBlocksAreRefused) {
    struct Case {
        const char* name;
        Bytes file;
        const char* expected;
    };
    Bytes truncatedForm = Form("DATA", Chunk("CODE", {1, 2, 3, 4}));
    // 21 bytes remain, while a size field of 16 needs 8 + 16 = 24.
    truncatedForm.resize(truncatedForm.size() - 3);
    Bytes oversizedChunk = Form("DATA", Chunk("CODE", {1, 2, 3, 4}));
    // Index 19 is the low byte of the chunk's big-endian size: 12 bytes of form header, 4 of tag,
    // then the last of 4 size bytes.
    oversizedChunk[12 + 4 + 3] = 0x40; // chunk size 0x40 inside a 16-byte form
    Bytes hugeForm = Form("DATA", {});
    hugeForm[4] = 0xFF; // 0xFF000004: far past the buffer, and past 32-bit offsets
    Bytes tinyForm = Form("DATA", {});
    tinyForm[7] = 2; // a form size below its own type
    // Six bytes end in the middle of the size field, so not even the 8-byte block header is
    // complete.
    const Bytes headerOnly = {'F', 'O', 'R', 'M', 0, 0};
    const Case cases[] = {
        {"truncated form", truncatedForm, "Cannot enter FORM 'DATA'. Size 16 does not fit in its parent."},
        {"oversized chunk", oversizedChunk, "Cannot enter CHUNK 'CODE'. Size 64 does not fit in its parent."},
        {"huge form", hugeForm, "Cannot enter FORM 'DATA'. Size 4278190084"},
        {"tiny form", tinyForm, "Cannot enter FORM 'DATA'. Size 2"},
        {"header only", headerOnly, "Cannot enter FORM 'DATA'"},
        {"empty", {}, "Cannot enter FORM 'DATA'"},
    };
    for (const Case& c : cases) {
        // Without this, a line reported for an earlier case could satisfy the checks of a later
        // one.
        reports.Clear();
        Iff iff(c.file.data(), c.file.size());
        iff.setFatalErrors(false);
        iff.setFileName("test.iff");
        bool entered = iff.enterForm(MakeIffTag("DATA"));
        // Only the oversized chunk gets this far, since its form is sound; the other cases are
        // refused at enterForm.
        if (entered) {
            entered = iff.enterChunk(MakeIffTag("CODE"));
        }
        EXPECT_FALSE(entered) << c.name;
        EXPECT_TRUE(iff.hasFailed()) << c.name;
        EXPECT_TRUE(Reported(c.expected)) << c.name << ": " << (reports.Empty() ? "" : reports.LastFull());
        // The text stops where the names enterForm and enterChunk part, so one check serves both.
        EXPECT_TRUE(Reported("bool Iff::enter")) << c.name;
        EXPECT_TRUE(Reported("File:test.iff, Path:/")) << c.name;
        EXPECT_LE(iff.getCurrentOffset(), c.file.size()) << c.name;
    }
}

TEST_F(IffTest, ReadsNeverPassTheInnermostBlock) {
    // A chunk of 3 bytes followed by more data in the form: the reads must stop at the chunk.
    const Bytes file = Form("DATA", Cat({Chunk("ABC ", {'a', 'b', 0}), Chunk("NEXT", {'x', 'y', 'z', 0})}));
    Iff iff(file.data(), file.size());
    iff.setFatalErrors(false);
    iff.setFileName("short.iff");
    ASSERT_TRUE(iff.enterForm(MakeIffTag("DATA")));
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("ABC ")));
    char text[16];
    // The three bytes form a complete string, "ab" and its zero, but readString wants at least
    // four bytes left in the chunk and so refuses it.
    EXPECT_FALSE(iff.readString(text, sizeof(text)));
    // The quoted tag is the four bytes at offset 20, with the string's zero and the pad byte shown
    // as dots.
    EXPECT_TRUE(Reported(
        "File:short.iff, Path:/DATA/ABC : At end of CHUNK. Not enough data ? Tag at current position = "
        "'ab..'. void Iff::readString"));
    EXPECT_EQ(iff.readInt32(false), 0);
    EXPECT_TRUE(Reported("int Iff::readInt32"));
    // Neither refused read moved the position, which is still the start of the chunk's data.
    EXPECT_EQ(iff.getCurrentOffset(), 20u);
    // A refused strict exit leaves the chunk open, which is why advance can still consume the 3
    // bytes and the second exit succeeds.
    EXPECT_FALSE(iff.exitChunk(MakeIffTag("ABC "), true));
    EXPECT_TRUE(Reported("extra data in CHUNK"));
    EXPECT_TRUE(iff.advance(3));
    // The pad byte at 23 is in the file but not in the chunk, so it cannot be stepped onto; only
    // the exit passes it.
    EXPECT_FALSE(iff.advance(1));
    EXPECT_TRUE(iff.exitChunk(MakeIffTag("ABC "), true));
    EXPECT_EQ(iff.getCurrentOffset(), 24u);

    // A string without its terminator inside the chunk.
    const Bytes open = Form("DATA", Chunk("STR ", {'a', 'b', 'c', 'd', 'e', 'f'}));
    Iff unterminated(open.data(), open.size());
    unterminated.setFatalErrors(false);
    ASSERT_TRUE(unterminated.enterForm(MakeIffTag("DATA")));
    ASSERT_TRUE(unterminated.enterChunk(MakeIffTag("STR ")));
    // Six bytes meet the four-byte minimum, so this fails for want of a zero inside the chunk, and
    // the count below shows that nothing was consumed.
    EXPECT_FALSE(unterminated.readString(text, sizeof(text)));
    EXPECT_EQ(unterminated.charsLeft(), 6u);
}

TEST_F(IffTest, ExitAndCountWithNothingOpen) {
    const Bytes file = Form("DATA", {});
    Iff iff(file.data(), file.size());
    iff.setFatalErrors(false);
    EXPECT_FALSE(iff.exitChunk(MakeIffTag("CODE"), false));
    EXPECT_TRUE(Reported("depth <= 0. Cannot exit CHUNK 'CODE' "));
    // With tag 0 there is no name to quote, so the message has different wording.
    EXPECT_FALSE(iff.exitChunk(0, false));
    EXPECT_TRUE(Reported("depth <= 0. Cannot exit CHUNK Tag"));
    EXPECT_FALSE(iff.exitForm(MakeIffTag("DATA")));
    EXPECT_TRUE(Reported("depth <= 0. Cannot exit FORM 'DATA' "));
    EXPECT_EQ(iff.charsLeft(), 0u);
    EXPECT_TRUE(Reported("unsigned int Iff::charsLeft (void)"));
    EXPECT_FALSE(iff.readString(nullptr, 0));
    EXPECT_FALSE(iff.atEndOfChunk());
}

TEST_F(IffTest, MissingBufferHasNoCurrentData) {
    // A size of 100 with a null pointer: the size alone must not make the reader believe there is
    // data.
    Iff iff(nullptr, 100);
    iff.setFatalErrors(false);
    EXPECT_FALSE(iff.isForm(0));
    EXPECT_TRUE(Reported("FILE:Iff, Function:Iff::isForm: no current data!"));
    EXPECT_FALSE(iff.enterForm(0));
    EXPECT_EQ(iff.getCurrentPointer(), nullptr);
}

// Wraps one LEAF chunk in the given number of forms, working from the inside out. The last form
// added is F000, so the types read in rising order from the outside: three levels give F000, F001,
// F002, LEAF.
Bytes Nest(int levels) {
    Bytes inner = Chunk("LEAF", {1, 2, 3, 4});
    for (int i = levels - 1; i >= 0; --i) {
        char type[5];
        // The modulo keeps the number to three digits, so the letter, digits and closing zero fill
        // the five bytes exactly.
        std::snprintf(type, sizeof(type), "F%03d", i % 1000);
        inner = Form(type, inner);
    }
    return inner;
}

TEST_F(IffTest, StackGrowsAndErrorsNameEveryOpenBlock) {
    const Bytes file = Nest(65);
    Iff iff(file.data(), file.size());
    iff.setFatalErrors(false);
    for (int i = 0; i < 65; ++i) {
        ASSERT_TRUE(iff.enterForm(0)) << i;
    }
    EXPECT_EQ(iff.getStackCapacity(), 128);
    EXPECT_EQ(iff.getDepth(), 65);
    EXPECT_FALSE(iff.enterChunk(MakeIffTag("NONE")));
    // The expected path names the open forms from the outermost inwards, /F000 to /F064, matching
    // the order in which Nest numbers them.
    std::string path = "Path:";
    for (int i = 0; i < 65; ++i) {
        char part[8];
        std::snprintf(part, sizeof(part), "/F%03d", i);
        path += part;
    }
    path += ": Cannot enter CHUNK 'NONE' Tag at current position = 'LEAF'.";
    EXPECT_TRUE(Reported(path)) << (reports.Empty() ? "" : reports.LastFull());
    // The refused enterChunk did not move the reader, so the real chunk can still be entered.
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("LEAF")));
    EXPECT_EQ(iff.readInt32(true), 0x01020304);
    ASSERT_TRUE(iff.exitChunk(0, true));
    // LEAF is the last thing in every form, so all 65 forms end at the same byte, the end of the
    // file.
    for (int i = 0; i < 65; ++i) {
        ASSERT_TRUE(iff.exitForm(0));
    }
    EXPECT_EQ(iff.getCurrentOffset(), file.size());
}

TEST_F(IffTest, NestingIsBounded) {
    const Bytes file = Nest(Iff::MAX_DEPTH + 10);
    Iff iff(file.data(), file.size());
    iff.setFatalErrors(false);
    int entered = 0;
    // The file is well formed and ten levels deeper than the limit, so the loop can end only
    // through the depth check.
    while (iff.enterForm(0)) {
        ++entered;
    }
    EXPECT_EQ(entered, Iff::MAX_DEPTH);
    EXPECT_TRUE(Reported("Nesting deeper than 256 blocks."));
    EXPECT_LE(iff.getStackCapacity(), Iff::MAX_DEPTH);
}

TEST_F(IffTest, SkipBlockStaysInsideItsParent) {
    Bytes file =
        Form("DATA", Cat({Chunk("ODD ", {1}), Form("SUB ", Chunk("X   ", {})), Chunk("BAD ", {1, 2})}));
    // This is index 49 of 52, the low byte of the last chunk's size; only its 2 data bytes follow.
    file[file.size() - 3] = 9; // the last chunk claims 9 bytes
    Iff iff(file.data(), file.size());
    iff.setFatalErrors(false);
    ASSERT_TRUE(iff.enterForm(0));
    EXPECT_EQ(iff.getBlockSize(), 1u);
    ASSERT_TRUE(iff.skipBlock());
    // The block size of 1 counts data alone, while the skip also covers the 8-byte header and the
    // pad byte: 10 in all.
    EXPECT_EQ(iff.getCurrentOffset(), 12u + 10);
    EXPECT_TRUE(iff.isForm(MakeIffTag("SUB ")));
    ASSERT_TRUE(iff.skipBlock());
    EXPECT_TRUE(iff.isChunk(MakeIffTag("BAD ")));
    EXPECT_FALSE(iff.skipBlock());
    EXPECT_TRUE(Reported("Cannot skip block. Size 9 does not fit in its parent."));
}

TEST_F(IffTest, PadByteMissingAtTheEndOfTheParentIsTolerated) {
    // A writer that did not pad the last odd chunk: leaving it stops at the form's end.
    const Bytes file = Form("DATA", Chunk("ODD ", {1, 2, 3}, false));
    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(0));
    ASSERT_TRUE(iff.enterChunk(MakeIffTag("ODD ")));
    ASSERT_TRUE(iff.exitChunk(0, false));
    EXPECT_TRUE(iff.atEndOfChunk());
    EXPECT_EQ(iff.getCurrentOffset(), file.size());
}

using IffDeathTest = IffTest;

TEST_F(IffDeathTest, ReaderErrorsAreFatalByDefault) {
    // The threadsafe style starts the test binary afresh for each child instead of continuing from
    // a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Bytes file = Form("DATA", Chunk("CODE", {1, 2, 3, 4}));
    file.resize(file.size() - 1);
    // The exit code is what is tested: a statement that simply returned would fail, and the empty
    // pattern accepts any error output.
    EXPECT_EXIT(
        {
            Iff iff(file.data(), file.size());
            iff.setFileName("langcode.iff");
            iff.enterForm(MakeIffTag("DATA"));
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            Iff iff(file.data(), file.size());
            iff.enterForm(MakeIffTag("LANG"));
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace

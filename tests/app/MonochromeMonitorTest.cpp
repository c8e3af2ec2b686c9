/*
 * Checks a text screen held as a flat array of two-byte cells, each a character followed by its
 * attribute. Put sends characters one by one through putchar, and At reads them back from Cells(),
 * so the tests can compare the screen with the reported cursor. The screen is static state: the
 * fixture resets it around each test, and the tests call startup() before writing.
 */
#include "app/MonochromeMonitor.h"
#include "app/KVReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MonochromeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { MonochromeMonitor::ResetForTests(); }
    void TearDown() override { MonochromeMonitor::ResetForTests(); }

    // With 80 columns, row 1 and column 79 make cell 159, whose character is byte 318 and
    // attribute byte 319.
    static char At(int row, int column) {
        return static_cast<char>(
            MonochromeMonitor::Cells()[(row * MonochromeMonitor::SCREEN_WIDTH + column) * 2]);
    }
    static void Put(const std::string& text) {
        for (char c : text) {
            MonochromeMonitor::putchar(c);
        }
    }
};

TEST_F(MonochromeMonitorTest, StartupClearsEveryCellWithAttributeSeven) {
    MonochromeMonitor::startup();
    const uint8_t* cells = MonochromeMonitor::Cells();
    for (int i = 0; i < MonochromeMonitor::SCREEN_WIDTH * MonochromeMonitor::SCREEN_HEIGHT; ++i) {
        ASSERT_EQ(cells[i * 2], ' ');
        ASSERT_EQ(cells[i * 2 + 1], 7);
    }
    EXPECT_EQ(MonochromeMonitor::Row(), 0);
    EXPECT_EQ(MonochromeMonitor::Column(), 0);
}

TEST_F(MonochromeMonitorTest, TextWrapsAtTheLineEndAndNewlinesStartARow) {
    MonochromeMonitor::startup();
    Put("ab\ncd");
    EXPECT_EQ(At(0, 0), 'a');
    EXPECT_EQ(At(0, 1), 'b');
    EXPECT_EQ(At(1, 0), 'c');
    EXPECT_EQ(MonochromeMonitor::Row(), 1);
    EXPECT_EQ(MonochromeMonitor::Column(), 2);
    // The cursor is at column 2, so 78 characters fill columns 2 to 79 and 'y' is the first to
    // wrap.
    Put(std::string(78, 'x') + "yz");
    EXPECT_EQ(At(1, 79), 'x');
    EXPECT_EQ(At(2, 0), 'y');
    EXPECT_EQ(At(2, 1), 'z');
}

TEST_F(MonochromeMonitorTest, ScrollModeMovesRowsUpWhenFull) {
    MonochromeMonitor::startup();
    MonochromeMonitor::setMode(MonochromeMonitor::MODE_SCROLL);
    for (int row = 0; row < 25; ++row) {
        Put(std::string(1, static_cast<char>('A' + row)) + "\n");
    }
    // 25 newlines: the first row scrolled away, the last row is clear and the cursor is on it.
    EXPECT_EQ(At(0, 0), 'B');
    EXPECT_EQ(At(23, 0), 'Y');
    EXPECT_EQ(At(24, 0), ' ');
    EXPECT_EQ(MonochromeMonitor::Row(), 24);
    EXPECT_EQ(MonochromeMonitor::Column(), 0);
    MonochromeMonitor::setMode(0); // keeps scrolling
    Put("\n");
    EXPECT_EQ(At(0, 0), 'C');
}

TEST_F(MonochromeMonitorTest, WrapModeStartsAgainAtTheTop) {
    MonochromeMonitor::startup();
    MonochromeMonitor::setMode(MonochromeMonitor::MODE_WRAP);
    for (int row = 0; row < 25; ++row) {
        Put(std::string(1, static_cast<char>('A' + row)) + "\n");
    }
    // The 25th newline takes the cursor from row 24 to row 0 without moving any text, so 'Y' stays
    // on the last row.
    EXPECT_EQ(MonochromeMonitor::Row(), 0);
    Put("!");
    EXPECT_EQ(At(0, 0), '!');
    EXPECT_EQ(At(24, 0), 'Y');
}

} // namespace

#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Line {
    std::string caption;
    std::string text;
};

class KVReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        KVReport::SetObserver([this](const std::string& c, const std::string& t) {
            lines.push_back({c, t});
        });
    }
    void TearDown() override {
        KVReport::SetObserver(nullptr);
        KVReport::ResetForTests();
    }
    testsupport::ScopedUserFolders folders;
    std::vector<Line> lines;
};

TEST_F(KVReportTest, LevelsCarryTheirCaptions) {
    KVReport::start();
    lines.clear();
    KVReport::error("e %d\n", 1);
    KVReport::warning("w\n");
    KVReport::message("m\n");
    KVReport::print("p\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].caption, "KVReport::error: ");
    EXPECT_EQ(lines[0].text, "e 1\n");
    EXPECT_EQ(lines[1].caption, "KVReport::warning: ");
    EXPECT_EQ(lines[2].caption, "KVReport::message: ");
    EXPECT_EQ(lines[3].caption, "");
}

TEST_F(KVReportTest, LongReportIsCutTo2047Characters) {
    KVReport::start();
    lines.clear();
    std::string big(5000, 'x');
    KVReport::print("%s", big.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.size(), 2047u);
}

TEST_F(KVReportTest, ReportsAreAppendedToTheReportFile) {
    KVReport::start();
    KVReport::error("something broke\n");
    std::ifstream in(KVReport::ReportFilePath());
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find("KVReport::error: something broke"), std::string::npos);
}

TEST_F(KVReportTest, ReportBeforeStartStartsIt) {
    KVReport::print("early\n");
    bool sawWarning = false;
    for (const Line& l : lines) {
        sawWarning |= l.text == "KVReport::outputText: had to call 'start'\n";
    }
    EXPECT_TRUE(sawWarning);
}

TEST_F(KVReportTest, ReportAfterStopOpensTheErratumFileOnce) {
    KVReport::start();
    KVReport::stop();
    KVReport::print("late\n");
    std::string first = KVReport::ReportFilePath();
    EXPECT_NE(first.find("KVErrata0.log"), std::string::npos);
    KVReport::print("later\n");
    EXPECT_EQ(KVReport::ReportFilePath(), first);
}

TEST_F(KVReportTest, FatalShowsABoxAndExitsWithCodeOne) {
    EXPECT_EXIT(
        {
            platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
            KVReport::fatal("the end\n");
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace

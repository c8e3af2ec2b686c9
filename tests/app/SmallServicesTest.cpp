// The small shell services: the cycling integer list, the god-client query and web pages.
#include "app/CIntList.h"
#include "app/ShellServices.h"
#include "platform/Clock.h"
#include "platform/Spawn.h"
#include "tests/support/ReportLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CIntListTest, GetNextCyclesThroughTheItems) {
    CIntList list(3);
    EXPECT_EQ(list.GetNext(), 0); // empty
    list.Add(10);
    list.Add(11);
    list.Add(12);
    EXPECT_FALSE(list.Add(13)); // full
    EXPECT_EQ(list.GetCurrent(), 10);
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(list.GetNext());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{11, 12, 10, 11}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.GetCurrent(), 0);
}

TEST(ShellServicesTest, WebPagesOpenThroughTheBrowserOrSayItWasNotFound) {
    std::vector<std::vector<std::string>> runs;
    platform::SetSpawnerForTests([&](const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> run{program};
        run.insert(run.end(), args.begin(), args.end());
        runs.push_back(run);
        return std::optional<platform::ProcessId>(-2);
    });
    std::vector<std::string> shown;
    SetWebPageMessageSink([&](const char* t) { shown.push_back(t); });
    EXPECT_EQ(OpenWebPage("https://example.org/a b"), 0); // not a web address
    EXPECT_EQ(OpenWebPage("https://example.org/" + std::string(300, 'x')), 0);
    EXPECT_EQ(OpenWebPage("https://example.org/news"), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Web browser not found!", "Web browser not found!"}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].back(), "https://example.org/news");
    EXPECT_FALSE(IsGodClient());
    platform::SetSpawnerForTests(nullptr);
    SetWebPageMessageSink(nullptr);
    ResetWebPageLimitsForTests();
}

TEST(ShellServicesTest, BrowserLaunchesAreLimitedPerAddressAndPerMinute) {
    platform::FakeClock clock(1000);
    platform::SetClock(&clock);
    testsupport::ReportLog reports;
    ResetWebPageLimitsForTests();
    std::vector<std::string> opened;
    platform::SetSpawnerForTests([&](const std::string&, const std::vector<std::string>& args) {
        opened.push_back(args.back());
        return std::optional<platform::ProcessId>(7);
    });
    std::vector<std::string> shown;
    SetWebPageMessageSink([&](const char* t) { shown.push_back(t); });

    // One address again within the repeat window is refused quietly for the player, with a log
    // line; once the window has passed it opens again.
    EXPECT_EQ(OpenWebPage("https://example.org/a"), 1);
    EXPECT_EQ(OpenWebPage("https://example.org/a"), 0);
    EXPECT_EQ(reports.Count("OpenWebPage: https://example.org/a was opened"), 1);
    clock.Advance(kWebPageRepeatWindowMs);
    EXPECT_EQ(OpenWebPage("https://example.org/a"), 1);
    EXPECT_EQ(opened.size(), 2u);

    // Any addresses: no more than the cap within a minute, then room again as launches age.
    for (int i = 0; opened.size() < kWebPageLaunchesPerWindow; ++i) {
        EXPECT_EQ(OpenWebPage("https://example.org/n" + std::to_string(i)), 1);
    }
    EXPECT_EQ(OpenWebPage("https://example.org/late"), 0);
    EXPECT_TRUE(
        reports.Reported("pages were opened within a minute; https://example.org/late is not opened"));
    clock.Advance(kWebPageLaunchWindowMs - kWebPageRepeatWindowMs - 1);
    EXPECT_EQ(OpenWebPage("https://example.org/late"), 0); // the first launch is not a minute old yet
    clock.Advance(1);
    EXPECT_EQ(OpenWebPage("https://example.org/late"), 1);
    EXPECT_TRUE(shown.empty());

    // A failed try counts too, so a flood cannot raise a "not found" window per page.
    platform::SetSpawnerForTests([](const std::string&, const std::vector<std::string>&) {
        return std::optional<platform::ProcessId>();
    });
    clock.Advance(kWebPageLaunchWindowMs);
    for (int i = 0; i < 100; ++i) {
        OpenWebPage("https://example.org/f" + std::to_string(i));
    }
    EXPECT_EQ(shown.size(), kWebPageLaunchesPerWindow);

    platform::SetSpawnerForTests(nullptr);
    SetWebPageMessageSink(nullptr);
    ResetWebPageLimitsForTests();
    platform::SetClock(nullptr);
}

#include "platform/DisplayCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayCheckTest, AWindowNobodyCouldSeeIsRefusedUnlessTheDriverWasChosen) {
    struct Case {
        const char* chosen;
        const char* display;
        const char* wayland;
        const char* driverInUse; // what the window system would start
        bool refused;
        const char* names; // part of the message
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "offscreen", true, "DISPLAY is not set"},
        {"", "", "", "offscreen", true, "DISPLAY is not set"},
        {nullptr, ":0", nullptr, "x11", false, ""},
        {nullptr, nullptr, "wayland-0", "wayland", false, ""},
        // A display named whose server is not there: the fallback shows nothing either.
        {nullptr, ":77", nullptr, "offscreen", true, "DISPLAY=:77 could not be opened"},
        {nullptr, nullptr, "wayland-9", "", true, "WAYLAND_DISPLAY=wayland-9 could not be opened"},
        // Chosen on purpose (tests, a headless tool): whatever it is.
        {"dummy", nullptr, nullptr, "dummy", false, ""},
        {"x11", ":5", nullptr, "x11", false, ""},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const std::string problem = platform::DisplayProblem(c.chosen, c.display, c.wayland, [&] {
            asked = true;
            return std::string(c.driverInUse);
        });
        SCOPED_TRACE(std::string(c.display ? c.display : "(none)") + " / " +
                     (c.chosen ? c.chosen : "(none)"));
        EXPECT_EQ(!problem.empty(), c.refused) << problem;
        if (c.refused) {
            EXPECT_NE(problem.find(c.names), std::string::npos) << problem;
            EXPECT_NE(problem.find("Xvfb"), std::string::npos) << problem;
        }
        // The window system is started only to see which driver takes a named display.
        EXPECT_EQ(asked,
                  (!c.chosen || !*c.chosen) && ((c.display && *c.display) || (c.wayland && *c.wayland)));
    }
}

} // namespace

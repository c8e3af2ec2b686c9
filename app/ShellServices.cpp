#include "app/ShellServices.h"

#include "app/KVReport.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Spawn.h"

#include <cstdlib>
#include <deque>

namespace {

constexpr const char* kBrowserNotFound = "Web browser not found!";

std::function<void(const char*)>& MessageSink() {
    static std::function<void(const char*)> sink = [](const char*) {};
    return sink;
}

// The launches tried within the last minute, oldest first: never more than the per-minute cap, so the
// record stays this small however many pages a server sends.
struct WebPageLaunch {
    std::string url;
    uint64_t at = 0;
};
std::deque<WebPageLaunch>& RecentLaunches() {
    static std::deque<WebPageLaunch> launches;
    return launches;
}

// Whether a launch of url is allowed now; a refusal is logged when asked.
bool LaunchAllowed(const std::string& url, uint64_t now, bool log) {
    std::deque<WebPageLaunch>& launches = RecentLaunches();
    while (!launches.empty() && now - launches.front().at >= kWebPageLaunchWindowMs) {
        launches.pop_front();
    }
    for (const WebPageLaunch& launch : launches) {
        if (launch.url == url && now - launch.at < kWebPageRepeatWindowMs) {
            if (!log) {
                return false;
            }
            KVReport::warning("OpenWebPage: %s was opened %u ms ago; it is not opened again yet.\n",
                              url.c_str(), static_cast<unsigned>(now - launch.at));
            return false;
        }
    }
    if (launches.size() >= kWebPageLaunchesPerWindow) {
        if (!log) {
            return false;
        }
        KVReport::warning("OpenWebPage: %zu pages were opened within a minute; %s is not opened.\n",
                          launches.size(), url.c_str());
        return false;
    }
    return true;
}

} // namespace

bool IsGodClient() {
    return false;
}

void ShowMessageBox(const char* text, const char* caption, bool exitAfter) {
    platform::ShowMessageBox(caption ? caption : "", text ? text : "");
    if (exitAfter) {
        std::exit(1);
    }
}

int OpenWebPage(const std::string& url) {
    if (url.size() > kMaxWebAddress) {
        KVReport::warning("OpenWebPage: an address of %zu characters is refused.\n", url.size());
    } else {
        const uint64_t now = platform::GetClock().MonotonicMs();
        if (!LaunchAllowed(url, now, true)) {
            return 0;
        }
        // A try counts whether or not a browser starts, so a flood cannot raise a message
        // window for each page either.
        RecentLaunches().push_back(WebPageLaunch{url, now});
        if (platform::OpenWebPage(url)) {
            return 1;
        }
    }
    MessageSink()(kBrowserNotFound);
    return 0;
}

bool WebPageLaunchAllowed(const std::string& url) {
    return LaunchAllowed(url, platform::GetClock().MonotonicMs(), false);
}

void ResetWebPageLimitsForTests() {
    RecentLaunches().clear();
}

void SetWebPageMessageSink(std::function<void(const char* text)> sink) {
    MessageSink() = sink ? std::move(sink) : [](const char*) {};
}

#include "app/ShellServices.h"

#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "platform/Spawn.h"

#include <cstdlib>

namespace {

constexpr const char* kBrowserNotFound = "Web browser not found!";

std::function<void(const char*)>& MessageSink() {
    static std::function<void(const char*)> sink = [](const char*) {};
    return sink;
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
    } else if (platform::OpenWebPage(url)) {
        return 1;
    }
    MessageSink()(kBrowserNotFound);
    return 0;
}

void SetWebPageMessageSink(std::function<void(const char* text)> sink) {
    MessageSink() = sink ? std::move(sink) : [](const char*) {};
}

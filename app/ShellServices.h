#pragma once
// Small services of the shell: the god-client query, a message box that may end the process,
// and opening a web page in the user's browser.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Always false in this program: every caller takes the ordinary path.
bool IsGodClient();
// A message box with an OK button; with exitAfter set the process then ends with code 1.
void ShowMessageBox(const char* text, const char* caption, bool exitAfter);

// The longest web address opened (the old command line held 260 bytes; longer addresses from a
// server are refused as not found).
inline constexpr size_t kMaxWebAddress = 259;
// Browser launches are limited, so a server that sends page after page cannot start a browser
// process for each: one launch of an address within this window, and this many launches of any
// address within a minute. A player follows a link or a server opens a page a few times a minute
// at most; both limits lie far above that.
inline constexpr uint32_t kWebPageRepeatWindowMs = 10000;
inline constexpr uint32_t kWebPageLaunchWindowMs = 60000;
inline constexpr size_t kWebPageLaunchesPerWindow = 5;
// Opens an http or https page in the browser: 1 when the browser was started. A launch the limits
// refuse gives 0 with a log line. Otherwise the message "Web browser not found!" is shown and the
// result is 0. Callers leave full screen first.
int OpenWebPage(const std::string& url);
// Whether the limits would let a launch of url happen now (nothing is logged or counted), so a
// caller can leave a refused page without leaving full screen.
bool WebPageLaunchAllowed(const std::string& url);
// Tests: forgets the launches counted so far.
void ResetWebPageLimitsForTests();
// Shows a message window (the shell wires the gump manager's message window in).
void SetWebPageMessageSink(std::function<void(const char* text)> sink);

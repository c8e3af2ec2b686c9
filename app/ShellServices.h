#pragma once
// Small services of the shell: the god-client query, a message box that may end the process,
// and opening a web page in the user's browser.
#include <functional>
#include <string>

// Always false in this program: every caller takes the ordinary path.
bool IsGodClient();
// A message box with an OK button; with exitAfter set the process then ends with code 1.
void ShowMessageBox(const char* text, const char* caption, bool exitAfter);

// The longest web address opened (the old command line held 260 bytes; longer addresses from a
// server are refused as not found).
inline constexpr size_t kMaxWebAddress = 259;
// Opens an http or https page in the browser: 1 when the browser was started. Otherwise the
// message "Web browser not found!" is shown and the result is 0. Callers leave full screen first.
int OpenWebPage(const std::string& url);
// Shows a message window (the shell wires the gump manager's message window in).
void SetWebPageMessageSink(std::function<void(const char* text)> sink);

#pragma once
// A modal message box. Without a display it becomes a line on stderr. Tests install a sink to
// see what would have been shown.
#include <functional>
#include <string>

namespace platform {

using MessageBoxSink = std::function<void(const std::string& caption, const std::string& text)>;

void ShowMessageBox(const std::string& caption, const std::string& text);
// Replaces the real box (nullptr restores it).
void SetMessageBoxSink(MessageBoxSink sink);

} // namespace platform

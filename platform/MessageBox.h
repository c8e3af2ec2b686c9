#pragma once
// A modal message box. Without a display it becomes a line on stderr. Tests install a sink to
// see what would have been shown.
#include <functional>
#include <string>

namespace platform {

using MessageBoxSink = std::function<void(const std::string& caption, const std::string& text)>;

enum class MessageBoxIcon { Error, Warning, Information };

// Shows the box and waits until it is dismissed (main thread). The text also goes to stderr;
// writing it to the report is up to the caller.
void ShowMessageBox(const std::string& caption, const std::string& text,
                    MessageBoxIcon icon = MessageBoxIcon::Error);
// Replaces the real box (nullptr restores it).
void SetMessageBoxSink(MessageBoxSink sink);

} // namespace platform

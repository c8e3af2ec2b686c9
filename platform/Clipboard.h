#pragma once
// The system clipboard's text, as UTF-16. Main thread only.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The clipboard's text; nullopt when it holds none or cannot be read.
std::optional<std::u16string> GetClipboardText();
bool SetClipboardText(std::u16string_view text);

} // namespace platform

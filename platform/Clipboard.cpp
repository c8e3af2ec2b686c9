/*
 * Carries text between the program's UTF-16 strings and SDL's UTF-8 clipboard, giving nullopt or
 * false while SDL's events are not ready.
 */
#include "platform/Clipboard.h"

#include "platform/Internal.h"
#include "platform/Utf16.h"

namespace platform {

std::optional<std::u16string> GetClipboardText() {
    if (!SdlEventsReady() || !SDL_HasClipboardText()) {
        return std::nullopt;
    }
    char* text = SDL_GetClipboardText();
    if (!text) {
        return std::nullopt;
    }
    std::u16string out = Utf8ToUtf16(text);
    // SDL allocated this buffer, so it is freed once converted.
    SDL_free(text);
    return out;
}

bool SetClipboardText(std::u16string_view text) {
    if (!SdlEventsReady()) {
        return false;
    }
    return SDL_SetClipboardText(Utf16ToUtf8(text).c_str()) == 0;
}

} // namespace platform

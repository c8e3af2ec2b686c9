#pragma once
// The chat font, its space width and anti-aliasing, selected for the life of the scope: the text
// boxes measure a new line in the current font, so the chat windows add their lines inside one.
#include "app/Settings.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

class ChatFontSelection {
public:
    ChatFontSelection()
        : font(GetUnicodeFont()), space(UnicodeGetSpaceWidth()), antiAlias(UnicodeGetAntiAlias()) {
        SetUnicodeFont(settings.ChatFontNumber);
        if (settings.ChatSpaceWidth != space) {
            UnicodeSetSpaceWidth(settings.ChatSpaceWidth);
        }
        UnicodeSetAntiAlias(settings.ChatAntiAlias);
    }
    ~ChatFontSelection() {
        SetUnicodeFont(font);
        if (UnicodeGetSpaceWidth() != space) {
            UnicodeSetSpaceWidth(space);
        }
        UnicodeSetAntiAlias(antiAlias);
    }
    ChatFontSelection(const ChatFontSelection&) = delete;
    ChatFontSelection& operator=(const ChatFontSelection&) = delete;

private:
    int font;
    int space;
    bool antiAlias;
};

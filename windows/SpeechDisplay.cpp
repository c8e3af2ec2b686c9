/*
 * Turns a line of speech from the server into a bark over its speaker or into a system line. The
 * 8-bit and the unicode entry point take the same path: filter the text in place, drop the types
 * they do not show, resolve the serial to an object, then create the bark. The speaker's name does
 * not travel with the text; it is left in the bark prefix state shared with the text manager, so
 * the prefix has to be set just before the bark that uses it. Unicode speech may instead be handed
 * to the translation server.
 */
#include "windows/SpeechDisplay.h"

#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "app/WideStr.h"
#include "app/WordLists.h"
#include "net/TranslationLink.h"
#include "render/GraphicManager.h"
#include "windows/CBarkGump.h"
#include "windows/TextManager.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"

#include <cstdio>
#include <string>

namespace {

// The known, not ignored object of a serial; ignored tells the two kinds of null apart.
CDynamicObj* SpeakingObject(uint32_t serial, bool& ignored) {
    ignored = false;
    // The system serial stands for no object, so it is not looked up. The caller gets null with
    // ignored false and shows a system line.
    if (serial == kSystemSerial) {
        return nullptr;
    }
    CDynamicObj* object = CObjectManager::FindObject(serial);
    if (object && IsIgnored(serial)) {
        ignored = true;
        return nullptr;
    }
    return object;
}

// The window of the container that directly holds the object, or null when the object is not
// dynamic, lies in nothing, or its holder is not a container. Labels are attached to this window.
CGump* ContainerWindowOf(const CObj* object) {
    const CObj* holder =
        object && object->IsDynamic() ? static_cast<const CDynamicObj*>(object)->pContainer : nullptr;
    return holder && holder->IsContainer() ? static_cast<const CContainerObj*>(holder)->pContainerGump
                                           : nullptr;
}

} // namespace

void ShowSpeech(uint32_t serial, int type, int hue, int font, const char* name, char* text) {
    if (!name || !text || GraphicManager::DeathFadeRunning()) {
        return;
    }
    if (settings.ObscenityFilter) {
        FilterObscenity(text);
    }
    // Settled before the object lookup, so the speaker need not be known. The name is written into
    // the line itself because SystemMessage clears the bark prefix.
    if (type == kSpeechTypeSystem) {
        std::string line =
            serial == kSystemSerial ? std::string("[System]: ") + text : std::string(name) + ": " + text;
        TextManager::SystemMessage(hue, font, line.c_str());
        return;
    }
    // Type 10 itself passes and becomes a pinned bark below; 5 and anything above 10 is not shown.
    if (type == 5 || type > kSpeechTypePinned) {
        return;
    }
    bool ignored = false;
    CDynamicObj* object = SpeakingObject(serial, ignored);
    if (ignored) {
        return;
    }
    if (!object) {
        TextManager::SystemMessage(hue, font, text);
        return;
    }
    if (type == kSpeechTypeLabel) {
        SetBarkPrefix(kBarkModeLabel, name);
        object->AddBark(text, hue, font, ContainerWindowOf(object), false);
    } else if (type == kSpeechTypeReplacing) {
        SetBarkPrefix(kBarkModeSpeech, name);
        object->AddBarkReplacing(text, hue, font, nullptr);
    } else {
        SetBarkPrefix(kBarkModeSpeech, name);
        object->AddBark(text, hue, font, nullptr, type == kSpeechTypePinned);
    }
    // A bark hook that is not installed leaves the prefix unused: never keep it for the next line.
    SetBarkPrefix(kBarkModePlain, nullptr);
}

// Clears the prefix first, so that a name left from an earlier line cannot end up on this
// ownerless one.
void ShowUnicodeSystemBark(int hue, int font, const char16_t* text, const char* language) {
    SetBarkPrefix(kBarkModePlain, nullptr);
    CUnicodeBarkGump::Create(nullptr, text, hue, font, language, nullptr);
}

CBarkGump* AddUnicodeBark(CObj* object, const char16_t* text, int hue, int font, const char* language,
                          CGump* attached) {
    // Trimming comes before the creation, so the new bark is not itself a candidate for removal.
    object->RemoveOldBarks();
    return CUnicodeBarkGump::Create(object, text, hue, font, language, attached);
}

CBarkGump* AddUnicodeBarkReplacing(CObj* object, const char16_t* text, int hue, int font,
                                   const char* language, CGump* attached) {
    object->RemoveBarks();
    return CUnicodeBarkGump::Create(object, text, hue, font, language, attached);
}

void ShowUnicodeSpeech(uint32_t serial, int, int type, int hue, int font, const char* language,
                       const char* name, char16_t* text) {
    if (!name || !text || GraphicManager::DeathFadeRunning()) {
        return;
    }
    if (settings.ObscenityFilter) {
        FilterSpeechObscenity(text);
    }
    // Narrower than the 8-bit form: types 1 and 10 are dropped here too, so unicode speech has
    // neither a system type nor a pinned one.
    if (type == 1 || type == 5 || type >= 10) {
        return;
    }
    bool ignored = false;
    CDynamicObj* object = SpeakingObject(serial, ignored);
    if (ignored) {
        return;
    }
    if (!object) {
        ShowUnicodeSystemBark(hue, font, text, language);
        return;
    }
    if (type == kSpeechTypeLabel) {
        SetBarkPrefix(kBarkModeLabel, name);
        AddUnicodeBark(object, text, hue, font, language, ContainerWindowOf(object));
        return;
    }
    SetBarkPrefix(kBarkModeSpeech, name);
    if (type == kSpeechTypeReplacing) {
        AddUnicodeBarkReplacing(object, text, hue, font, language, nullptr);
        return;
    }
    // The order of the tests matters: a request is made only when the setting is on and the
    // language is present and accepted as target. A result of -1 falls through and the
    // untranslated text is shown at once.
    if (settings.TranslationServerAutomatic && language &&
        LanguageTranslationServer::setTargetLanguageCode(language) &&
        LanguageTranslationServer::requestTranslation(nullptr, text, TranslationArrived, nullptr,
                                                      static_cast<int32_t>(serial)) != -1) {
        // The translated text arrives later; the prefix is not used by anything else meanwhile.
        SetBarkPrefix(kBarkModePlain, nullptr);
        return;
    }
    AddUnicodeBark(object, text, hue, font, language, nullptr);
}

#pragma once
// Showing speech from the server by its speech type: over the speaking object as a bark, as a
// label, replacing the object's barks, pinned, or as a system line when the object is unknown.
// Speech from an ignored serial is dropped without a trace.
#include <cstdint>

class CBarkGump;
class CObj;

inline constexpr uint32_t kSystemSerial = 0xFFFFFFFF;
inline constexpr int kSpeechTypeSystem = 1;
inline constexpr int kSpeechTypeLabel = 6;
inline constexpr int kSpeechTypeReplacing = 7;
inline constexpr int kSpeechTypePinned = 10;

// 8-bit speech (packet 0x1C and other parts of the client). The text may be changed in place
// by the obscenity filter.
void ShowSpeech(uint32_t serial, int type, int hue, int font, const char* name, char* text);
// Unicode speech (packets 0xAE and 0xC1); the language is three letters (or null).
void ShowUnicodeSpeech(uint32_t serial, int graphic, int type, int hue, int font, const char* language,
                       const char* name, char16_t* text);
// A unicode line with no owner at the bottom of the game view.
void ShowUnicodeSystemBark(int hue, int font, const char16_t* text, const char* language);
// The object's unicode bark after trimming its older barks (at most two unpinned stay), or, for
// the replacing form, after removing every unpinned bark.
CBarkGump* AddUnicodeBark(CObj* object, const char16_t* text, int hue, int font, const char* language,
                          class CGump* attached);
CBarkGump* AddUnicodeBarkReplacing(CObj* object, const char16_t* text, int hue, int font,
                                   const char* language, class CGump* attached);

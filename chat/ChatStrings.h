#pragma once
// The chat's texts: the language section "chat" by number, and the formatting of a text with
// its two parameters.
#include <string>

// Text n of the section "chat", or null when the section or the text is missing.
const char16_t* GetChatString(int n);

// Copies text n into out, putting param1 in place of "%1" and param2 in place of any other "%"
// and the character after it. start and end receive the first and last index of param1 in the
// output (both stay -1 without a "%1"). A missing text gives an empty output. The output is cut
// to maxUnits units.
void FormatChatString(int n, std::u16string& out, const std::u16string& param1, const std::u16string& param2,
                      int* start, int* end, size_t maxUnits = 2048);

// The same for a text already at hand.
void FormatChatText(const char16_t* text, std::u16string& out, const std::u16string& param1,
                    const std::u16string& param2, int* start, int* end, size_t maxUnits = 2048);

#pragma once
// The obscenity filter for UTF-16 speech.

// Masks listed words in a zero-terminated UTF-16 text, in place: the 8-bit filter runs over a
// copy in which every character of 128 and above is a blank, the characters below 128 it changed
// are copied back, then the UTF-16 filter runs over the text. A null text is left alone.
void FilterSpeechObscenity(char16_t* text);

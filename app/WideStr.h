#pragma once
// Small C-string functions over zero-terminated UTF-16 text (char16_t code units), used all over
// the program. 8-bit text is zero-terminated too and is widened byte by byte (0-255, no code-page
// conversion). Every function accepts a null text and treats it as empty; functions that write
// do nothing when their destination is null.
#include <cstddef>
#include <cstdint>

// Characters before the terminator.
int WideStrLen(const char16_t* text);
// Code-unit order, compared unsigned: -1, 0 or 1.
int WideStrCmp(const char16_t* a, const char16_t* b);
// As WideStrCmp after folding A-Z to a-z.
int WideStrICmp(const char16_t* a, const char16_t* b);
// At most n characters, folded as WideStrICmp.
int WideStrNICmp(const char16_t* a, const char16_t* b, int n);
// Copies with the terminator; returns the destination.
char16_t* WideStrCpy(char16_t* destination, const char16_t* source);
// Copies at most n characters and then a terminator (n + 1 units written at most); nothing when
// either pointer is null. Returns the destination.
char16_t* WideStrNCpy(char16_t* destination, const char16_t* source, int n);
// A heap copy (new[]) that the caller frees with delete[]; null for a null text.
char16_t* WideStrDup(const char16_t* text);
// Appends the source; returns the destination.
char16_t* WideStrCat(char16_t* destination, const char16_t* source);
// Appends 8-bit text, each byte widened; returns the destination.
char16_t* WideStrCatAscii(char16_t* destination, const char* source);
// Each byte widened (0-255), with the terminator; returns the destination.
char16_t* AsciiToWide(char16_t* destination, const char* source);
char16_t* WidenAscii(char16_t* destination, const char* source);
// The low byte of each character, with the terminator; returns the destination.
char* WideToAscii(char* destination, const char16_t* source);
// As WideToAscii, leaving out characters of 128 and above.
char* WideToAsciiDropHigh(char* destination, const char16_t* source);

// The blank (32).
bool IsWideSpace(char16_t c);
// "0" to "9".
bool IsWideDigit(char16_t c);

// "+" is ignored, each "-" flips the sign, decimal digits accumulate, any other character ends
// the number. Overflow wraps around 32 bits.
int32_t WideAtoi(const char16_t* text);
// As WideAtoi with the digits 0-9, a-f and A-F.
int32_t WideAtoiHex(const char16_t* text);

// Writes "-" for a negative value and then the digits, most significant first, from 0-9 and the
// lower-case letters, with a terminator. A radix outside 10-36 is taken as 10, so the number
// never needs more than 10 digits: the destination must hold WIDE_ITOA_SIZE characters.
// Returns the destination.
constexpr int WIDE_ITOA_SIZE = 12;
char16_t* WideItoa(int32_t value, char16_t* destination, int radix);

// Lower case for A-Z, Latin-1 and Latin Extended-A, with the DOS-style upper half 0x80-0x9A first
// mapped to its Latin-1 letters.
char16_t WideToLower(char16_t c);

// Runs the obscenity filter over speech text, in place: first the 8-bit filter over a copy in
// which every character of 128 and above is a blank (changed characters below 128 are copied
// back), then the UTF-16 filter over the text itself.
void FilterSpeechObscenity(char16_t* text);

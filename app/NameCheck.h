#pragma once
// The check of a typed character name.

// True for space, apostrophe, dash and period.
bool IsNameSeparator(char c);
// True for any character that is not a letter A to Z or a to z or a separator.
bool IsBadNameChar(char c);
// True when the name must be rejected: it does not start with a letter, holds a character that
// is neither a letter nor a separator, has two separators in a row, begins with a title, or holds
// a reserved or offensive word as a whole word.
bool IsInvalidName(const char* name);

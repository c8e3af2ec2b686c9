#pragma once
// The 64 spells of the spellbook in 8 circles of 8 (index = spell number - 1, circle = index / 8
// + 1): their names and incantations, their reagents, the circles' names, and casting, which
// records the last spell cast.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSpellCount = 64;
inline constexpr int kSpellsPerCircle = 8;

// The last spell cast from a spellbook or a spell icon (its index), -1 for none.
extern int LastCastSpell;

// The display text: the name followed by the incantation in parentheses ("" outside 0..63).
std::string SpellText(int index);
// The page title: the display text up to its opening parenthesis, the blank included.
std::string SpellTitle(int index);
std::string SpellIncantation(int index);
// The reagents' names in order; a digit outside 1..8 is "Bad reagent".
std::vector<std::string> SpellReagents(int index);
// "First Circle" .. "Eighth Circle", "Bad Circle" otherwise.
std::string CircleName(int circle);

// Casting from a spellbook: text command 39 with "spell-number book-serial".
void CastSpellFromBook(int index, uint32_t bookSerial);
// Casting from a spell icon: text command 86 with the spell number.
void CastSpellFromIcon(int index);

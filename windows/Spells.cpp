/*
 * Answers questions about spells from one constant table and sends the two casting commands.
 * Callers use an index from 0, while the server commands carry the spell number, one higher.
 * Lookups with a bad index give an empty result, and casting with one does nothing. Each cast
 * sends its command first and then records the index in LastCastSpell.
 */
#include "windows/Spells.h"

#include "net/ActionBuilders.h"

#include <array>
#include <cstdio>

// Holds the index, not the spell number sent to the server. A cast refused for a bad index leaves
// it as it was.
int LastCastSpell = -1;

namespace {

constexpr uint8_t kCastFromBook = 39;
constexpr uint8_t kCastFromIcon = 86;

// One row of the table. The reagents are a string of digits, each the position of a name in
// kReagents counted from 1, so "12" means Bloodmoss and Nightshade.
struct Spell {
    const char* name;
    const char* incantation;
    const char* reagents;
};

// Names in index order, the words spoken when each is cast, and the reagent digits.
constexpr std::array<Spell, kSpellCount> kSpells = {{
    {"Clumsy", "Uus Jux", "12"},
    {"Create Food", "In Mani Ylem", "345"},
    {"Feeblemind", "Rel Wis", "42"},
    {"Heal", "In Mani", "346"},
    {"Magic Arrow", "In Por Ylem", "82"},
    {"Night Sight", "In Lor", "67"},
    {"Reactive Armor", "Flam Sanct", "376"},
    {"Weaken", "Des Mani", "32"},
    {"Agility", "Ex Uus", "15"},
    {"Cunning", "Uus Wis", "52"},
    {"Cure", "An Nox", "34"},
    {"Harm", "An Mani", "26"},
    {"Magic Trap", "In Jux", "376"},
    {"Magic Untrap", "An Jux", "17"},
    {"Protection", "Uus Sanct", "347"},
    {"Strength", "Uus Mani", "52"},
    {"Bless", "Rel Sanct", "35"},
    {"Fireball", "Vas Flam", "87"},
    {"Magic Lock", "An Por", "713"},
    {"Poison", "In Nox", "2"},
    {"Telekinesis", "Ort Por Ylem", "15"},
    {"Teleport", "Rel Por", "15"},
    {"Unlock", "Ex Por", "17"},
    {"Wall of Stone", "In Sanct Ylem", "13"},
    {"Arch Cure", "Vas An Nox", "345"},
    {"Arch Protection", "Vas Uus Sanct", "3457"},
    {"Curse", "Des Sanct", "327"},
    {"Fire Field", "In Flam Grav", "867"},
    {"Greater Heal", "In Vas Mani", "3456"},
    {"Lightning", "Por Ort Grav", "857"},
    {"Mana Drain", "Ort Rel", "856"},
    {"Recall", "Kal Ort Por", "815"},
    {"Blade Spirits", "In Jux Hur Ylem", "852"},
    {"Dispel Field", "An Grav", "3867"},
    {"Incognito", "Kal In Ex", "132"},
    {"Magic Reflection", "In Jux Sanct", "356"},
    {"Mind Blast", "Por Corp Wis", "8527"},
    {"Paralyze", "An Ex Por", "356"},
    {"Poison Field", "In Nox Grav", "826"},
    {"Summ. Creature", "Kal Xen", "156"},
    {"Dispel", "An Ort", "357"},
    {"Energy Bolt", "Corp Por", "82"},
    {"Explosion", "Vas Ort Flam", "857"},
    {"Invisibility", "An Lor Xen", "12"},
    {"Mark", "Kal Por Ylem", "815"},
    {"Mass Curse", "Vas Des Sanct", "3527"},
    {"Paralyze Field", "In Ex Grav", "846"},
    {"Reveal", "Wis Quas", "17"},
    {"Chain Lightning", "Vas Ort Grav", "8517"},
    {"Energy Field", "In Sanct Grav", "8567"},
    {"Flame Strike", "Kal Vas Flam", "67"},
    {"Gate Travel", "Vas Rel Por", "857"},
    {"Mana Vampire", "Ort Sanct", "8156"},
    {"Mass Dispel", "Vas An Ort", "8357"},
    {"Meteor Swarm", "Flam Kal Des Ylem", "1657"},
    {"Polymorph", "Vas Ylem Rel", "156"},
    {"Earthquake", "In Vas Por", "1457"},
    {"Energy Vortex", "Vas Corp Por", "8152"},
    {"Resurrection", "An Corp", "134"},
    {"Air Elemental", "Kal Vas Xen Hur", "156"},
    {"Summon Daemon", "Kal Vas Xen Corp", "1567"},
    {"Earth Elemental", "Kal Vas Xen Ylem", "156"},
    {"Fire Elemental", "Kal Vas Xen Flam", "1567"},
    {"Water Elemental", "Kal Vas Xen An Flam", "156"},
}};

// The order is fixed by the digits in the spell table: '1' is the first entry and '8' the last.
// Moving a name here would change the reagents of every spell that uses its digit.
constexpr std::array<const char*, 8> kReagents = {"Bloodmoss",     "Nightshade",    "Garlic",
                                                  "Ginseng",       "Mandrake root", "Spiders' silk",
                                                  "Sulfurous ash", "Black pearl"};
constexpr std::array<const char*, 8> kCircles = {"First Circle",   "Second Circle", "Third Circle",
                                                 "Fourth Circle",  "Fifth Circle",  "Sixth Circle",
                                                 "Seventh Circle", "Eighth Circle"};

// Guards each access to the spell table. It also turns away -1, so LastCastSpell can be passed on
// without a check while no spell has been cast.
bool Valid(int index) {
    return index >= 0 && index < kSpellCount;
}

} // namespace

std::string SpellText(int index) {
    if (!Valid(index)) {
        return std::string();
    }
    // Index 3 gives "Heal (In Mani)". SpellTitle cuts at the parenthesis, so the format here and
    // the cut there must change together.
    return std::string(kSpells[index].name) + " (" + kSpells[index].incantation + ")";
}

std::string SpellTitle(int index) {
    const std::string text = SpellText(index);
    const size_t open = text.find('(');
    // Index 3 gives "Heal " with its blank. The first parenthesis is the one SpellText adds,
    // because no name in the table contains one. A bad index has no parenthesis and stays empty.
    return open == std::string::npos ? text : text.substr(0, open);
}

std::string SpellIncantation(int index) {
    return Valid(index) ? kSpells[index].incantation : "";
}

std::vector<std::string> SpellReagents(int index) {
    std::vector<std::string> out;
    if (!Valid(index)) {
        return out;
    }
    // One name for each digit, in the order of the string: "346" gives Garlic, Ginseng and
    // Spiders' silk.
    for (const char* d = kSpells[index].reagents; *d; ++d) {
        const int k = *d - '1';
        out.push_back(k >= 0 && k < 8 ? kReagents[k] : "Bad reagent");
    }
    return out;
}

// Takes the circle counted from 1, unlike the spell functions, whose index starts at 0.
std::string CircleName(int circle) {
    return circle >= 1 && circle <= 8 ? kCircles[circle - 1] : "Bad Circle";
}

void CastSpellFromBook(int index, uint32_t bookSerial) {
    if (!Valid(index)) {
        return;
    }
    char text[32];
    // The serial is written as a signed number, so one with its top bit set appears negative:
    // 0x80000001 becomes -2147483647. The longest text, "64 -2147483648", has 14 characters and
    // fits the buffer.
    std::snprintf(text, sizeof text, "%d %d", index + 1, static_cast<int32_t>(bookSerial));
    SendTextCommandPacket(kCastFromBook, text);
    LastCastSpell = index;
}

void CastSpellFromIcon(int index) {
    if (!Valid(index)) {
        return;
    }
    char text[16];
    // The number is one above the index: index 3 is sent as "4".
    std::snprintf(text, sizeof text, "%d", index + 1);
    SendTextCommandPacket(kCastFromIcon, text);
    LastCastSpell = index;
}

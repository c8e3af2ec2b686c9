// The spells: names, titles and reagents by index, the circles' names, and the two casting
// packets byte for byte with the last spell cast recorded.
#include "windows/Spells.h"

#include "net/ClientSock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the expected packet by hand, independent of the sender. Byte 1 stays 0 and the closing
// zero comes from the fifth extra byte, so "64" gives 7 bytes with the text at 4 and 5.
Bytes TextCommand(uint8_t type, const std::string& text) {
    Bytes b(text.size() + 5, 0);
    b[0] = 0x12;
    // Only this byte carries the length, so the helper holds for texts of up to 250 characters.
    b[2] = static_cast<uint8_t>(b.size());
    b[3] = type;
    for (size_t i = 0; i < text.size(); ++i) {
        b[4 + i] = static_cast<uint8_t>(text[i]);
    }
    return b;
}

TEST(SpellsTest, NamesTitlesReagentsAndCircles) {
    EXPECT_EQ(SpellTitle(0), "Clumsy ");
    EXPECT_EQ(SpellText(0), "Clumsy (Uus Jux)");
    EXPECT_EQ(SpellTitle(39), "Summ. Creature ");
    EXPECT_EQ(SpellTitle(63), "Water Elemental ");
    // Spell indices run from 0 to 63; past either end the text is empty.
    EXPECT_EQ(SpellText(64), "");
    EXPECT_EQ(SpellText(-1), "");
    EXPECT_EQ(SpellReagents(0), (std::vector<std::string>{"Bloodmoss", "Nightshade"}));
    EXPECT_EQ(SpellReagents(19), (std::vector<std::string>{"Nightshade"}));
    EXPECT_EQ(SpellReagents(25),
              (std::vector<std::string>{"Garlic", "Ginseng", "Mandrake root", "Sulfurous ash"}));
    // Circles count from 1, unlike spells.
    EXPECT_EQ(CircleName(1), "First Circle");
    EXPECT_EQ(CircleName(8), "Eighth Circle");
    EXPECT_EQ(CircleName(9), "Bad Circle");
    EXPECT_EQ(CircleName(0), "Bad Circle");
}

TEST(SpellsTest, CastingSendsTheTextCommandAndRecordsTheSpell) {
    pClientSock = new CClientSock();
    LastCastSpell = -1;
    CastSpellFromBook(3, 0x40000010);
    // Index 3 goes out as "4", one-based, followed by the book's serial in decimal.
    EXPECT_EQ(Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen),
              TextCommand(39, "4 1073741840"));
    EXPECT_EQ(LastCastSpell, 3);
    // Emptying the buffer lets the next comparison see one packet alone.
    pClientSock->sendLen = 0;
    CastSpellFromIcon(63);
    EXPECT_EQ(Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen),
              TextCommand(86, "64"));
    EXPECT_EQ(LastCastSpell, 63);
    pClientSock->sendLen = 0;
    CastSpellFromIcon(64);
    EXPECT_EQ(pClientSock->sendLen, 0) << "no such spell";
    // A refused cast leaves the previous record standing.
    EXPECT_EQ(LastCastSpell, 63);
    delete pClientSock;
    pClientSock = nullptr;
    LastCastSpell = -1;
}

} // namespace

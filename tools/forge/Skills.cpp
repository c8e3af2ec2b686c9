// skills.idx and skills.mul: 49 skills, each a "usable" byte followed by the name.
#include "Forge.h"

#include <string>

namespace forge {

FORGE_WRITER(SkillsFile, 20) {
    // The names are this install's own, one for each of the 49 skills.
    static const char* const names[49] = {
        "Herbalism",     "Appraising",  "Armoury",       "Banner Bearing", "Beast Calming", "Bookbinding",
        "Bowyery",       "Tending",     "Carpentry",     "Mapmaking",      "Cooking",       "Lockpicking",
        "Distraction",   "Faith",       "Duelling",      "Healing",        "Angling",       "Lore",
        "Herding",       "Stealth",     "Incitement",    "Scribing",       "Insight",       "Inscription",
        "Tinkering",     "Magecraft",   "Warding",       "Dagger",         "Husbandry",     "Poisoning",
        "Archery",       "Spirit Lore", "Sneaking",      "Discovery",      "Taming",        "Taste Testing",
        "Pickpocketing", "Foraging",    "Tracking",      "Veterinary",     "Swordplay",     "Mace Fighting",
        "Fencing",       "Wrestling",   "Lumberjacking", "Mining",         "Meditation",    "Camping",
        "Trap Removal",
    };
    IndexedFile& skills = install.Indexed("skills.idx", "skills.mul");
    for (uint32_t i = 0; i < 49; ++i) {
        Bytes b;
        // Every third skill can be used actively.
        b.u8(i % 3 == 0 ? 1 : 0);
        std::string name = names[i];
        b.raw(name.data(), name.size());
        skills.Put(i, std::move(b.data));
    }
    // A fiftieth entry stays empty: the client reads 49.
    skills.entryCount = 50;
}

} // namespace forge

/*
 * Takes in the skills packet and keeps the global skill tables and the open skills window in step
 * with it. HandleSkillsPacket bounds the packet's size, reads the list type and passes the whole
 * packet to one of three readers, each with a fresh PacketReader that starts at the list type and
 * so skips one byte first. The readers write SkillNames, SkillSortOrder, SkillValues and the
 * tables beside them, then refresh pSkillGump if it is set. A list can also open the window when
 * one was requested.
 */
#include "handlers/SkillPackets.h"

#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "net/PacketReader.h"
#include "windows/CSkillGump.h"
#include "windows/MinimizedWindows.h"
#include "windows/TextManager.h"
#include "world/SkillTable.h"
#include "world/SkillValues.h"

#include <cstring>

namespace {

constexpr const char* kMethod = "HandleSkillsPacket";

// The list types.
constexpr uint8_t kFullList = 0;
constexpr uint8_t kSkillNames = 254;
constexpr uint8_t kOneSkill = 255;

// Lengths: the header (type, length, list type); one skill's change; the names' count.
constexpr size_t kHeaderLength = 4;
// Four header bytes, then skill, value and base of two bytes each and one lock byte: 4 + 2 + 2 + 2
// + 1 = 11.
constexpr size_t kOneSkillLength = 11;
constexpr size_t kNamesHeaderLength = 6;
constexpr size_t kRowLength = 7;
constexpr int kMaxRows = 50;
// The longest packet of any list type: 50 names of 255 bytes after the names' header.
constexpr size_t kMaxPacketLength = kNamesHeaderLength + 50 * (2 + 255);

// Where the skills window opens.
constexpr int kWindowX = 100;
constexpr int kWindowY = 100;

struct Row {
    uint16_t number = 0;
    uint16_t value = 0;
    uint16_t base = 0;
    uint8_t lock = 0;
};

// The skill numbers sorted by name again after the names changed.
void SortSkillNames() {
    // Every slot first gets its own number, so entries past SkillCount still hold valid numbers;
    // the insertion sort then orders only the first count of them. strcmp ranks by byte value, so
    // capitals come before small letters, and equal names stay in number order.
    for (int i = 0; i < kSkillsRead; ++i) {
        SkillSortOrder[i] = static_cast<uint8_t>(i);
    }
    const int count = SkillCount < kSkillsRead ? SkillCount : kSkillsRead;
    for (int i = 1; i < count; ++i) {
        for (int j = i;
             j > 0 && std::strcmp(SkillNames[SkillSortOrder[j - 1]], SkillNames[SkillSortOrder[j]]) > 0;
             --j) {
            const uint8_t t = SkillSortOrder[j];
            SkillSortOrder[j] = SkillSortOrder[j - 1];
            SkillSortOrder[j - 1] = t;
        }
    }
}

void ReadNames(PacketSpan packet) {
    if (!LongEnough(packet, kNamesHeaderLength, kMethod)) {
        return;
    }
    PacketReader r(packet);
    r.Skip(1);
    const size_t count = r.Short();
    int stored = 0;
    for (size_t i = 0; i < count && stored < kSkillsRead; ++i) {
        const uint8_t flag = r.Byte();
        const uint8_t length = r.Byte();
        // The start of the name is noted before the skip, but its bytes are read only after Ok()
        // has shown that the whole name lies inside the packet.
        const uint8_t* name = r.Current();
        r.Skip(length);
        if (!r.Ok()) {
            KVReport::warning("%s: the skill names end inside name %zu of %zu; the rest is dropped.\n",
                              kMethod, i, count);
            break;
        }
        // The name is copied up to its terminator (or its end), at most 79 characters.
        size_t n = 0;
        while (n < length && n < kSkillNameSize - 1 && name[n] != 0) {
            ++n;
        }
        SkillUsable[stored] = flag;
        std::memcpy(SkillNames[stored], name, n);
        SkillNames[stored][n] = 0;
        ++stored;
    }
    if (count > static_cast<size_t>(kSkillsRead)) {
        KVReport::warning("%s: %zu skill names, of which %d are kept.\n", kMethod, count, kSkillsRead);
    }
    // Names read before a break are kept and counted. The count must be set before the sort, since
    // SortSkillNames reads it.
    SkillCount = stored;
    SortSkillNames();
    if (pSkillGump) {
        pSkillGump->RefreshList();
    }
}

void ReadOneSkill(PacketSpan packet) {
    if (!LongEnough(packet, kOneSkillLength, kMethod)) {
        return;
    }
    PacketReader r(packet);
    r.Skip(1);
    const uint16_t skill = r.Short();
    const uint16_t value = r.Short();
    const uint16_t base = r.Short();
    const uint8_t lock = r.Byte();
    if (!r.Ok()) {
        return;
    }
    if (skill >= kSkillSlots) {
        KVReport::warning("%s: skill %u is not in the skill table; dropped.\n", kMethod, skill);
        return;
    }
    // The report needs the old value, so it runs before the table is overwritten. The skill number
    // here counts from 0 and indexes the tables directly, unlike the rows in ReadList.
    TextManager::ReportSkillChange(skill, value, SkillValues[skill]);
    SkillValues[skill] = value;
    SkillBaseValues[skill] = base;
    skillLock[skill] = lock;
    if (pSkillGump) {
        pSkillGump->RefreshList();
    }
}

void OpenRequestedWindow() {
    if (!IsSkillGumpRequested()) {
        return;
    }
    if (pSkillGump) {
        pSkillGump->BringToFront(false);
        if (pSkillGump->minimized) {
            RestoreWindow(pSkillGump);
        }
    } else {
        CGumpManager::AddGump(new CSkillGump(kWindowX, kWindowY), nullptr);
    }
    // Clearing the request makes it good for one list; later lists refresh the window without
    // raising it again.
    SetSkillGumpRequested(false);
}

void ReadList(PacketSpan packet, uint8_t type) {
    PacketReader r(packet);
    r.Skip(1);
    Row rows[kMaxRows];
    int count = 0;
    while (count < kMaxRows && r.Remaining() >= 2) {
        Row row;
        row.number = r.Short();
        if (row.number == 0) {
            break;
        }
        // The number's two bytes are already read, so 7 - 2 = 5 more must remain for value, base
        // and lock.
        if (!r.Has(kRowLength - 2)) {
            KVReport::warning("%s: the skill list ends inside row %d; the row is dropped.\n", kMethod,
                              count + 1);
            break;
        }
        row.value = r.Short();
        row.base = r.Short();
        row.lock = r.Byte();
        rows[count++] = row;
    }
    OpenRequestedWindow();
    if (type == kFullList) {
        ClearSkillValues();
        for (int i = 0; i < count; ++i) {
            const Row& row = rows[i];
            if (row.number < 1 || row.number > kSkillSlots) {
                continue; // not in the tables
            }
            // Rows count from 1, because a 0 ends the list: row number 1 fills slot 0, and number
            // kSkillSlots fills the last slot.
            const int skill = row.number - 1;
            SkillValues[skill] = row.value;
            SkillBaseValues[skill] = row.base;
            skillLock[skill] = row.lock;
        }
    }
    // A list to show apart (type 1, another's skills) and unknown types are read and not stored: the
    // skills window shows the player's own tables only.
    if (pSkillGump) {
        pSkillGump->RefreshList();
    }
}

} // namespace

void HandleSkillsPacket(PacketSpan packet) {
    if (!LongEnough(packet, kHeaderLength, kMethod)) {
        return;
    }
    if (packet.size() > kMaxPacketLength) {
        KVReport::warning("%s: packet of %zu bytes is too long; dropped.\n", kMethod, packet.size());
        return;
    }
    PacketReader r(packet);
    const uint8_t type = r.Byte();
    switch (type) {
    case kSkillNames:
        ReadNames(packet);
        break;
    case kOneSkill:
        ReadOneSkill(packet);
        break;
    default:
        ReadList(packet, type);
        break;
    }
}

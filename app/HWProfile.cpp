/*
 * Fills a hardware profile for this computer, compares two profiles, and keeps one in the registry
 * as a text value per field. Collecting takes the clock speed from the registry and works out the
 * time zone from the platform clock; the remaining fields get fixed or empty values. Loading
 * checks each number against its field's range before narrowing it, and relies on the same value
 * names that saving writes.
 */
#include "app/HWProfile.h"

#include "platform/Clock.h"
#include "platform/Registry.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kProfileKey = "SOFTWARE\\Quellbrook\\Korvane\\1.0\\HWProfile\\";
constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\";
constexpr const char* kClockValues[] = {"~MHz", "~Mhz", "~mhz"};

std::string ValueName(const char* field) {
    return std::string(kProfileKey) + field;
}

// The whole text must be one decimal number within [low, high]; trailing characters, an empty text
// or an overflow fail. out is written only on success.
bool ReadNumber(const char* field, int64_t low, int64_t high, int64_t& out) {
    auto text = platform::Registry::Get(ValueName(field));
    if (!text) {
        return false;
    }
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc() || end != text->data() + text->size() || v < low || v > high) {
        return false;
    }
    out = v;
    return true;
}

bool ReadText(const char* field, char (&out)[HWProfile::TEXT_LENGTH]) {
    auto text = platform::Registry::Get(ValueName(field));
    if (!text) {
        return false;
    }
    // Copying at most one byte less than the field, after clearing it, keeps a terminator in
    // place; longer texts are cut.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, text->data(), std::min(text->size(), sizeof out - 1));
    return true;
}

// The length is bounded by the field, so a text that fills it without a terminator is still read
// within its bounds.
std::string TextOf(const char (&field)[HWProfile::TEXT_LENGTH]) {
    return std::string(field, strnlen(field, HWProfile::TEXT_LENGTH));
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end, so January and February
    // belong to the year before. 1970-01-01 becomes year 1969: era 4, year 369 of the era, day 306
    // of the year, in all 584388 + 135080 = 719468 days, and the final subtraction gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

// Whole hours, positive where local time is behind UTC. CollectHWProfile sets it; loading a
// profile leaves it alone.
int timeZoneBiasHours = 0;

bool HWProfilesDiffer(const HWProfile& a, const HWProfile& b) {
    constexpr int kClockUnit = 256;
    const int clockA = a.processorClock / kClockUnit;
    const int clockB = b.processorClock / kClockUnit;
    // A clock may differ by a quarter of the slower one, counted in units of 256. 3000 and 2400
    // become 11 and 9 with a tolerance of 2, so they agree; 3000 and 2000 become 11 and 7 with a
    // tolerance of 1, so they differ.
    const int tolerance = std::min(clockA, clockB) / 4;
    // The texts are compared as texts: what follows the terminator is not part of them.
    auto textDiffers = [](const char* x, const char* y) {
        return std::strncmp(x, y, HWProfile::TEXT_LENGTH) != 0;
    };
    return a.processorType != b.processorType || std::abs(clockA - clockB) > tolerance ||
           a.totalRAMInMB != b.totalRAMInMB || a.largestPartitionInMB != b.largestPartitionInMB ||
           a.timeZoneBias != b.timeZoneBias || textDiffers(a.szVideoCardDescrip1, b.szVideoCardDescrip1) ||
           textDiffers(a.szVideoCardDescrip2, b.szVideoCardDescrip2) ||
           textDiffers(a.szModemManufacturer, b.szModemManufacturer) ||
           textDiffers(a.szModemDescrip, b.szModemDescrip);
}

// The bias is UTC minus local time in minutes: 12:00 UTC at 07:00 local gives 300. If the second
// reading falls one second later, the difference is 17999 seconds, which plain division would make
// 299; adding half a minute, with the sign of the difference, restores 300. On failure bias is
// left unchanged.
bool ReadTimeZoneBias(int32_t& bias) {
    platform::Clock& clock = platform::GetClock();
    const int64_t utc = clock.UnixTime();
    const platform::LocalTime t = clock.Now();
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) {
        return false;
    }
    const int64_t local =
        DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    // Round to whole minutes: the two readings may straddle a second.
    const int64_t minutes = (utc - local + (utc >= local ? 30 : -30)) / 60;
    if (minutes < -24 * 60 || minutes > 24 * 60) {
        return false;
    }
    bias = static_cast<int32_t>(minutes);
    return true;
}

// Takes the first spelling whose value is wholly a decimal number; one that is absent or does not
// parse passes the turn to the next. 0 means that none was usable.
uint32_t GetCPUSpeed() {
    for (const char* name : kClockValues) {
        auto text = platform::Registry::Get(std::string(kProcessorKey) + name);
        if (!text) {
            continue;
        }
        uint32_t v = 0;
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
        if (ec == std::errc() && end == text->data() + text->size()) {
            return v;
        }
    }
    return 0;
}

int CollectHWProfile(HWProfile& profile) {
    // 1. A generic processor class and one processor: the class and count of this computer
    // are not reported.
    profile.processorType = kHWProcessorOther;
    profile.nProcessors = 1;
    // 2. The clock, 0 when above the largest the field is meant for.
    uint32_t mhz = GetCPUSpeed();
    // The limit is tested before the cast, which keeps only the low 16 bits: 70000 would turn into
    // 4464.
    profile.processorClock = static_cast<uint16_t>(mhz > kHWMaxProcessorClock ? 0 : mhz);
    // 3. The time zone (the server list orders servers by it).
    int32_t bias = 0;
    // A failure here leaves the profile partly filled, with the processor fields already set, and
    // timeZoneBiasHours as it was.
    if (!ReadTimeZoneBias(bias)) {
        return 0;
    }
    profile.timeZoneBias = bias;
    // Division drops the part hour toward zero: 330 gives 5 and -570 gives -9.
    timeZoneBiasHours = bias / 60;
    // 4-6. No adapter, modem or disk names and no sizes.
    std::memset(profile.szModemManufacturer, 0, HWProfile::TEXT_LENGTH);
    std::memset(profile.szModemDescrip, 0, HWProfile::TEXT_LENGTH);
    std::memset(profile.szVideoCardDescrip1, 0, HWProfile::TEXT_LENGTH);
    std::memset(profile.szVideoCardDescrip2, 0, HWProfile::TEXT_LENGTH);
    profile.totalRAMInMB = 0;
    profile.largestPartitionInMB = 0;
    return 1;
}

// Fields are stored as they are read, and the first missing or invalid value ends the load, so
// after false p may mix new and earlier contents.
bool LoadHWProfile(HWProfile& p) {
    int64_t v = 0;
    if (!ReadNumber("processorType", 0, 0xFF, v)) {
        return false;
    }
    p.processorType = static_cast<uint8_t>(v);
    if (!ReadNumber("processorClock", 0, 0xFFFF, v)) {
        return false;
    }
    p.processorClock = static_cast<uint16_t>(v);
    if (!ReadNumber("nProcessors", 0, 0xFF, v)) {
        return false;
    }
    p.nProcessors = static_cast<uint8_t>(v);
    if (!ReadText("szVideoCardDescrip1", p.szVideoCardDescrip1) ||
        !ReadText("szVideoCardDescrip2", p.szVideoCardDescrip2) ||
        !ReadText("szModemManufacturer", p.szModemManufacturer) ||
        !ReadText("szModemDescrip", p.szModemDescrip)) {
        return false;
    }
    if (!ReadNumber("totalRAMInMB", 0, 0xFFFF, v)) {
        return false;
    }
    p.totalRAMInMB = static_cast<uint16_t>(v);
    if (!ReadNumber("largestPartitionInMB", 0, 0xFFFF, v)) {
        return false;
    }
    p.largestPartitionInMB = static_cast<uint16_t>(v);
    if (!ReadNumber("timeZoneBias", INT32_MIN, INT32_MAX, v)) {
        return false;
    }
    p.timeZoneBias = static_cast<int32_t>(v);
    return true;
}

// Writing stops at the first value that fails, and those already written stay in the registry.
bool SaveHWProfile(const HWProfile& p) {
    using platform::Registry;
    return Registry::Set(ValueName("processorType"), std::to_string(p.processorType)) &&
           Registry::Set(ValueName("processorClock"), std::to_string(p.processorClock)) &&
           Registry::Set(ValueName("nProcessors"), std::to_string(p.nProcessors)) &&
           Registry::Set(ValueName("szVideoCardDescrip1"), TextOf(p.szVideoCardDescrip1)) &&
           Registry::Set(ValueName("szVideoCardDescrip2"), TextOf(p.szVideoCardDescrip2)) &&
           Registry::Set(ValueName("szModemManufacturer"), TextOf(p.szModemManufacturer)) &&
           Registry::Set(ValueName("szModemDescrip"), TextOf(p.szModemDescrip)) &&
           Registry::Set(ValueName("totalRAMInMB"), std::to_string(p.totalRAMInMB)) &&
           Registry::Set(ValueName("largestPartitionInMB"), std::to_string(p.largestPartitionInMB)) &&
           Registry::Set(ValueName("timeZoneBias"), std::to_string(p.timeZoneBias));
}

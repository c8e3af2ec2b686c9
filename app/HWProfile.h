#pragma once
// The hardware profile the client reports to the login server (packet 0xA4) once per change,
// and the processor clock. The record keeps its old layout, but this program fills it with
// neutral values: a generic processor class, no adapter or modem names and no memory or disk
// sizes, so the report identifies nothing about the computer. The last profile sent is kept
// in the installation record (registry.cfg) under "HWProfile\<field>".
#include <cstddef>
#include <cstdint>

struct HWProfile {
    static constexpr size_t TEXT_LENGTH = 32;

    uint8_t firstByte = 0; // not set by the profile functions
    uint8_t processorType = 0;
    uint16_t processorClock = 0;
    uint8_t nProcessors = 0;
    char szVideoCardDescrip1[TEXT_LENGTH] = {};
    char szVideoCardDescrip2[TEXT_LENGTH] = {};
    char szModemManufacturer[TEXT_LENGTH] = {};
    char szModemDescrip[TEXT_LENGTH] = {};
    uint16_t totalRAMInMB = 0;
    uint16_t largestPartitionInMB = 0;
    int32_t timeZoneBias = 0; // minutes, UTC minus local time
};

// True when the profile must be sent again: the processor types differ; the clocks, each divided
// by 256, differ by more than a quarter of the smaller quotient; the memory or disk sizes or the
// time-zone bias differ; or any of the four texts differs. The processor count is not compared.
bool HWProfilesDiffer(const HWProfile& stored, const HWProfile& current);

// The processor class the profile reports ("any other type").
inline constexpr uint8_t kHWProcessorOther = 4;
// Clocks above this many MHz are reported as 0.
inline constexpr uint32_t kHWMaxProcessorClock = 750;

// The time-zone bias in whole hours, stored by CollectHWProfile for the server list.
extern int timeZoneBiasHours;

// Fills the profile; 1, or 0 when the time zone cannot be read (the fields filled until then
// stay).
int CollectHWProfile(HWProfile& profile);
// True when every value was read from the installation record.
bool LoadHWProfile(HWProfile& profile);
// True when every value was written.
bool SaveHWProfile(const HWProfile& profile);
// The clock in MHz from the installation record's "~MHz" value (also "~Mhz", "~mhz") of the
// first processor; 0 when none is stored.
uint32_t GetCPUSpeed();
// The time-zone bias in minutes of the local time now.
bool ReadTimeZoneBias(int32_t& bias);

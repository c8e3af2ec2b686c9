#pragma once
// The deployment data of the network layer: the login scrambler's constants, the send cipher's
// key table and vector tables, and the key-cycle values. They must equal the servers' and are
// read from "deployment.cfg" in the install folder at start-up; none of them is built in.
//
// The file is text, one value per line ("name value..."), "#" starts a comment:
//   seed_masks M1 M2 M3 M4          four 16-bit masks, hexadecimal
//   scrambler A B C                 three 32-bit constants, hexadecimal
//   key_change_interval N           bytes of the client's stream per key (decimal, 1 or more)
//   first_key_index N               key of a new connection (decimal, 0-255)
//   key_index_step N                added to the key index at a key change (decimal, 0-255)
//   key_index_modulus N             the key index is taken modulo this (decimal, 1-25)
//   key I HEX12                     key I (0-24): 6 bytes
//   vector1 I HEX32                 entry I (0-24) of the first vector table: 16 bytes
//   vector2 I HEX32                 entry I (0-24) of the second vector table: 16 bytes
// Every value must be given exactly once.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct DeploymentData {
    static constexpr int kKeyCount = 25;

    std::array<uint16_t, 4> seedMasks{};
    uint32_t scramblerA = 0;
    uint32_t scramblerB = 0;
    uint32_t scramblerC = 0;
    uint32_t keyChangeInterval = 0;
    uint8_t firstKeyIndex = 0;
    uint8_t keyIndexStep = 0;
    uint8_t keyIndexModulus = 0;
    std::array<std::array<uint8_t, 6>, kKeyCount> keys{};
    std::array<std::array<uint8_t, 16>, kKeyCount> vectors1{};
    std::array<std::array<uint8_t, 16>, kKeyCount> vectors2{};
};

// The name of the file in the install folder.
inline constexpr const char* kDeploymentFileName = "deployment.cfg";

// Parses the text of a deployment file. On failure returns false and says why in error
// (with the line number).
bool ParseDeployment(std::string_view text, DeploymentData& out, std::string& error);

// Reads and parses a deployment file and makes it the data in use. A missing or malformed file
// is reported and leaves no data in use (connections then cannot start).
bool LoadDeployment(const std::filesystem::path& file);

// The data in use, or nullptr before a successful load.
const DeploymentData* GetDeployment();
// Makes data the data in use (tests, and LoadDeployment).
void SetDeployment(const DeploymentData& data);
// Tests: forgets the data in use.
void ResetDeploymentForTests();
// Changes whenever other data is put in use (so derived tables know to rebuild).
uint32_t DeploymentGeneration();

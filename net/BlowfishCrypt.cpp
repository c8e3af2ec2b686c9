#include "net/BlowfishCrypt.h"

#include "net/Deployment.h"

#include <array>
#include <cstring>

// The low-level Blowfish calls are marked deprecated by OpenSSL 3; they are what this cipher is
// defined by, so the warning is silenced for this file's use of them only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

namespace {

// One key schedule per stored key, built once for each deployment data put in use (the
// schedule of a key never changes, so building it again at every key change gives the same).
const BF_KEY* Schedules() {
    static std::array<BF_KEY, DeploymentData::kKeyCount> schedules;
    static uint32_t builtFor = 0;
    static bool built = false;
    const DeploymentData* d = GetDeployment();
    if (!d) {
        return nullptr;
    }
    if (!built || builtFor != DeploymentGeneration()) {
        for (int i = 0; i < DeploymentData::kKeyCount; ++i) {
            BF_set_key(&schedules[i], static_cast<int>(d->keys[i].size()), d->keys[i].data());
        }
        built = true;
        builtFor = DeploymentGeneration();
    }
    return schedules.data();
}

} // namespace

void CBlowfishCrypt::Init(uint8_t direction, unsigned index) {
    const DeploymentData* d = GetDeployment();
    index %= DeploymentData::kKeyCount;
    keyIndex = static_cast<uint8_t>(index);
    position = 0;
    if (!d || !Schedules()) {
        ready = false;
        std::memset(iv, 0, sizeof iv);
        std::memset(block, 0, sizeof block);
        return;
    }
    if (direction == 1) {
        std::memcpy(iv, d->vectors1[index].data(), sizeof iv);
        std::memcpy(block, d->vectors2[index].data(), sizeof block);
    } else {
        std::memcpy(iv, d->vectors2[index].data(), sizeof iv);
        std::memcpy(block, d->vectors1[index].data(), sizeof block);
    }
    ready = true;
}

int CBlowfishCrypt::Encrypt(const uint8_t* in, uint8_t* out, size_t n) {
    const BF_KEY* schedules = Schedules();
    if (!ready || !schedules) {
        return 0;
    }
    int num = position;
    BF_cfb64_encrypt(in, out, static_cast<long>(n), &schedules[keyIndex], iv, &num, BF_ENCRYPT);
    position = num;
    return 1;
}

#pragma GCC diagnostic pop

#pragma once
// The login connection's byte scrambler: an XOR keystream of two 32-bit words derived from the
// connection's seed. The constants come from the deployment data.
#include <cstdint>

struct DeploymentData;

// Derives the two keystream words from the seed.
void ScramblerSeed(const DeploymentData& d, uint32_t seed, uint32_t& keystream0, uint32_t& keystream1);

// Scrambles one byte and advances the keystream.
inline uint8_t ScramblerStep(uint32_t a, uint32_t b, uint32_t c, uint8_t in, uint32_t& keystream0,
                             uint32_t& keystream1) {
    const uint32_t k0 = keystream0;
    const uint32_t k1 = keystream1;
    const uint8_t out = static_cast<uint8_t>(in ^ (k0 & 0xFF));
    keystream1 = (((((k1 >> 1) | (k0 << 31)) ^ a) >> 1) | (k0 << 31)) ^ b;
    keystream0 = ((k0 >> 1) | (k1 << 31)) ^ c;
    return out;
}

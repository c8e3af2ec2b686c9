/*
 * Builds both keystream words from the halves of the seed and its complement, each XORed with a
 * deployment mask.
 */
#include "net/LoginScrambler.h"

#include "net/Deployment.h"

void ScramblerSeed(const DeploymentData& d, uint32_t seed, uint32_t& keystream0, uint32_t& keystream1) {
    const uint32_t inverted = ~seed;
    // Before masking, seed 0x12345678 gives 0xA9875678 and 0xEDCB1234.
    const uint32_t k0Low = (seed & 0xFFFF) ^ d.seedMasks[0];
    const uint32_t k0High = (inverted & 0xFFFF) ^ d.seedMasks[1];
    const uint32_t k1High = (inverted >> 16) ^ d.seedMasks[2];
    const uint32_t k1Low = (seed >> 16) ^ d.seedMasks[3];
    keystream0 = (k0High << 16) | k0Low;
    keystream1 = (k1High << 16) | k1Low;
}

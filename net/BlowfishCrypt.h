#pragma once
// The send cipher of a game connection: Blowfish in 64-bit cipher-feedback mode, with keys and
// starting vectors taken from the deployment data.
#include <cstddef>
#include <cstdint>

class CBlowfishCrypt {
public:
    // Selects key `index` (reduced modulo 25) and its vectors. Direction 1 takes the feedback
    // register from the first vector table, direction 0 from the second. Without deployment data
    // the cipher stays unusable (Ready() is false).
    void Init(uint8_t direction, unsigned index);
    // Encrypts n bytes from in to out (which may be the same buffer); the feedback position
    // carries over from call to call. Returns 1 (0 when the cipher is not ready).
    int Encrypt(const uint8_t* in, uint8_t* out, size_t n);
    bool Ready() const { return ready; }

    uint8_t block[16] = {};
    uint8_t iv[16] = {};
    int position = 0;
    uint8_t keyIndex = 0;

private:
    bool ready = false;
};

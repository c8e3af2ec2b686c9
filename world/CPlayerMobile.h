#pragma once
// The player's own character. Only the fields the shell reads exist so far: the serial, the body
// and the war flag.
#include <cstdint>

class CPlayerMobile {
public:
    CPlayerMobile(uint32_t serial, uint16_t body, uint16_t graphicIncrement);

    // A ghost has one of the ghost bodies.
    bool IsGhost() const;

    uint32_t serial;
    uint16_t body;
    uint16_t graphicIncrement;
    int32_t warMode = 0; // 1 in war mode
};

// The player mobile, created at start-up and deleted after the main loop.
extern CPlayerMobile* pPlayerObject;

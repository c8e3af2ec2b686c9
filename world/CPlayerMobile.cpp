#include "world/CPlayerMobile.h"

CPlayerMobile* pPlayerObject = nullptr;

CPlayerMobile::CPlayerMobile(uint32_t serial, uint16_t body, uint16_t graphicIncrement)
    : serial(serial), body(body), graphicIncrement(graphicIncrement) {}

bool CPlayerMobile::IsGhost() const {
    return body == 402 || body == 403;
}

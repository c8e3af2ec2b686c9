#pragma once
// The player's own character: made once by the player-file load and kept across world resets.
#include <cstdint>

#include "world/CObj.h"

class CPlayerMobile : public CMobile {
public:
    CPlayerMobile(uint32_t serial, uint16_t body, int8_t graphicInc);
    ~CPlayerMobile() override;

    bool IsPlayer() const override { return true; }
    // The player is hidden only while unlisted.
    bool IsHidden() const override { return !inDrawList; }
    void GetAnchorPoint(int& outX, int& outY) const override;
    // Every mobile's highlight depends on the player's notoriety.
    void SetNotoriety(int value) override;
    bool MayHarmSafely() const override;
    bool MayHelpSafely() const override;

    // A new log-in or the return to the main menu: no statistics reported yet.
    void ForgetReportedStats() { lastStr = lastDex = lastInt = -1; }

    // Walk keys given by the server for walk requests.
    void AddWalkKey(uint32_t key);
    void SetWalkKey(int index, uint32_t key);
    uint32_t TakeWalkKey();

    int32_t hits = 0;
    int32_t hitsMax = 0;
    int32_t mana = 0;
    int32_t manaMax = 0;
    int32_t stamina = 0;
    int32_t staminaMax = 0;
    // The statistics last reported by the server, -1 when none was: the first status after a
    // log-in prints no "has changed" message.
    int32_t lastStr = -1;
    int32_t lastDex = -1;
    int32_t lastInt = -1;
    CMobile* pCombatant = nullptr;
    int32_t following = 0;
    uint32_t followSerial = 0;
    int32_t followDX = 0;
    int32_t followDY = 0;
    uint32_t walkKeys[5] = {};
    int32_t walkKeyCount = 0;
};

// The player mobile, or null before it exists.
extern CPlayerMobile* pPlayerObject;

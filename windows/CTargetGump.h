#pragma once
// CTargetGump: a small health bar floating under a mobile on screen: one for the last target the
// player chose (kind 1) and one for the mobile the player attacks (kind 2). It shows the mobile's
// hits in its notoriety hue, follows the mobile every tick and deletes itself when the mobile is
// gone. The bar holds the mobile's serial only and looks the mobile up again each time.
#include "gump/CGump.h"

#include <cstdint>
#include <vector>

class CMobile;

class CTargetGump : public CGump {
public:
    static constexpr int kLastTarget = 1;
    static constexpr int kAttackTarget = 2;

    // Records the serial, draws the bar, lists it and asks the server for the mobile's status.
    explicit CTargetGump(CMobile* mobile);
    // Leaves the list of bars.
    ~CTargetGump() override;

    // 3: frame 0, translucent, while visible.
    void Draw(const Rect& clip) override;
    // 25: follows the mobile, or deletes the bar when it is gone.
    void Update() override;
    bool IsTargetGump() const override { return true; }

    void Redraw();
    // Moves to (x, y), kept inside the game view.
    void MoveTo(int x, int y);
    // The mobile, looked up by serial (null when it is gone).
    CMobile* Mobile() const;

    // Replaces the bar of kind 1 by one for the mobile and records it as the last target.
    static CTargetGump* OpenLastTarget(CMobile* mobile);
    // Replaces the bar of kind 2 by one for the mobile.
    static CTargetGump* OpenAttackTarget(CMobile* mobile);
    // Deletes the first bar of the kind.
    static void CloseKind(int kind);
    // The first bar of the kind, or null.
    static CTargetGump* FindKind(int kind);
    // Every bar of the serial takes the hits and redraws.
    static void SetHits(uint32_t serial, int hits, int hitsMax);

    int targetKind = 0;
    int hitsMax = 1;
    int hits = 1;
    uint32_t serial = 0;
};

// Every open target bar, oldest first.
const std::vector<CTargetGump*>& TargetBars();

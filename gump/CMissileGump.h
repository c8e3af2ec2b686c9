#pragma once
// Graphical effects: missiles that fly between places and mobiles, art that stays at a place or
// hangs on a mobile for a number of ticks, and lightning. Each running effect is a CMissileGump,
// a top-level window that draws nothing itself and steps the effect once per tick, plus (unless
// it hangs on a mobile) a CMissileDrawItem in the draw grid that draws the art among the world
// objects, sorted like them. While an effect sequence is recorded, PlayGraphicEffect stores its
// arguments instead of playing.
#include "gump/CGump.h"
#include "render/CDrawItem.h"

#include <cstdint>

class CMobile;
class CSequence;
class CMissileDrawItem;

// One end of an effect: a mobile, or (without one) a tile.
struct EffectEnd {
    CMobile* mobile = nullptr;
    int x = 0;
    int y = 0;
    int z = 0;
};

// How an effect looks and runs: the values of the effect packets.
struct EffectLook {
    uint16_t graphic = 0;
    int speed = 0;
    int duration = 0;
    uint8_t reverse = 0; // effect byte 1
    uint8_t bounce = 0;  // effect byte 2
    uint8_t noTurn = 0;  // effect byte 3: the art keeps its orientation
    uint8_t explode = 0; // effect byte 4
    uint32_t hue = 0;
    uint32_t renderMode = 0;
};

class CMissileGump : public CGump {
public:
    // At most this many effects run at once; further ones are not made.
    static constexpr int kMaxEffects = 256;
    // A missile that homes on a mobile gives up after this many steps.
    static constexpr int kMaxHomingSteps = 600;
    static constexpr uint16_t kLightningFirst = 20000;
    static constexpr uint16_t kLightningFrames = 10;

    // The forms; each gives null when the effect cap is reached. A moving effect starts at the
    // source (a mobile's screen centre or a tile) and ends at the target (a tile, or a mobile it
    // follows). A fixed effect stays at the tile, or hangs on the mobile and is drawn with it.
    static CMissileGump* MakeMoving(const EffectEnd& source, const EffectEnd& target, const EffectLook& look);
    static CMissileGump* MakeFixed(const EffectEnd& at, const EffectLook& look);
    static CMissileGump* MakeLightning(const EffectEnd& at);

    ~CMissileGump() override;

    void PreDraw(const Rect&) override {}
    void Draw(const Rect&) override {}
    bool HitTest(int, int) override { return false; }
    // One effect step; may delete the gump.
    void Update() override;
    bool IsDisposable() const override { return false; }
    bool IsMissileGump() const override { return true; }

    // The view scrolled: the screen positions move with the world.
    void Shift(int dx, int dy);
    // The mobile this missile homes on is going: it flies on to where the mobile was.
    void ForgetTarget();
    // Draws the current frame at screen (px, py) (centred, bottom at py) within the clip.
    void DrawArtAt(int px, int py, const Rect& clip) const;
    // The screen rect of the current frame drawn at (px, py); false when its art is missing.
    bool FrameRect(int px, int py, Rect& out) const;

    int16_t targetX = 0;
    int16_t targetY = 0;
    int16_t targetZ = 0;
    CMobile* pTargetObj = nullptr;
    CMissileDrawItem* pDrawItem = nullptr;
    int targetScreenX = 0;
    int targetScreenY = 0;
    double stepX = 0;
    double stepY = 0;
    double posX = 0;
    double posY = 0;
    uint8_t angle = 0;
    uint8_t life = 0;
    uint8_t frameDelay = 1;
    uint8_t frameCounter = 0;
    uint8_t stepLength = 0;
    uint16_t firstGraphic = 0;
    uint16_t lastGraphic = 0;
    uint16_t graphic = 0;
    uint32_t spinning = 0;
    uint32_t explodes = 0;
    uint32_t turnsToFace = 0;
    uint32_t fixed = 0;
    uint32_t reverse = 0;
    uint32_t bounce = 0;
    uint32_t useAnimData = 0;
    uint32_t randomFrame = 0;
    CSequence* pSequence = nullptr;
    uint32_t hue = 0;
    uint32_t renderMode = 0;
    CMissileGump* pNextOnMobile = nullptr;
    // The mobile the effect hangs on (fixed on a mobile only).
    CMobile* pOnMobile = nullptr;
    // Lightning frames are gump art; every other effect's are static art.
    bool lightning = false;
    // Steps taken by a missile homing on a mobile.
    int homingSteps = 0;

private:
    CMissileGump();
    void SetFrames(uint16_t graphicId, bool moving);
    void StartMovingTo(double fromX, double fromY);
    void SetPosition(double px, double py);
    bool StepAnimation();
    void Relist();
    void Explode(int z, uint16_t art, int duration);
};

class CMissileDrawItem : public CDrawItem {
public:
    CMissileDrawItem(CMissileGump* gump, int tileX, int tileY, int tileZ);
    ~CMissileDrawItem() override;

    void Draw(const Rect& clip) override;
    void ComputeScreenRect() override;
    // Listed one cell in front of its tile: the art stands at the exact point, up to a tile
    // ahead of the truncated one, and the land of the cells in between must not cover it.
    void AddToDrawList() override;
    bool IsDynamic() const override { return true; }
    bool IsMissile() const override { return true; }
    uint32_t GetTileFlags() const override { return 4; }
    // Never picked under the mouse.
    bool HitTest(int, int) const override { return false; }
    bool IsHidden() const override { return quiet || !inDrawList; }
    // Moves the exact position by the world step and lists the item at the truncated tile.
    void Advance();
    // Lists the item again (a new frame), dirtying its old and new rects as one.
    void Relist() { Move(false); }

    CMissileGump* pGump = nullptr;
    double worldX = 0;
    double worldY = 0;
    double worldZ = 0;
    double worldStepX = 0;
    double worldStepY = 0;
    double worldStepZ = 0;

private:
    void Move(bool step);
    // Set while the item moves, so that its old and new rects are dirtied once, together.
    bool quiet = false;
};

// Plays one effect of the effect packets, or records it while a sequence is recorded.
// Types: 0 moving, 1 lightning on the source mobile, 2 fixed at the source tile, 3 fixed on the
// source mobile.
void PlayGraphicEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, int sourceX, int sourceY,
                       int sourceZ, int targetX, int targetY, int targetZ, int speed, int duration,
                       uint8_t byte1, uint8_t byte2, uint8_t byte3, uint8_t byte4);
void PlayHuedGraphicEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, int sourceX,
                           int sourceY, int sourceZ, int targetX, int targetY, int targetZ, int speed,
                           int duration, uint8_t byte1, uint8_t byte2, uint8_t byte3, uint8_t byte4,
                           uint32_t hue, uint32_t renderMode);

// The moving effects of item drags: made and shown at once, never recorded. `fixedEnd` set:
// the art keeps its orientation; `explodeEnd` set: an explosion at the end.
CMissileGump* NewDragEffectLocLoc(uint16_t graphic, int sx, int sy, int sz, int tx, int ty, int tz, int speed,
                                  int fixedEnd, int explodeEnd);
CMissileGump* NewDragEffectLocObj(uint16_t graphic, int sx, int sy, int sz, CMobile* target, int speed,
                                  int fixedEnd, int explodeEnd);
CMissileGump* NewDragEffectObjLoc(uint16_t graphic, CMobile* source, int tx, int ty, int tz, int speed,
                                  int fixedEnd, int explodeEnd);
CMissileGump* NewDragEffectObjObj(uint16_t graphic, CMobile* source, CMobile* target, int speed, int fixedEnd,
                                  int explodeEnd);

// Every top-level missile gump moved by the view scroll.
void ShiftMissileGumps(int dx, int dy);
// Every effect ended (a view change or logout): sequences stop first, so that no record starts
// while the effects go.
void CloseAllEffects();
// How many effects run now.
int EffectCount();
// The screen point of a tile: column x 22 and row x 22 - 4 z + 43, less the view scroll.
void EffectTilePoint(int x, int y, int z, int& sx, int& sy);
// Sets the world hooks the effects answer: a mobile going, its effects drawn and bounded, a
// sequence's animation ending, a view change closing the effects.
void InstallEffectHooks();

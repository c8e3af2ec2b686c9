#pragma once
// The player's walk by prediction: each step is checked locally against the terrain and the
// objects (the Z rules of world/StepRules.h), queued, shown at once and sent as a walk request;
// the server acknowledges or denies each request by its sequence number. Also the per-tick
// movement of the player with its pixel offsets and the view scroll, and the drawing Z of moving
// mobiles over stairs and while falling.
#include <cstdint>

class CMobile;

constexpr int kWalkQueueSize = 4;

struct WalkStep {
    uint8_t direction = 0;  // 0-7
    uint8_t prevFacing = 0; // equal to direction for a move, else a turn on the spot
    uint8_t sequence = 0;
    int32_t acked = 0;
    uint8_t run = 0;
    uint8_t fall = 0; // the move goes down by 11 or more
    uint32_t requestTime = 0;
    int8_t z = 0; // where the step ends

    bool IsMove() const { return direction == prevFacing; }
};

struct WalkState {
    WalkStep walkQueue[kWalkQueueSize];
    int32_t walkCount = 0; // entries used
    int32_t walkPos = 0;   // the entry being walked on screen
    uint8_t walkSequence = 0;
    int32_t outstandingWalks = 0;
    bool walkBlocked = false;
    bool resyncSent = false;
    bool serverFollow = false; // only acknowledged entries are walked
    uint32_t lastWalkRequestTime = 0;
    int32_t walkCounter = 0;
    int32_t stepFrames = 0;
    int32_t stepRun = 0;
    int32_t stepSpeed = 1;
    bool playerFalling = false;
    int32_t fallFromZ = 0;
    int32_t fallToZ = 0;
    int32_t walkOffsetX = 0;
    int32_t walkOffsetY = 0;
    // The view scroll the player's drawing Z gives.
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    // Only every nineteenth pathfinding packet is carried out.
    int32_t pathfindCountdown = 20;
};

extern WalkState walk;

// The direction table: 0 north (y - 1), then clockwise.
extern const int kDirDX[8];
extern const int kDirDY[8];
// The direction from one tile to a neighbour, -1 when they are not neighbours.
int DirectionTo(int dx, int dy);

bool TryMoveDirection(int* pDirection, int* pOutZ, int test);
// Queues and sends one request. direction1 is the direction plus 1; run 1, 0 or -1 (running
// when the mouse is away from the view's centre); test 0 asks for a turn without looking at
// the terrain. True when a request went out.
bool RequestWalk(int direction1, int run, int test);
// Mouse walking: one step when every queued entry was walked on screen.
void WalkStepIfIdle(int direction1, int run);
// The arrow keys: an auto-repeated key requests only when idle, a fresh press always.
void WalkKey(int direction1, bool autoRepeat, bool ctrlHeld);

void HandleWalkAck(uint8_t sequence);
// The server's position for the player. A sequence of -1 (the player update) sends the player
// back to the view centre; 0-255 are denials that also move the view.
void HandleWalkDeny(int sequence, int x, int y, int z);
void HandleForcedStep(int direction);
void PathfindTo(int x, int y, int z);

// The drawing Z of a mobile between tiles (stored in drawZ and returned).
int ComputeMobileDrawZ(CMobile* mobile);
// The player's drawing Z, which also sets the view scroll (walk.scrollX, walk.scrollY).
int ComputePlayerDrawZ();

// The player's step speed for the current entry, at least 1.
int PlayerStepSpeed(bool run);
// A mobile's ticks per tile, at least 1 (0 is reported once).
int SafeMovesPerTile(CMobile* mobile);

void ResetWalkingForTests();

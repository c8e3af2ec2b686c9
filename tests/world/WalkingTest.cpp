/*
 * Follows a step from the key press to the server's answer, and checks the rules that decide where
 * a step may go. RequestWalk picks a turn or a move, queues it and sends it with a sequence
 * number; UpdateWalk plays the queue on screen, and HandleWalkAck or HandleWalkDeny settles it. An
 * entry leaves the queue once it is both walked and acknowledged, in whichever order that happens.
 * The height tests call CalcStepZ on small scenes instead. Queue, player and scene are global, so
 * tests that loop over scenes release and reset them before each one.
 */
#include "tests/world/WalkFixture.h"

#include <string>
#include <vector>

namespace {

using worldtest::kBlock;
using worldtest::kCeiling;
using worldtest::kFloor;
using worldtest::kStairs;
using worldtest::kWall;
using worldtest::kWaterLand;
using worldtest::WalkTest;

constexpr int kX = 1000;
constexpr int kY = 1000;

// Direction numbers as RequestWalk takes them (direction plus one).
constexpr int kNorth1 = 1;
constexpr int kEast1 = 3;
constexpr int kWest1 = 7;

TEST_F(WalkTest, SequencesStartAtZeroRunOneTo255ThenOneAndBackToZeroAfterADenial) {
    PlayerOnFlat(kX, kY);
    // Turns on the spot end at once, so the queue never fills.
    for (int i = 0; i < 258; ++i) {
        // West and east alternate so that each request is a real change of facing, and the third
        // argument of 0 asks for a turn without a step.
        ASSERT_TRUE(RequestWalk(i % 2 ? kEast1 : kWest1, 0, 0)) << i;
        // Each turn is acknowledged and played before the next, because four unanswered requests
        // would block the fifth. Sequences run 0 to 255 for the first 256 requests, then 1 and 2.
        HandleWalkAck(walk.walkQueue[walk.walkCount - 1].sequence);
        UpdateWalk();
    }
    ASSERT_EQ(sent.size(), 258u);
    EXPECT_EQ(sent[0].sequence, 0);
    EXPECT_EQ(sent[1].sequence, 1);
    EXPECT_EQ(sent[255].sequence, 255);
    EXPECT_EQ(sent[256].sequence, 1); // never 0 again
    EXPECT_EQ(sent[257].sequence, 2);
    EXPECT_EQ(resyncs, 0);

    // A denial starts the numbering over, whatever sequence it names, so the next request carries
    // 0 again.
    HandleWalkDeny(7, kX, kY, 0);
    ASSERT_TRUE(RequestWalk(kWest1, 0, 0));
    EXPECT_EQ(sent.back().sequence, 0);
}

TEST_F(WalkTest, FourUnacknowledgedStepsThenAFifthRequestSendsNothing) {
    PlayerOnFlat(kX, kY);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(RequestWalk(kNorth1, 0, 1));
    }
    // The limit counts requests the server has not answered. The refused one neither sends nor
    // raises the count.
    EXPECT_FALSE(RequestWalk(kNorth1, 0, 1));
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(walk.outstandingWalks, 4);
}

TEST_F(WalkTest, NothingIsSentWithoutAConnection) {
    PlayerOnFlat(kX, kY);
    connected = false;
    EXPECT_FALSE(RequestWalk(kNorth1, 0, 1));
    EXPECT_TRUE(sent.empty());
}

TEST_F(WalkTest, ATurnGoesBeforeAMoveAndRunsSetTheRunBit) {
    CPlayerMobile* p = PlayerOnFlat(kX, kY);
    // The player starts facing north, so the first request east can only turn. The second finds it
    // already facing east and moves. The run bit goes out with the turn too: 2 | 0x80 is 130.
    ASSERT_TRUE(RequestWalk(kEast1, 1, 1));
    ASSERT_TRUE(RequestWalk(kEast1, 1, 1));
    ASSERT_EQ(walk.walkCount, 2);
    EXPECT_FALSE(walk.walkQueue[0].IsMove()); // the turn
    EXPECT_TRUE(walk.walkQueue[1].IsMove());
    EXPECT_EQ(sent[0].direction, 2 | 0x80);

    HandleWalkAck(0);
    HandleWalkAck(1);
    WalkOut();
    EXPECT_EQ(p->x, kX + 1);
    EXPECT_EQ(p->y, kY);
    EXPECT_EQ(p->direction & 7, 2);
    EXPECT_EQ(walk.walkCount, 0);
    EXPECT_EQ(MapManager::CenterX(), kX + 1); // the acknowledged move moved the view
}

TEST_F(WalkTest, AnOutOfOrderAcknowledgementSendsOneResyncAndBlocksUntilTheServerAnswers) {
    PlayerOnFlat(kX, kY);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(RequestWalk(kNorth1, 0, 1));
    }
    // A step takes four ticks, so eight ticks finish two entries. They stay in the queue because
    // they are not acknowledged yet, and walkPos marks how far the screen has got.
    WalkOut(8); // two entries walked on screen, none acknowledged
    ASSERT_EQ(walk.walkPos, 2);

    // The oldest unanswered entry has sequence 0, so an answer for 1 means client and server
    // disagree. The queue is dropped and one resync is asked for; until it is answered, new
    // requests are refused.
    HandleWalkAck(1); // the second entry before the first
    EXPECT_EQ(resyncs, 1);
    EXPECT_TRUE(walk.walkBlocked);
    EXPECT_EQ(walk.walkCount, 0);
    HandleWalkAck(9); // a second disagreement while waiting: no second request
    EXPECT_EQ(resyncs, 1);
    EXPECT_FALSE(RequestWalk(kNorth1, 0, 1));
    EXPECT_EQ(sent.size(), 3u);

    // The server's answer unblocks, and a later disagreement may ask again.
    HandleWalkDeny(0, kX, kY - 2, 0);
    EXPECT_FALSE(walk.walkBlocked);
    EXPECT_TRUE(RequestWalk(kNorth1, 0, 1));
    // The denial restarted the sequences, so the pending step carries 0 and 200 cannot match it.
    HandleWalkAck(200);
    EXPECT_EQ(resyncs, 2);
}

TEST_F(WalkTest, ADenialPutsThePlayerWhereTheServerSaysAndWalkingGoesOn) {
    CPlayerMobile* p = PlayerOnFlat(kX, kY);
    RequestWalk(kNorth1, 0, 1);
    RequestWalk(kNorth1, 0, 1);
    // The denied position lies inside the flat land around the start, so the request at the end
    // has ground to step onto. Both queued steps are forgotten at once, not just the one named.
    HandleWalkDeny(255, kX + 2, kY + 3, 0); // 255 is a sequence like any other
    EXPECT_EQ(p->x, kX + 2);
    EXPECT_EQ(p->y, kY + 3);
    EXPECT_EQ(MapManager::CenterX(), kX + 2);
    EXPECT_EQ(walk.walkCount, 0);
    EXPECT_EQ(walk.outstandingWalks, 0);
    EXPECT_TRUE(RequestWalk(kNorth1, 0, 1));
}

TEST_F(WalkTest, AForcedStepIsQueuedAcknowledgedAndNeverSent) {
    CPlayerMobile* p = PlayerOnFlat(kX, kY);
    // This takes a plain direction, not direction plus one, so 0 is north and y drops by one. The
    // entry is queued as already acknowledged, so it can leave the queue as soon as it has been
    // walked.
    HandleForcedStep(0);
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(walk.walkCount, 1);
    EXPECT_EQ(walk.walkQueue[0].acked, 1);
    EXPECT_EQ(walk.outstandingWalks, 0);
    WalkOut();
    EXPECT_EQ(p->y, kY - 1);
    EXPECT_EQ(walk.walkCount, 0);
    // The forced step used a sequence number.
    RequestWalk(kNorth1, 0, 1);
    EXPECT_EQ(sent.back().sequence, 1);
}

TEST_F(WalkTest, AForcedStepIntoAFullQueueResyncsOnce) {
    PlayerOnFlat(kX, kY);
    for (int i = 0; i < 4; ++i) {
        RequestWalk(kNorth1, 0, 1);
    }
    // Four queued steps fill the queue, so the forced one cannot be stored and the client has to
    // ask where it stands. The second call comes while that question is open and adds no other.
    HandleForcedStep(0);
    HandleForcedStep(0);
    EXPECT_EQ(resyncs, 1);
    EXPECT_TRUE(walk.walkBlocked);
}

TEST_F(WalkTest, OnlyEveryNineteenthPathfindingOrderIsCarriedOut) {
    PlayerOnFlat(kX, kY);
    std::vector<int> acted;
    GetWorldHooks().CreateBark = [&](CObj*, const char* text, int, int, CGump*, bool) -> CBarkGump* {
        // An order that is carried out shows a text starting with the target's x, kX + 2 = 1002.
        // Matching at position 0 keeps other texts out of the count.
        if (std::string(text).rfind("1002 ", 0) == 0) {
            acted.push_back(static_cast<int>(acted.size()));
        }
        return nullptr;
    };
    int count = 0;
    std::vector<int> at;
    for (int i = 1; i <= 40; ++i) {
        const size_t before = acted.size();
        PathfindTo(kX + 2, kY, 0);
        if (acted.size() != before) {
            at.push_back(i);
        }
        ++count;
    }
    // The count starts at zero in the fixture's reset, so orders 19 and 38 act and the other 38 of
    // the 40 do nothing.
    EXPECT_EQ(at, (std::vector<int>{19, 38}));
    EXPECT_TRUE(PathManager::PathActive());
}

// The Z rules, as a table of small scenes east of a walker at z 0 on flat land.
TEST_F(WalkTest, StepHeightsFollowTheHeadroomAndCeilingRules) {
    struct Case {
        const char* what;
        int blockZ;   // a kBlock (surface, 10 high) at this z on the destination, or none
        int ceilingZ; // a kCeiling slab over the destination, or none
        bool possible;
        int z;
    };
    // A height of -1000 means that the scene lacks that piece. A block at -10 has its top at 0, so
    // a ceiling at 16 leaves exactly the 16 units a walker needs and one at 15 leaves too few. A
    // block at 0 has its top at 10, which is too far up from z 0.
    const Case cases[] = {
        {"flat land", -1000, -1000, true, 0},
        {"a block 10 high is too high to step on", 0, -1000, false, 0},
        {"a surface 16 below a ceiling is usable", -10, 16, true, 0},
        {"a surface 15 below a ceiling is not", -10, 15, false, 0},
        {"a ceiling at 16 over land leaves room", -1000, 16, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the blocks and ceilings of earlier scenes would still stand on the same
        // cell.
        worldtest::ReleaseEverything();
        Flat(kX - 2, kY - 2, kX + 2, kY + 2, 0);
        CenterAt(kX, kY, 0);
        if (c.blockZ != -1000) {
            Static(kBlock, kX + 1, kY, c.blockZ);
        }
        if (c.ceilingZ != -1000) {
            Static(kCeiling, kX + 1, kY, c.ceilingZ);
        }
        // The start value is no height in the table, so a call that succeeds without writing z
        // fails the check below.
        int z = -99;
        EXPECT_EQ(CalcStepZ(kX + 1, kY, 0, 2, &z), c.possible);
        if (c.possible) {
            EXPECT_EQ(z, c.z);
        }
    }
}

TEST_F(WalkTest, StairsCarryTheWalkerUpAndAWallOrWaterBlocks) {
    Flat(kX - 2, kY - 2, kX + 2, kY + 2, 0);
    // The water lies one row beyond the northern edge of the land, so the row at kY - 2 is still
    // free to step on.
    Flat(kX, kY - 3, kX, kY - 3, 0, kWaterLand);
    CenterAt(kX, kY, 0);
    Static(kWall, kX + 1, kY, 0);
    int z = 0;
    EXPECT_FALSE(CalcStepZ(kX + 1, kY, 0, 2, &z)) << "wall";
    EXPECT_FALSE(CalcStepZ(kX, kY - 3, 0, 0, &z)) << "water";
    EXPECT_TRUE(CalcStepZ(kX, kY - 2, 0, 0, &z)) << "land";
    // Stairs whose top is at 5 (a bridge stands at half its height) are climbed from the land.
    Static(kStairs, kX - 1, kY, 0);
    // Clearing z means that the 5 below has to come from this call: the stairs are 10 high and are
    // stood on at half of that.
    z = 0;
    EXPECT_TRUE(CalcStepZ(kX - 1, kY, 0, 6, &z));
    EXPECT_EQ(z, 5);
}

TEST_F(WalkTest, ADiagonalPastAWallCornerSlidesClockwiseAlongTheFreeSide) {
    struct Case {
        const char* what;
        bool wallNorth;
        bool wallEast;
        bool wallNorthEast;
        int direction; // what the north-east request becomes
    };
    const Case cases[] = {
        {"all free: the diagonal", false, false, false, 1},
        {"north blocked: slides east", true, false, false, 2},
        {"east blocked: slides north", false, true, false, 0},
        {"only the diagonal blocked: slides clockwise", false, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worldtest::ReleaseEverything();
        ResetWalkingForTests();
        PlayerOnFlat(kX, kY);
        pPlayerObject->direction = 1;
        if (c.wallNorth) {
            Static(kWall, kX, kY - 1, 0);
        }
        if (c.wallEast) {
            Static(kWall, kX + 1, kY, 0);
        }
        if (c.wallNorthEast) {
            Static(kWall, kX + 1, kY - 1, 0);
        }
        // The direction goes in as a wish and comes back as the one to walk, so callers must use
        // the changed value. North-east is tried first, then east, clockwise, then north. That is
        // why a lone wall on the diagonal gives 2 although north is free as well.
        int d = 1;
        int z = 0;
        EXPECT_TRUE(TryMoveDirection(&d, &z, 1));
        EXPECT_EQ(d, c.direction);
    }
}

TEST_F(WalkTest, OtherMobilesBlockUnlessThePlayerIsFullyRested) {
    CPlayerMobile* p = PlayerOnFlat(kX, kY);
    CMobile* other = new CMobile(2, 400, 0);
    other->AddToWorld(kX + 1, kY, 0);
    // Stamina must equal its maximum to push past someone; 49 of 50 is already too little.
    p->staminaMax = 50;
    p->stamina = 50;
    int z = 0;
    EXPECT_TRUE(CalcStepZ(kX + 1, kY, 0, 2, &z));
    p->stamina = 49;
    EXPECT_FALSE(CalcStepZ(kX + 1, kY, 0, 2, &z));
}

TEST_F(WalkTest, AFullCellOfBlockersDoesNotOverrunTheList) {
    Flat(kX - 1, kY - 1, kX + 1, kY + 1, 0);
    CenterAt(kX, kY, 0);
    // The cell holds far more objects than the list has room for. The count must stop at
    // kMaxCellBlockers, and the step still finds its footing at 0.
    for (int i = 0; i < 300; ++i) {
        Static(kFloor, kX + 1, kY, 0);
    }
    CellBlocker entries[kCellBlockerListSize];
    EXPECT_EQ(GetCellBlockers(entries, kX + 1, kY, 0), kMaxCellBlockers);
    int z = -1;
    EXPECT_TRUE(CalcStepZ(kX + 1, kY, 0, 2, &z));
    EXPECT_EQ(z, 0);
}

TEST_F(WalkTest, AStepDownOfTwentyFiveSaysOuchAndPlaysAFallSound) {
    struct Case {
        uint16_t body;
        bool hurts;
    };
    for (const Case c : {Case{400, true}, Case{402, false}}) {
        SCOPED_TRACE(c.body);
        worldtest::ReleaseEverything();
        ResetWalkingForTests();
        Flat(kX - 3, kY - 3, kX + 3, kY + 3, 0);
        // Two blocks of 10 and a floor at 25 make a tower under the player, and the land to the
        // east is at 0, so the step drops 25. Facing east beforehand makes the first request a
        // move and not a turn.
        Static(kBlock, kX, kY, 0);
        Static(kBlock, kX, kY, 10);
        Static(kFloor, kX, kY, 25);
        CenterAt(kX, kY, 25);
        CPlayerMobile* p = MakePlayer(kX, kY, 25, c.body);
        p->direction = 2;
        std::vector<std::string> barks;
        std::vector<int> sounds;
        // The hooks are set again in each scene because they write to that scene's own lists.
        GetWorldHooks().CreateBark = [&](CObj*, const char* text, int, int, CGump*, bool) -> CBarkGump* {
            barks.push_back(text);
            return nullptr;
        };
        GetWorldHooks().PlaySound = [&](int s) { sounds.push_back(s); };
        settings.Footsteps = false; // the step's own sounds are another test's
        // A fixed random value makes the choice of fall sound repeatable, so a single number can
        // be expected.
        GetWorldActionHooks().Random = [] { return 2u; };
        ASSERT_TRUE(RequestWalk(kEast1, 0, 1));
        ASSERT_EQ(walk.walkQueue[0].z, 0);
        // The fall is marked on the queue entry when the step is requested, before anything has
        // moved on screen.
        EXPECT_EQ(walk.walkQueue[0].fall, 1);
        WalkOut();
        EXPECT_EQ(p->z, 0);
        if (c.hurts) {
            EXPECT_EQ(barks, std::vector<std::string>{"ouch!"});
            EXPECT_EQ(sounds, std::vector<int>{342});
        } else {
            EXPECT_TRUE(barks.empty());
            EXPECT_TRUE(sounds.empty());
        }
    }
}

TEST_F(WalkTest, AMountedFallAndAZeroSpeedBodyDivideByNothing) {
    // Body 400 walks at 0 ticks a tile (a broken speed table) and 1 when running.
    std::vector<uint8_t> speeds(2 * GraphicManager::kAnimInfoEntries, 4);
    speeds[2 * 400] = 0;
    speeds[2 * 400 + 1] = 1;
    GraphicManager::LoadAnimInfo(speeds.data(), speeds.size());
    // With no player to look up, the speed still comes back as 1, so code that divides by it never
    // meets zero.
    EXPECT_EQ(PlayerStepSpeed(false), 1); // no player yet

    Flat(kX - 3, kY - 3, kX + 3, kY + 3, 0);
    Static(kBlock, kX, kY, 0);
    Static(kBlock, kX, kY, 10);
    Static(kFloor, kX, kY, 25);
    CenterAt(kX, kY, 25);
    CPlayerMobile* p = MakePlayer(kX, kY, 25);
    p->direction = 2;
    CObj* mount = NewDynamicObj(0x40000099, 0x3EA0, 0);
    mount->Equip(p, 25);
    EXPECT_GE(PlayerStepSpeed(false), 1);
    ASSERT_TRUE(RequestWalk(kEast1, 0, 1));
    WalkOut();
    EXPECT_EQ(p->x, kX + 1);
    EXPECT_EQ(p->z, 0);

    // A mobile of that body moves at 1 tick a tile; falling 11 makes its steps 2 ticks long,
    // which leaves no frames to fall over: it is drawn at the end Z.
    CMobile* m = new CMobile(5, 400, 0);
    m->AddToWorld(kX - 2, kY, 0);
    EXPECT_EQ(SafeMovesPerTile(m), 1);
    m->falling = 1;
    m->fallHeight = 11;
    m->framesToNextTile = 0;
    EXPECT_EQ(SafeMovesPerTile(m), 2);
    EXPECT_EQ(ComputeMobileDrawZ(m), 0);
}

TEST_F(WalkTest, ThePlayersOwnStepsSoundAsItsWalkCounts) {
    CPlayerMobile* p = PlayerOnFlat(kX, kY);
    p->direction = 2;
    std::vector<int> sounds;
    GetWorldHooks().PlaySound = [&](int s) { sounds.push_back(s); };
    // Placed sounds are recorded as negative numbers, so one played at a position by mistake would
    // show up in the list.
    GetWorldHooks().PlaySoundAt = [&](int s, int, int, int, double) { sounds.push_back(-s); };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(RequestWalk(kEast1, 0, 1));
    }
    WalkOut();
    EXPECT_EQ(p->x, kX + 3);
    // Three tiles of four frames: the walk counter passes 1, 6 and 10 (1 in the nine-frame
    // cycle), unplaced as the player's own sounds are.
    EXPECT_EQ(sounds, (std::vector<int>{299, 300, 299}));
    sounds.clear();
    settings.Footsteps = false;
    // The three earlier steps were never acknowledged and still count, so this is the fourth and
    // last request that the limit lets through.
    ASSERT_TRUE(RequestWalk(kEast1, 0, 1));
    WalkOut();
    EXPECT_TRUE(sounds.empty());
}

TEST_F(WalkTest, TheViewScrollFollowsThePixelOffsetsOfAStep) {
    CPlayerMobile* p = PlayerOnFlat(kX, kY);
    std::vector<std::pair<int, int>> scrolls;
    GetWorldActionHooks().ScrollView = [&](int dx, int dy) { scrolls.push_back({dx, dy}); };
    // The first call settles the scroll for the standing player, and the step is then measured
    // against that start.
    ComputePlayerDrawZ();
    const int startX = walk.scrollX;
    const int startY = walk.scrollY;
    p->direction = 2;
    ASSERT_TRUE(RequestWalk(kEast1, 0, 1)); // east: 22 right and 22 down per tile
    UpdateWalk();
    // After one of four ticks the offset is 22 / 4 = 5, rounded down. The sums below check that
    // such rounding does not build up over a step: the whole tile still comes to 22.
    EXPECT_EQ(walk.walkOffsetX, 22 * 1 / 4);
    EXPECT_EQ(walk.walkOffsetY, 22 * 1 / 4);
    WalkOut();
    EXPECT_EQ(walk.walkOffsetX, 0);
    EXPECT_EQ(walk.scrollX - startX, 22);
    EXPECT_EQ(walk.scrollY - startY, 22);
    ASSERT_FALSE(scrolls.empty());
    int sumX = 0;
    int sumY = 0;
    for (auto [dx, dy] : scrolls) {
        sumX += dx;
        sumY += dy;
    }
    // The picture moves the other way: up and to the left.
    EXPECT_EQ(sumX, -22);
    EXPECT_EQ(sumY, -22);
}

TEST_F(WalkTest, StairsAreDrawnBetweenTheirEndsWhileAMobileClimbs) {
    Flat(kX - 3, kY - 3, kX + 3, kY + 3, 0);
    CenterAt(kX, kY, 0);
    Static(kStairs, kX, kY, 0); // high side north, stand height 5
    CMobile* m = new CMobile(5, 400, 0);
    m->AddToWorld(kX, kY, 5);
    m->direction = 0;
    // The previous position equals the present one, so the mobile's own height does not change
    // during the step and the differences below come from the stairs alone.
    m->prevX = kX;
    m->prevY = kY;
    m->prevZ = 5;
    m->framesToNextTile = 3; // first half of a 4-tick step: offset 1 towards the high side
    // One tick into the climb gives 10 - 10 / 4 = 8, as the division drops the half. At rest the
    // stairs no longer matter, and the mobile is drawn at its own z of 5.
    EXPECT_EQ(ComputeMobileDrawZ(m), 0 + 10 - 10 / 4);
    m->framesToNextTile = 2; // second half: offset 2, direction reversed (the low side)
    EXPECT_EQ(ComputeMobileDrawZ(m), 0);
    m->framesToNextTile = 0;
    EXPECT_EQ(ComputeMobileDrawZ(m), 5);
}

} // namespace

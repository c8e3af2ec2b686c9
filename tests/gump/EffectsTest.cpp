// Graphical effects over the demo scene: the steps of location missiles at each speed, homing
// missiles following their mobile and exploding beside it, the frame order of fixed effects,
// effects that end cleanly when their mobile dies, the cap, the view scroll, and golden pictures
// of a missile in flight, an explosion, lightning and a hued effect from forge art.
#include "tests/gump/EffectsFixture.h"

#include <cmath>

namespace {

using namespace demoscene;
using namespace effectstest;

constexpr uint16_t kFireball = 14036;
constexpr uint16_t kFireColumn = 14089;
constexpr uint16_t kCrate = 0x1000; // static art without animdata frames

// The fields not set here keep their defaults, so a test sets hue, explode, reverse or bounce
// itself when it is about them. A duration of 0 suits missiles, whose life comes from the length
// of their path.
EffectLook Look(uint16_t graphic, int speed, int duration = 0) {
    EffectLook look;
    look.graphic = graphic;
    look.speed = speed;
    look.duration = duration;
    return look;
}

// Updates until the effect goes; the number of updates it lived.
int UpdatesUntilGone(CMissileGump* e, int limit = 1000) {
    // Counts from 1, so an effect that goes in its very first update gives 1. One still alive
    // after the limit gives -1, which no test expects, so an effect that never ends fails the test
    // instead of hanging it.
    for (int n = 1; n <= limit; ++n) {
        // Update may delete the effect, so afterwards the pointer is only handed to IsLiveGump and
        // not followed until that has answered yes.
        CGump* keep = e;
        e->Update();
        if (!IsLiveGump(keep)) {
            return n;
        }
    }
    return -1;
}

TEST_F(EffectsTest, LocationMissileTakesWholeStepsOfItsSpeedAndEndsOneUpdateLater) {
    Build();
    Centre(kStartX, kStartY);
    // 25 Z units straight up: 100 screen pixels.
    struct Case {
        // Speed sets how many pixels one step covers. The 100 pixels take 10 steps of 10 at speed
        // 0, 5 of 20 at speed 5, and 2 of 50 at speed 20, each with one more update to end. At
        // speed 50 the single update is both the step and the end.
        int speed;
        int updates;
    } cases[] = {{0, 11}, {5, 6}, {20, 3}, {50, 1}};
    for (const Case& c : cases) {
        CMissileGump* e =
            CMissileGump::MakeMoving(EffectEnd{nullptr, kStartX, kStartY, 0},
                                     EffectEnd{nullptr, kStartX, kStartY, 25}, Look(kFireball, c.speed));
        ASSERT_NE(e, nullptr);
        CGumpManager::AddGump(e, nullptr);
        // The last update only removes the missile, so it is not a step, but there is at least one
        // step even when the missile lives for one update. Speed 5 gives 6 - 1 = 5 steps and a
        // stepY of -20, negative because up the screen is towards smaller y.
        const int steps = c.updates - 1 > 0 ? c.updates - 1 : 1;
        EXPECT_DOUBLE_EQ(e->stepY, -100.0 / steps) << "speed " << c.speed;
        EXPECT_EQ(UpdatesUntilGone(e), c.updates) << "speed " << c.speed;
        EXPECT_EQ(MissileItemsInGrid(), 0);
    }
}

// The missile stands exactly on its target after its last step and is replaced one tick later by a
// fixed explosion, which takes over the hue and the target tile.
TEST_F(EffectsTest, LocationMissileReachesItsTargetPointAndExplodesThere) {
    Build();
    Centre(kStartX, kStartY);
    EffectLook look = Look(kFireball, 0);
    look.explode = 1;
    look.hue = 38;
    CMissileGump* e = CMissileGump::MakeMoving(EffectEnd{nullptr, kStartX - 3, kStartY, 0},
                                               EffectEnd{nullptr, kStartX + 3, kStartY, 0}, look);
    CGumpManager::AddGump(e, nullptr);
    int tx = 0;
    int ty = 0;
    // The target's screen point is worked out before the flight with the same view, so it can be
    // compared directly with posX and posY.
    EffectTilePoint(kStartX + 3, kStartY, 0, tx, ty);
    // 6 tiles along x: 132 + 132 pixels diagonally, 186 pixels, 18 steps.
    EXPECT_EQ(e->life, 19);
    Tick(18);
    // The life of 19 is 18 steps plus the ending update, so after 18 ticks the missile must still
    // be there. This has to hold before e is read below.
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_NEAR(e->posX, tx, 1e-6);
    EXPECT_NEAR(e->posY, ty, 1e-6);
    EXPECT_NEAR(e->pDrawItem->worldX, kStartX + 3, 1e-6);
    Tick();
    // The 19th tick deleted the missile, so e must not be used from here on. The one effect left
    // is the explosion, found by walking the gump list again.
    const auto left = Effects();
    ASSERT_EQ(left.size(), 1u);
    CMissileGump* boom = left[0];
    EXPECT_EQ(boom->firstGraphic, 14001);
    EXPECT_TRUE(boom->fixed);
    EXPECT_EQ(boom->life, 13);
    EXPECT_EQ(boom->hue, 38u);
    EXPECT_EQ(boom->targetZ, 0);
    EXPECT_EQ(boom->pDrawItem->x, kStartX + 3);
}

// A missile with a mobile as its target aims again as the mobile moves. Its direction may change
// but the length of its step may not, and it ends by distance instead of by a step count worked
// out at the start.
TEST_F(EffectsTest, HomingMissileTurnsAfterItsMobileKeepsItsPaceAndExplodesAboveItsTile) {
    Scene s = Build();
    Centre(kStartX, kStartY);
    CMobile* target = s.people[0];
    EffectLook look = Look(kFireball, 2);
    look.explode = 1;
    CMissileGump* e =
        CMissileGump::MakeMoving(EffectEnd{s.player, 0, 0, 0}, EffectEnd{target, 0, 0, 0}, look);
    CGumpManager::AddGump(e, nullptr);
    // Speed 2 gives steps of 10 pixels. The step's x and y parts are checked together through
    // their length, since how it splits between them depends on where the mobile stands.
    EXPECT_EQ(e->stepLength, 10);
    EXPECT_NEAR(std::hypot(e->stepX, e->stepY), 10.0, 1e-9);
    const uint8_t firstAngle = e->angle;
    Tick();
    // The mobile steps two tiles away: the missile turns towards it at the same pace.
    target->RemoveFromDrawList();
    // The position changes while the mobile is out of the draw list, so that adding it again files
    // it under the new tile. The missile only learns of the move in the tick that follows.
    target->x = static_cast<int16_t>(target->x + 2);
    target->y = static_cast<int16_t>(target->y - 2);
    target->AddToDrawList();
    Tick();
    EXPECT_NEAR(std::hypot(e->stepX, e->stepY), 10.0, 1e-9);
    EXPECT_NE(e->angle, firstAngle);
    EXPECT_EQ(e->targetX, target->x);
    // It flies until it is within 24 pixels of the mobile's centre on both axes.
    for (int i = 0; i < 200 && IsLiveGump(e); ++i) {
        // The mobile's rect is in world pixels while posX and posY are screen positions, so the
        // view scroll is taken off before the two are compared.
        const double cx =
            (target->rect.left + target->rect.right) / 2 - GraphicManager::projection.viewScrollX;
        const double cy =
            (target->rect.top + target->rect.bottom) / 2 - GraphicManager::projection.viewScrollY;
        // The distance is judged before the tick, because the tick may delete the missile and its
        // position could not be read any more.
        const bool within = std::abs(cx - e->posX) <= 24 && std::abs(cy - e->posY) <= 24;
        Tick();
        // This checks both directions: the missile has to end in the tick that starts within
        // range, and it must not end in one that starts outside it.
        EXPECT_EQ(within, !IsLiveGump(e) || Effects()[0] != e);
    }
    const auto left = Effects();
    ASSERT_EQ(left.size(), 1u);
    // A homing missile leaves another explosion than a location missile: graphic 14027 with a life
    // of 9, one Z unit above the mobile, against 14001 with a life of 13 at the target's own
    // height.
    EXPECT_EQ(left[0]->firstGraphic, 14027);
    EXPECT_EQ(left[0]->targetZ, target->z + 1);
    EXPECT_EQ(left[0]->life, 9);
}

TEST_F(EffectsTest, FixedEffectFramesRunForwardBackwardAndBounce) {
    Build();
    Centre(kStartX, kStartY);
    // This art has no animdata, so its number of frames comes from the quality field of its tile
    // data.
    TileData::MutableItem(kCrate).quality = 4; // frames kCrate .. kCrate + 3
    struct Case {
        uint8_t reverse;
        uint8_t bounce;
        // The first graphic is shown before any update, so the lists start with the second frame.
        // Running backward wraps from 0 to 3 at once. Bouncing turns at 3 and at 0 without showing
        // either twice, and takes no notice of reverse.
        std::vector<int> frames; // relative to the first, one per update
    } cases[] = {
        {0, 0, {1, 2, 3, 0, 1, 2}},
        {1, 0, {3, 2, 1, 0, 3, 2}},
        {0, 1, {1, 2, 3, 2, 1, 0, 1, 2}},
        {1, 1, {1, 2, 3, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        // Speed 10 gives a frame delay of 1, so every update changes the frame. The duration of
        // 100 is far longer than the eight updates of the longest case.
        EffectLook look = Look(kCrate, 10, 100);
        look.reverse = c.reverse;
        look.bounce = c.bounce;
        CMissileGump* e = CMissileGump::MakeFixed(EffectEnd{nullptr, kStartX, kStartY, 0}, look);
        CGumpManager::AddGump(e, nullptr);
        EXPECT_EQ(e->frameDelay, 1);
        EXPECT_EQ(e->graphic, kCrate);
        std::vector<int> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            e->Update();
            seen.push_back(e->graphic - kCrate);
        }
        EXPECT_EQ(seen, c.frames) << "reverse " << int(c.reverse) << " bounce " << int(c.bounce);
        // The effect's duration has not run out, so it is deleted by hand. That must also take its
        // item out of the draw grid, which the check after the loop relies on.
        delete e;
    }
    EXPECT_EQ(MissileItemsInGrid(), 0);
}

TEST_F(EffectsTest, AnimatedEffectsStepThroughTheirAnimdataFramesAndRunOut) {
    Build();
    Centre(kStartX, kStartY);
    CMissileGump* e =
        CMissileGump::MakeFixed(EffectEnd{nullptr, kStartX, kStartY, 0}, Look(kFireColumn, 9, 5));
    CGumpManager::AddGump(e, nullptr);
    EXPECT_TRUE(e->useAnimData);
    // With animdata the delay comes from the record and the speed of 9 has no say in it. At a
    // delay of 2 the frame changes on the second and fourth updates, which gives 0, 1, 1, 2.
    EXPECT_EQ(e->frameDelay, 2); // the record's interval
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        e->Update();
        seen.push_back(e->graphic - kFireColumn);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(UpdatesUntilGone(e), 1); // the fifth update ends a duration of 5
    EXPECT_EQ(MissileItemsInGrid(), 0);
}

TEST_F(EffectsTest, MobileFormsWithoutTheirMobileDoNothingAndOtherTypesAreIgnored) {
    Build();
    // Types 1, 3 and 4 need a mobile and get none, and 200 is no known type. Each has to leave the
    // gump list empty.
    for (int type : {1, 3, 4, 200}) {
        PlayGraphicEffect(type, nullptr, nullptr, kFireball, kStartX, kStartY, 0, kStartX, kStartY, 0, 5, 10,
                          0, 0, 0, 0);
        EXPECT_TRUE(Effects().empty()) << "type " << type;
    }
    // Type 0 without mobiles falls back to the place form, type 2 needs none.
    PlayGraphicEffect(0, nullptr, nullptr, kFireball, kStartX, kStartY, 0, kStartX + 4, kStartY, 0, 5, 10, 0,
                      0, 0, 0);
    PlayGraphicEffect(2, nullptr, nullptr, kFireColumn, kStartX, kStartY, 0, 0, 0, 0, 5, 10, 0, 0, 0, 0);
    EXPECT_EQ(Effects().size(), 2u);
}

TEST_F(EffectsTest, EffectsOfADyingMobileEndCleanlyAndMissilesAtItFlyOnToWhereItWas) {
    Scene s = Build();
    Centre(kStartX, kStartY);
    CMobile* victim = s.people[3];
    // One hangs on it, one flies at it, one flies from it.
    PlayGraphicEffect(3, victim, nullptr, kFireColumn, 0, 0, 0, 0, 0, 0, 5, 50, 0, 0, 0, 0);
    // Speed 1 keeps this missile in flight when its target is deleted after one tick. The final 1
    // asks for an explosion at the end, so the path without a mobile has to produce one too.
    PlayGraphicEffect(0, s.player, victim, kFireball, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    PlayGraphicEffect(0, victim, nullptr, kFireball, 0, 0, 0, kStartX + 5, kStartY, 0, 1, 0, 0, 0, 0, 0);
    ASSERT_EQ(EffectCount(), 3);
    EXPECT_NE(victim->pEffects, nullptr);
    Tick();
    // Deleting the mobile has to delete the effect that hangs on it and clear the pointers other
    // effects hold to it. Otherwise the next tick would follow a pointer to freed memory.
    delete victim;
    // The attached one went with the mobile; the homing one flies on towards the last point.
    EXPECT_EQ(EffectCount(), 2);
    for (CMissileGump* e : Effects()) {
        EXPECT_EQ(e->pTargetObj, nullptr);
    }
    Tick(300);
    // The homing missile ended with its explosion at the mobile's last tile, which ran out too.
    EXPECT_EQ(EffectCount(), 0);
    EXPECT_EQ(MissileItemsInGrid(), 0);
}

TEST_F(EffectsTest, EffectsOnAMobileAreDrawnWithItAndGrowItsRect) {
    Scene s = Build();
    Centre(kStartX, kStartY);
    CMobile* m = s.people[2];
    const Rect before = m->rect;
    CMissileGump* e = CMissileGump::MakeFixed(EffectEnd{m, 0, 0, 0}, Look(kFireColumn, 9, 20));
    CGumpManager::AddGump(e, nullptr);
    EXPECT_EQ(m->pEffects, e);
    // An effect on a mobile has no draw item of its own and so no place in the draw grid. The
    // mobile draws it through the pEffects chain, so the mobile's rect has to cover it.
    EXPECT_EQ(e->pDrawItem, nullptr);
    EXPECT_LE(m->rect.top, before.top);
    // A second one joins the end of the chain; deleting the first keeps the second.
    CMissileGump* second = CMissileGump::MakeFixed(EffectEnd{m, 0, 0, 0}, Look(kFireColumn, 9, 20));
    CGumpManager::AddGump(second, nullptr);
    EXPECT_EQ(e->pNextOnMobile, second);
    delete e;
    // Deleting the head of the chain moves the mobile's pointer on to the next effect, and
    // deleting the last one sets it to null.
    EXPECT_EQ(m->pEffects, second);
    delete second;
    EXPECT_EQ(m->pEffects, nullptr);
}

TEST_F(EffectsTest, TheNumberOfRunningEffectsIsCapped) {
    Build();
    // Nothing ticks between the calls and each effect would last 100 updates, so none ends by
    // itself. The 40 calls beyond the cap must add nothing.
    for (int i = 0; i < CMissileGump::kMaxEffects + 40; ++i) {
        PlayGraphicEffect(2, nullptr, nullptr, kFireColumn, kStartX + i % 10, kStartY, 0, 0, 0, 0, 5, 100, 0,
                          0, 0, 0);
    }
    EXPECT_EQ(EffectCount(), CMissileGump::kMaxEffects);
    CloseAllEffects();
    EXPECT_EQ(EffectCount(), 0);
    EXPECT_EQ(MissileItemsInGrid(), 0);
}

TEST_F(EffectsTest, TheViewScrollMovesEffectsOnTheScreenButNotInTheWorld) {
    Build();
    Centre(kStartX, kStartY);
    CMissileGump* e =
        CMissileGump::MakeMoving(EffectEnd{nullptr, kStartX, kStartY, 0},
                                 EffectEnd{nullptr, kStartX + 6, kStartY, 0}, Look(kFireball, 1));
    CGumpManager::AddGump(e, nullptr);
    const Rect worldRect = e->pDrawItem->rect;
    const int x = e->x;
    const int tx = e->targetScreenX;
    // The scroll and the effects' screen positions have to change together by opposite amounts.
    // Screen position plus scroll then stays the same, and with it the place in the world.
    GraphicManager::projection.viewScrollX += 44;
    ShiftMissileGumps(-44, 0);
    EXPECT_EQ(e->x, x - 44);
    EXPECT_EQ(e->targetScreenX, tx - 44);
    // Taking the item out and adding it again makes it work out its rect anew. Had only one of the
    // two values moved, the rect would be 44 pixels off.
    e->pDrawItem->RemoveFromDrawList();
    e->pDrawItem->AddToDrawList();
    EXPECT_EQ(e->pDrawItem->rect, worldRect);
}

TEST_F(EffectsTest, DragEffectsAreShownAtOnceEvenWhileASequenceIsRecorded) {
    Scene s = Build();
    // Both the sequence and the flag are set, as while a sequence is being recorded. The ordinary
    // effect then becomes a record in it and is not shown, so the one running effect is the drag.
    pRecordingSequence = new CSequence();
    sequenceRecording = true;
    NewDragEffectObjLoc(kCrate, s.player, kStartX + 3, kStartY, 0, 5, 1, 0);
    PlayGraphicEffect(2, nullptr, nullptr, kFireColumn, kStartX, kStartY, 0, 0, 0, 0, 5, 10, 0, 0, 0, 0);
    EXPECT_EQ(EffectCount(), 1);
    EXPECT_EQ(pRecordingSequence->RecordCount(), 1u);
    EXPECT_EQ(Effects()[0]->angle, 0); // a drag keeps the item upright
}

// ---- pictures ----

TEST_F(EffectsTest, GoldenMissileInFlightAtThreeTicks) {
    Build();
    Centre(kStartX, kStartY);
    PlayGraphicEffect(0, nullptr, nullptr, kFireball, kStartX - 4, kStartY + 2, 0, kStartX + 4, kStartY - 2,
                      10, 3, 0, 0, 0, 0, 0);
    // The three crops go into one golden text, each closed by a line of its own, so a difference
    // shows in which tick the flight went wrong.
    std::vector<std::string> frames;
    for (int tick = 0; tick < 3; ++tick) {
        Tick();
        Draw();
        const auto crop = CropText(pixels, 250, 200, 300, 160);
        frames.insert(frames.end(), crop.begin(), crop.end());
        frames.push_back("==");
    }
    fonttest::ExpectGolden("effects_missile_three_ticks.txt", frames);
}

TEST_F(EffectsTest, GoldenExplosion) {
    Build();
    Centre(kStartX, kStartY);
    PlayGraphicEffect(2, nullptr, nullptr, 14001, kStartX - 1, kStartY - 1, 0, 0, 0, 0, 10, 13, 0, 0, 0, 0);
    // Four of the explosion's 13 updates have passed, so the picture shows it part of the way
    // through its frames.
    Tick(4);
    Draw();
    fonttest::ExpectGolden("effects_explosion.txt", CropText(pixels, 350, 230, 100, 80));
}

TEST_F(EffectsTest, GoldenLightning) {
    Build();
    Centre(kStartX, kStartY);
    // The lightning's shape depends on random numbers, so the hook returns a constant before the
    // effect is made. Without it the golden picture would differ between runs.
    GetWorldActionHooks().Random = [] { return 3u; };
    CGumpManager::AddGump(CMissileGump::MakeLightning(EffectEnd{nullptr, kStartX + 2, kStartY + 2, 0}),
                          nullptr);
    Draw();
    fonttest::ExpectGolden("effects_lightning.txt", CropText(pixels, 370, 200, 60, 220));
}

TEST_F(EffectsTest, GoldenHuedEffect) {
    Scene s = Build();
    Centre(kStartX, kStartY);
    // One effect hangs on the player and is drawn with it, the other stands on a tile and is drawn
    // through the grid. Both carry hue 38, so the picture covers both ways of drawing a hued
    // effect.
    PlayHuedGraphicEffect(3, s.player, nullptr, kFireColumn, 0, 0, 0, 0, 0, 0, 9, 30, 0, 0, 0, 0, 38, 0);
    PlayHuedGraphicEffect(2, nullptr, nullptr, 14001, kStartX - 2, kStartY - 2, 0, 0, 0, 0, 9, 30, 0, 0, 0, 0,
                          38, 0);
    Tick(3);
    Draw();
    fonttest::ExpectGolden("effects_hued.txt", CropText(pixels, 300, 200, 200, 160));
}

} // namespace

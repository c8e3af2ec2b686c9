/*
 * Steps the objects on the animdata list once per Update, all driven by one tick counter. Each
 * object asks AnimDataStepsAt whether its graphic is due, and AdvanceAnimData then moves the
 * record shared by that graphic.
 */
#include "world/AnimatedStatics.h"

#include "app/KVReport.h"
#include "world/AnimData.h"
#include "world/ObjectLists.h"

namespace {
uint32_t tick = 0;
} // namespace

bool AnimDataStepsAt(int graphic, uint32_t tick) {
    const AnimDataRecord& r = AnimData::Record(graphic);
    // With interval 4 and start delay 1 this holds at ticks 3, 7 and 11. The zero test comes first
    // to guard the modulo.
    return r.interval != 0 && (tick + r.startDelay) % r.interval == 0;
}

int AdvanceAnimData(int graphic, uint32_t tick) {
    AnimDataRecord& r = AnimData::MutableRecord(graphic);
    if (r.lastTick != tick) {
        r.frame = static_cast<uint8_t>(r.frame + 1);
        r.lastTick = tick;
    }
    // The frame stays below the count (the file's start frame may lie past it).
    if (r.frame >= r.frameCount || r.frame >= AnimData::kMaxFrames) {
        r.frame = 0;
    }
    return r.frameCount ? r.frames[r.frame] : 0;
}

void animCrap::Update() {
    // Counting first makes the first tick 1, which differs from the lastTick of 0 in a fresh
    // record.
    ++tick;
    for (CObj* o = pAnimDataHead; o;) {
        if (!CValidatedObject::IsLive(o)) {
            KVReport::message(
                "animCrap::Update: either pointer 'pObj' is not valid, or the data it points to is "
                "not valid. breaking out of loop.\n");
            return;
        }
        CObj* next = o->animDataNext;
        if (!o->IsHidden() && AnimDataStepsAt(o->graphic, tick)) {
            o->RemoveFromDrawList();
            o->graphicInc = static_cast<int8_t>(AdvanceAnimData(o->graphic, tick));
            o->AddToDrawList();
        }
        o = next;
    }
}

uint32_t animCrap::Tick() {
    return tick;
}

void animCrap::ResetForTests() {
    tick = 0;
}

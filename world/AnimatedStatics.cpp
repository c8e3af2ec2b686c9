#include "world/AnimatedStatics.h"

#include "app/KVReport.h"
#include "render/AnimData.h"
#include "world/ObjectLists.h"

namespace {
uint32_t tick = 0;
} // namespace

void animCrap::Update() {
    ++tick;
    for (CObj* o = pAnimDataHead; o;) {
        if (!CValidatedObject::IsLive(o)) {
            KVReport::message(
                "animCrap::Update: either pointer 'pObj' is not valid, or the data it points to is "
                "not valid. breaking out of loop.\n");
            return;
        }
        CObj* next = o->animDataNext;
        if (!o->IsHidden() && AnimData::StepsAt(o->graphic, tick)) {
            o->RemoveFromDrawList();
            o->graphicInc = static_cast<int8_t>(AnimData::Advance(o->graphic, tick));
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

/*
 * Keeps the list of mobiles playing an action and moves their frames on. UpdateAnimations counts
 * each mobile's wait, StepMobileAnimation chooses the next frame, cycle or direction, and
 * RemoveAnimatedMobile ends the animation when neither is left. World code reaches the list
 * through hooks, so InstallAnimationListHooks has to run before those calls have an effect here.
 * The list does not own its mobiles: one that is destroyed must be unlinked first.
 */
#include "world/AnimationLists.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include "world/CPlayerMobile.h"
#include "world/DeathTable.h"
#include "world/ScreenMissiles.h"
#include "world/WorldHooks.h"

namespace {

// About 128 / pi, so half a turn becomes 128. A quarter turn comes out just over 64 and truncates
// to 64.
constexpr double kAngleScale = 128 * 0.31831724770174946;

std::list<CMobile*>& Animated() {
    static std::list<CMobile*> list;
    return list;
}

bool Unlink(const CMobile* mobile) {
    auto& list = Animated();
    auto it = std::find(list.begin(), list.end(), mobile);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

// One change of the mobile's frame state while it is taken out of the draw grid, so that its
// rect is recomputed and both the old and the new one are redrawn.
template <typename Fn> void Relisted(CMobile* m, Fn&& change) {
    // Remembered so that a mobile outside the draw list is not put into it by a mere frame change.
    const bool listed = m->inDrawList;
    if (listed) {
        m->RemoveFromDrawList();
    }
    change();
    // Each change restarts the wait, so the new frame gets its full delay.
    m->animElapsed = 0;
    if (listed) {
        m->AddToDrawList();
    }
}

} // namespace

void AddAnimatedMobile(CMobile* mobile) {
    if (!mobile) {
        return;
    }
    if (!IsAnimatedMobile(mobile)) {
        Animated().push_back(mobile);
    }
    mobile->onAnimList = 1;
}

bool IsAnimatedMobile(const CMobile* mobile) {
    const auto& list = Animated();
    return std::find(list.begin(), list.end(), mobile) != list.end();
}

int AnimatedMobileCount() {
    return static_cast<int>(Animated().size());
}

int RemoveAnimatedMobile(CMobile* m, bool keep) {
    if (!m) {
        return 0;
    }
    if (Unlink(m)) {
        Relisted(m, [&] { m->animRunning = 0; });
        // The effect sequence that started the animation goes on with its next record.
        if (CSequence* sequence = m->pAnimSequence) {
            // Cleared before the hook runs, so a sequence the hook may set on this mobile is not
            // overwritten afterwards.
            m->pAnimSequence = nullptr;
            if (GetWorldHooks().AnimationSequenceDone) {
                GetWorldHooks().AnimationSequenceDone(sequence);
            }
        }
        m->onAnimList = -1;
    }
    // Tested even when the mobile was not listed. CompleteDeath may release the mobile, so m is
    // not touched after it.
    if ((m->animAction & kDeathActionMark) && !m->IsPlayer()) {
        CompleteDeath(0, m->serial, keep);
        return 1;
    }
    return 0;
}

// With 4 frames, a repeat count of 1 and animRepeat set, the frames run 0 1 2 3, then 2 1 0, and
// the next step ends the animation. animRepeat is cleared at the turn, which limits it to one
// reversal.
void StepMobileAnimation(CMobile* m) {
    const int count = m->animFrameCount;
    if (m->animReverse) {
        if (m->animFrame != 0 && m->animFrame <= count) {
            Relisted(m, [&] { --m->animFrame; });
        } else if (m->animCycle != 0) {
            Relisted(m, [&] {
                --m->animCycle;
                m->animFrame = static_cast<int16_t>(count - 1);
            });
        } else if (m->animRepeat) {
            Relisted(m, [&] {
                m->animReverse = 0;
                m->animRepeat = 0;
                ++m->animFrame;
            });
        } else {
            RemoveAnimatedMobile(m, false);
        }
        return;
    }
    if (m->animFrame < count - 1) {
        Relisted(m, [&] { ++m->animFrame; });
    } else if (m->animCycle != m->animRepeatCount - 1) {
        Relisted(m, [&] {
            ++m->animCycle;
            m->animFrame = 0;
        });
    } else if (m->animRepeat) {
        Relisted(m, [&] {
            m->animReverse = 1;
            m->animRepeat = 0;
            --m->animFrame;
        });
    } else {
        RemoveAnimatedMobile(m, false);
    }
}

void UpdateAnimations() {
    // A step may end an animation (and release a dying mobile): walk a copy and step only the
    // mobiles still listed.
    const std::vector<CMobile*> snapshot(Animated().begin(), Animated().end());
    for (CMobile* m : snapshot) {
        // Only compares pointers, so it also works for a mobile deleted by an earlier step.
        if (!IsAnimatedMobile(m)) {
            continue;
        }
        const int c = m->animElapsed;
        // Stored before the step, which sets it back to 0. The old count is what gets tested:
        // delay 0 steps on every second call, delay 2 on every fourth.
        m->animElapsed = static_cast<int16_t>(c + 1);
        if (m->animDelay < c) {
            StepMobileAnimation(m);
        }
    }
    ScreenMissiles::UpdateAll();
}

int RadiansToAngle256(float radians) {
    return static_cast<int>(static_cast<double>(radians) * kAngleScale);
}

int CalcAngle256(int x1, int y1, int x2, int y2) {
    constexpr int kQuarterTurn = 64;
    constexpr int kTurn = 256;
    const float a = std::atan2(static_cast<float>(y2 - y1), static_cast<float>(x2 - x1));
    // Screen y grows downward and atan2 gives 0 along +x, so a quarter turn is added to put 0 at
    // the top. Straight left is 128 + 64 = 192.
    int angle = RadiansToAngle256(a) + kQuarterTurn;
    if (angle > kTurn) {
        angle -= kTurn;
    }
    return angle;
}

void InstallAnimationListHooks() {
    WorldHooks& hooks = GetWorldHooks();
    hooks.AddAnimatedMobile = [](CMobile* m) { AddAnimatedMobile(m); };
    // StopAnimation and the destructor have already ended the animation: only the node goes.
    hooks.RemoveAnimatedMobile = [](CMobile* m) { Unlink(m); };
}

void ResetAnimationListsForTests() {
    Animated().clear();
}

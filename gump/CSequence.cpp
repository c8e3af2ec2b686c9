/*
 * Plays a recorded list of effects, mobile animations and sounds, one record after another. While
 * recording is on, the Record functions copy calls into the sequence being recorded; PlayRecord
 * then starts a node, and Next moves on once the thing it started has ended. Start decides the
 * flow: true means wait for Next, false means go straight to the following record. Mobiles and
 * effects point back at their sequence, and a sequence deletes itself at the end, so those links
 * must be cleared before one is deleted from outside.
 */
#include "gump/CSequence.h"

#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "gump/WeatherManager.h"
#include "world/AnimationLists.h"
#include "world/CObj.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

#include <algorithm>

bool sequenceRecording = false;
CSequence* pRecordingSequence = nullptr;

namespace {

// Each sequence enters this list in its constructor and leaves it in its destructor. As a
// function-local static it is built on first use.
std::vector<CSequence*>& LiveSequences() {
    static std::vector<CSequence*> live;
    return live;
}

// The recorded mobile, when it is still in the mobile list under the same serial.
CMobile* StillThere(const CMobile* m, uint32_t serial) {
    // The recorded pointer is only compared, not followed, until it is found in the list, because
    // the mobile may have been deleted since. The serial then rules out a new mobile that was
    // given the same address.
    if (!m) {
        return nullptr;
    }
    for (CMobile* i = pMobileHead; i; i = i->mobileNext) {
        if (i == m) {
            return i->serial == serial ? i : nullptr;
        }
    }
    return nullptr;
}

} // namespace

CSequence::CSequence() {
    KVReport::print("CSequence::CSequence(): begin.\n");
    LiveSequences().push_back(this);
}

CSequence::~CSequence() {
    auto& live = LiveSequences();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Deleting the sequence being recorded also ends the recording, so that later Record calls
    // cannot append to freed memory.
    if (pRecordingSequence == this) {
        pRecordingSequence = nullptr;
        sequenceRecording = false;
    }
    for (Node* n = pFirst; n;) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    pFirst = pCurrent = pLast = nullptr;
}

bool CSequence::AddRecord(int type, const SequenceRecord& data) {
    // Records 1 to 256 are taken and the next is refused. The nodes belong to the sequence, and
    // its destructor frees them.
    if (count >= kMaxRecords) {
        KVReport::message("CSequence::AddRecord: the sequence holds %zu records already; record dropped.\n",
                          count);
        return false;
    }
    auto* node = new Node{type, data, nullptr};
    if (pLast) {
        pLast->next = node;
    } else {
        pFirst = node;
    }
    pLast = node;
    ++count;
    return true;
}

// False covers both a record that finishes at once and one that cannot be started, such as an
// effect whose mobile is gone; either way the caller moves on.
bool CSequence::Start(Node* node) {
    const SequenceRecord& r = node->data;
    const int type = node->type;
    if (type == kRecordAnimation) {
        CMobile* m = StillThere(r.source, r.sourceSerial);
        // A mobile already playing another sequence's animation keeps it.
        if (!m || m->IsDying() || (m->pAnimSequence && m->pAnimSequence != this)) {
            return false;
        }
        // The mobile is out of the draw list while its animation fields change, and goes back only
        // if it was in it before.
        const bool listed = m->inDrawList;
        m->RemoveFromDrawList();
        m->animRunning = 1;
        m->animElapsed = 0;
        m->animCycle = 0;
        m->animFrame = 0;
        m->animAction = static_cast<int16_t>(r.animation[0]);
        m->animFrameCount = static_cast<int16_t>(r.animation[1]);
        m->animRepeatCount = static_cast<int16_t>(r.animation[2]);
        m->pAnimSequence = this;
        AddAnimatedMobile(m);
        if (listed) {
            m->AddToDrawList();
        }
        return true;
    }
    if (type == kRecordSound) {
        if (GetWorldHooks().PlaySoundAt) {
            GetWorldHooks().PlaySoundAt(r.soundId, r.sourceX, r.sourceY, r.sourceZ, 1.0);
        }
        // A sound does not hold up the sequence, so the next record starts in the same call.
        return false;
    }
    if (type < 0 || type >= kRecordTypeCount) {
        return false;
    }
    // Hued kinds share the cases of their plain twins: type 12 gives 12 - 9 = 3, a missile between
    // two locations. Animation and sound have returned above, so 7 and 8 do not get here as types.
    const int form = type >= kRecordHuedOffset ? type - kRecordHuedOffset : type;
    EffectLook look = r.look;
    // Plain kinds ignore any hue or render mode stored in the record.
    if (type < kRecordHuedOffset) {
        look.hue = 0;
        look.renderMode = 0;
    }
    CMobile* source = StillThere(r.source, r.sourceSerial);
    CMobile* target = StillThere(r.target, r.targetSerial);
    const EffectEnd from{nullptr, r.sourceX, r.sourceY, r.sourceZ};
    const EffectEnd to{nullptr, r.targetX, r.targetY, r.targetZ};
    CMissileGump* e = nullptr;
    switch (form) {
    case kRecordFixedAtLocation:
        e = CMissileGump::MakeFixed(from, look);
        break;
    case kRecordFixedOnMobile:
        // An effect tied to a mobile needs that mobile to be present still; otherwise e stays null
        // and the record is skipped.
        if (source) {
            e = CMissileGump::MakeFixed(EffectEnd{source, 0, 0, 0}, look);
        }
        break;
    case kRecordLightningOnMobile:
        if (source) {
            e = CMissileGump::MakeLightning(EffectEnd{source, 0, 0, 0});
        }
        break;
    case kRecordMissileLocLoc:
        e = CMissileGump::MakeMoving(from, to, look);
        break;
    case kRecordMissileLocObj:
        if (target) {
            e = CMissileGump::MakeMoving(from, EffectEnd{target, 0, 0, 0}, look);
        }
        break;
    case kRecordMissileObjLoc:
        if (source) {
            e = CMissileGump::MakeMoving(EffectEnd{source, 0, 0, 0}, to, look);
        }
        break;
    case kRecordMissileObjObj:
        if (source && target) {
            e = CMissileGump::MakeMoving(EffectEnd{source, 0, 0, 0}, EffectEnd{target, 0, 0, 0}, look);
        }
        break;
    default:
        break;
    }
    if (!e) {
        return false;
    }
    e->pSequence = this;
    CGumpManager::AddGump(e, nullptr);
    return true;
}

// A null node ends the sequence, so playing pFirst of an empty one deletes it. The sequence may be
// gone when this returns, so callers must not touch it afterwards without asking IsLiveSequence.
void CSequence::PlayRecord(Node* node) {
    pCurrent = node;
    if (!node) {
        delete this;
        return;
    }
    if (Start(node)) {
        waitedThisPass = true;
        return;
    }
    Advance();
}

void CSequence::Next() {
    Advance();
}

void CSequence::Advance() {
    // A loop rather than a call per record, so that a long run of records that do not wait
    // (sounds, skipped mobiles) cannot grow the stack.
    for (;;) {
        Node* node = pCurrent ? pCurrent->next : nullptr;
        if (!node) {
            // A pass in which nothing waited would only replay its sounds in the same instant.
            if (repeatCount <= 1 || !waitedThisPass) {
                delete this;
                return;
            }
            // The count includes the pass just finished: 3 plays the list three times (3, 2, 1,
            // then deletion), while 0 and 1 both play it once.
            --repeatCount;
            waitedThisPass = false;
            node = pFirst;
        }
        pCurrent = node;
        if (Start(node)) {
            waitedThisPass = true;
            return;
        }
    }
}

// Compares addresses without following the pointer, so it may be asked about a sequence already
// deleted.
bool IsLiveSequence(const CSequence* sequence) {
    const auto& live = LiveSequences();
    return sequence && std::find(live.begin(), live.end(), sequence) != live.end();
}

int LiveSequenceCount() {
    return static_cast<int>(LiveSequences().size());
}

void AbortPlayingSequences() {
    // Collected into a separate vector first, because each delete below removes an entry from the
    // live list and would upset a loop over it.
    std::vector<CSequence*> playing;
    for (CSequence* s : LiveSequences()) {
        if (s != pRecordingSequence) {
            playing.push_back(s);
        }
    }
    if (playing.empty()) {
        return;
    }
    auto isPlaying = [&](const CSequence* s) {
        return s && std::find(playing.begin(), playing.end(), s) != playing.end();
    };
    // Effects and mobiles drop their links before the deletes, so none is left pointing at a freed
    // sequence.
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsMissileGump() && isPlaying(static_cast<CMissileGump*>(g)->pSequence)) {
            static_cast<CMissileGump*>(g)->pSequence = nullptr;
        }
    }
    for (CMobile* m = pMobileHead; m; m = m->mobileNext) {
        if (isPlaying(m->pAnimSequence)) {
            m->pAnimSequence = nullptr;
        }
    }
    for (CSequence* s : playing) {
        delete s;
    }
}

bool RecordAnimationIfSequencing(CMobile* mobile, int action, int frameCount, int delay, int repeatCount,
                                 bool reverse, bool repeat) {
    if (!sequenceRecording || !pRecordingSequence || !mobile) {
        return false;
    }
    SequenceRecord r;
    r.source = mobile;
    r.sourceSerial = mobile->serial;
    r.animation[0] = action;
    r.animation[1] = frameCount;
    r.animation[2] = repeatCount;
    // Stored as a forward flag, the inverse of the argument: reverse true becomes 0.
    r.animation[3] = reverse ? 0 : 1;
    r.animation[4] = repeat ? 1 : 0;
    r.animation[5] = delay;
    // The result is not passed on: the caller gets true even when a full sequence drops the
    // record.
    pRecordingSequence->AddRecord(kRecordAnimation, r);
    return true;
}

bool RecordSoundIfSequencing(int soundId, int x, int y, int z) {
    if (!sequenceRecording || !pRecordingSequence) {
        return false;
    }
    SequenceRecord r;
    r.soundId = soundId;
    r.sourceX = x;
    r.sourceY = y;
    r.sourceZ = z;
    pRecordingSequence->AddRecord(kRecordSound, r);
    return true;
}

void ResetEffectsForANewWorld() {
    // AbortPlayingSequences leaves the recording sequence alone, so it is deleted here.
    if (CSequence* recording = pRecordingSequence) {
        pRecordingSequence = nullptr;
        sequenceRecording = false;
        delete recording;
    }
    CloseAllEffects();
    WeatherManager::Clear();
}

void ResetSequencesForTests() {
    // A copy, since the destructors shrink the live list during the deletes. The recording
    // sequence is included.
    const std::vector<CSequence*> all = LiveSequences();
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsMissileGump()) {
            static_cast<CMissileGump*>(g)->pSequence = nullptr;
        }
    }
    for (CMobile* m = pMobileHead; m; m = m->mobileNext) {
        m->pAnimSequence = nullptr;
    }
    for (CSequence* s : all) {
        delete s;
    }
    sequenceRecording = false;
    pRecordingSequence = nullptr;
}

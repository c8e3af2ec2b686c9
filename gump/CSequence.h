#pragma once
// Effect sequences: a show of effects, mobile animations and sounds that the server records
// between two sequence packets and then plays one record after another (each starting when the
// one before has finished), repeating the whole list a given number of times before the
// sequence deletes itself.
#include "gump/CMissileGump.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMobile;

// The record kinds; 9-15 are the hued twins of 0-6.
enum SequenceRecordType : int {
    kRecordFixedAtLocation = 0,
    kRecordFixedOnMobile = 1,
    kRecordLightningOnMobile = 2,
    kRecordMissileLocLoc = 3,
    kRecordMissileLocObj = 4,
    kRecordMissileObjLoc = 5,
    kRecordMissileObjObj = 6,
    kRecordAnimation = 7,
    kRecordSound = 8,
    kRecordHuedOffset = 9,
    kRecordTypeCount = 16,
};

// The copied arguments of one recorded call. Mobiles are kept with their serials and looked up
// in the mobile list before use.
struct SequenceRecord {
    uint32_t sourceSerial = 0;
    uint32_t targetSerial = 0;
    const CMobile* source = nullptr;
    const CMobile* target = nullptr;
    int sourceX = 0, sourceY = 0, sourceZ = 0;
    int targetX = 0, targetY = 0, targetZ = 0;
    EffectLook look;
    // Animation: action, frame count, repeat count, forward flag, repeat flag, delay.
    int animation[6] = {};
    int soundId = 0;
};

class CSequence {
public:
    // A hostile server could record without end: further records are dropped.
    static constexpr size_t kMaxRecords = 256;

    struct Node {
        int type = 0;
        SequenceRecord data;
        Node* next = nullptr;
    };

    CSequence();
    virtual ~CSequence();
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;

    // Appends a copy of the record; false when the sequence is full.
    bool AddRecord(int type, const SequenceRecord& data);
    // Starts the node's record; a record that does not wait goes on to the next at once.
    void PlayRecord(Node* node);
    // The record playing now has finished: the next one, the next pass, or the end (the
    // sequence deletes itself).
    void Next();
    size_t RecordCount() const { return count; }

    Node* pFirst = nullptr;
    Node* pCurrent = nullptr;
    uint8_t repeatCount = 0;

private:
    // True when the record started something that ends later (an effect, an animation).
    bool Start(Node* node);
    void Advance();
    Node* pLast = nullptr;
    size_t count = 0;
    // Whether anything of this pass waited; a pass where nothing did is not repeated.
    bool waitedThisPass = false;
};

// The recording state of the sequence packets.
extern bool sequenceRecording;
extern CSequence* pRecordingSequence;

// Whether the sequence still exists.
bool IsLiveSequence(const CSequence* sequence);
// Stops every playing sequence (its effects and animations forget it) and deletes it; the one
// being recorded stays.
void AbortPlayingSequences();
// Records a mobile animation while recording (the world's StartAnimation asks): true when it
// was recorded and must not play.
bool RecordAnimationIfSequencing(CMobile* mobile, int action, int frameCount, int delay, int repeatCount,
                                 bool reverse, bool repeat);
// Records a sound while recording: true when it was recorded.
bool RecordSoundIfSequencing(int soundId, int x, int y, int z);
int LiveSequenceCount();
// A new world (logout, a new character): the recording stops, every sequence and effect ends
// and the weather clears.
void ResetEffectsForANewWorld();
// Tests: every sequence deleted, recording off.
void ResetSequencesForTests();

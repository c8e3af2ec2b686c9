#pragma once
// The index space of the versioned data kinds: nine kinds laid end to end. Readers add an item
// number to their kind's first index and pass the sum to a hook that does nothing, so the
// table changes no behaviour.
#include <cstdint>

enum class VersionKind : int {
    Base = 0,
    Art,
    TileData,
    AnimationData,
    Packet44,
    Regions,
    Packet94,
    Packet92,
    End,
};

class CVersionManager {
public:
    static constexpr int kKinds = 9;
    static constexpr uint32_t kTotal = 384752;

    static void startup();
    static void shutdown();
    // The first index of a kind (End: the total, also the base of packets 0x3F and 0x40).
    static uint32_t FirstIndex(VersionKind kind);
    static uint32_t Size(VersionKind kind);
    // The versioned index of an item of a kind, handed to the hook.
    static void Touch(VersionKind kind, uint32_t item);
};

/*
 * Swaps land and static graphics for their seasonal look by plain table look-up. Both functions
 * read the global season at each call, while their tables hold the seasons side by side and are
 * built once, on first use; a change of season therefore needs no rebuilding here. A graphic or
 * season outside the tables comes back unchanged. The tables start as identity maps and the lists
 * overwrite single entries, so a graphic that no list names maps to itself.
 */
#include "world/Seasons.h"

#include <array>
#include <cstddef>
#include <vector>

namespace {

// Also the size of the static tables, so it bounds the graphics that both functions can remap.
constexpr int kLandCount = 16384;
constexpr int kSeasonTables = 4;
// Desolation changes statics but not land, so the land look-up stops at this season while the
// static one includes it.
constexpr int kNoRemapSeason = 4;

// Both ends belong to the range.
struct Range {
    uint16_t from;
    uint16_t to;
    uint16_t first; // the first target; the range maps in order
};

// Season 3 (winter): the land ranges and where they start.
constexpr Range kWinterLand[] = {
    {196, 199, 282},   {206, 206, 1472},  {248, 251, 282},   {804, 809, 913},   {1521, 1524, 282},
    {1529, 1532, 282}, {1533, 1535, 283}, {1536, 1538, 283}, {1539, 1540, 284},
};

// Four tables are filled with their own indices, then winter's ranges are written over table 3.
// Land 198 lies in 196-199, which starts at 282, so it becomes 282 + (198 - 196) = 284. Seasons 0
// to 2 keep their land as it is.
const std::array<std::vector<uint16_t>, kSeasonTables>& LandTables() {
    static const auto tables = [] {
        std::array<std::vector<uint16_t>, kSeasonTables> t;
        for (auto& table : t) {
            table.resize(kLandCount);
            for (int i = 0; i < kLandCount; ++i) {
                table[static_cast<std::size_t>(i)] = static_cast<uint16_t>(i);
            }
        }
        for (const Range& r : kWinterLand) {
            for (int l = r.from; l <= r.to; ++l) {
                t[3][static_cast<std::size_t>(l)] = static_cast<uint16_t>(r.first + (l - r.from));
            }
        }
        return t;
    }();
    return tables;
}

// The graphics from..to.
std::vector<uint16_t> Span(uint16_t from, uint16_t to) {
    std::vector<uint16_t> v;
    // The counter is an int, so a range ending at 65535 would still finish; a 16-bit counter would
    // wrap to 0 and loop on.
    for (int g = from; g <= to; ++g) {
        v.push_back(static_cast<uint16_t>(g));
    }
    return v;
}

// Several graphics can share one target, so the mapping can't be turned back.
struct Remap {
    std::vector<uint16_t> graphics;
    uint16_t to;
};

// The lists are function statics, so the returned reference stays valid. Seasons 1 and 3 have no
// list and get the empty one, which leaves their statics unchanged.
const std::vector<Remap>& SeasonRemaps(int s) {
    static const std::vector<Remap> spring = {
        {{3239}, 3204},
        {{3244}, 3142},
        {{3245}, 3144},
        {{3246, 3253}, 3146},
        {{3247}, 3150},
        {{3248}, 3149},
        {{3254, 3341, 3348}, 3371},
        {{3340}, 3369},
        {{3342}, 3262},
        {{3343}, 3263},
        {{3344}, 3264},
        {{3345}, 3207},
        {{3346}, 3128},
        {{3347}, 3375},
    };
    static const std::vector<Remap> autumn = {
        {{3204, 3248}, 6946}, {Span(3211, 3214), 3270}, {{3230, 3305}, 3391}, {{3239}, 3144}, {{3244}, 6943},
        {{3245}, 6944},       {{3246}, 6945},           {{3247}, 3341},       {{3253}, 3344}, {{3254}, 3371},
        {{3271}, 3150},       {{3278}, 3279},           {{3281}, 3282},       {{3284}, 3285}, {{3291}, 3292},
        {{3294}, 3295},       {{3297}, 3298},           {{3300}, 3301},       {{3303}, 3304}, {{3306}, 3392},
        {{3477}, 3479},       {{3481}, 3483},
    };
    static const std::vector<Remap> desolation = [] {
        std::vector<Remap> d;
        std::vector<uint16_t> bare = {3127, 3128, 3143, 3146, 3147, 3149, 3212, 3213, 3219, 3220, 3224};
        for (uint16_t g : Span(3231, 3236)) {
            bare.push_back(g);
        }
        for (uint16_t g : Span(3248, 3252)) {
            bare.push_back(g);
        }
        for (uint16_t g : {3255, 3269, 3340, 3341, 3342, 3344, 3346, 3347, 3352, 3353, 3373, 3375}) {
            bare.push_back(g);
        }
        d.push_back({bare, 7086});
        d.push_back({{3141, 3144, 3150, 3205, 3239, 3246, 3247, 3253, 3349, 3369}, 7068});
        d.push_back({{3142, 3145, 3254}, 7069});
        d.push_back({{3148}, 6934});
        d.push_back({{3204, 3211}, 7044});
        std::vector<uint16_t> stumps = {3214, 3225, 3244};
        for (uint16_t g : Span(3257, 3262)) {
            stumps.push_back(g);
        }
        stumps.push_back(3350);
        d.push_back({stumps, 7053});
        d.push_back({{3230}, 4482});
        d.push_back({{3245}, 6881});
        d.push_back({{3256}, 7402});
        d.push_back({{3271}, 6925});
        d.push_back({{3305}, 3799});
        d.push_back({{3306}, 3391});
        d.push_back({{3343}, 6940});
        d.push_back({{3345, 3348, 3351}, 4651});
        d.push_back({{3371}, 6933});
        d.push_back({{7038}, 7732});
        return d;
    }();
    static const std::vector<Remap> none;
    switch (s) {
    case 0:
        return spring;
    case 2:
        return autumn;
    case 4:
        return desolation;
    default:
        return none;
    }
}

} // namespace

// Season 1 remaps neither land nor statics, so the world shows its stored graphics until another
// season is set.
int32_t season = 1;

uint16_t SeasonRemapLand(uint16_t land) {
    if (land >= kLandCount || season < 0 || season >= kNoRemapSeason) {
        return land;
    }
    // land needs no lower check because it is unsigned; the test above keeps both indices inside
    // the tables.
    return LandTables()[static_cast<std::size_t>(season)][land];
}

uint16_t SeasonRemapStatic(uint16_t graphic) {
    // One look-up table per season, built from the lists on first use.
    static const auto tables = [] {
        std::array<std::vector<uint16_t>, 5> t;
        for (int s = 0; s < 5; ++s) {
            t[static_cast<std::size_t>(s)].resize(kLandCount);
            for (int i = 0; i < kLandCount; ++i) {
                t[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] = static_cast<uint16_t>(i);
            }
            // The first list naming a graphic wins.
            const std::vector<Remap>& remaps = SeasonRemaps(s);
            // The lists are applied from last to first, so the earliest one writes last and its
            // target stays.
            for (auto r = remaps.rbegin(); r != remaps.rend(); ++r) {
                for (uint16_t g : r->graphics) {
                    // This write has no range check: a graphic added to a list must be below
                    // 16384, the size of the table.
                    t[static_cast<std::size_t>(s)][g] = r->to;
                }
            }
        }
        return t;
    }();
    if (graphic >= kLandCount || season < 0 || season > 4) {
        return graphic;
    }
    // One look-up gives the final graphic; a target is not looked up again.
    return tables[static_cast<std::size_t>(season)][graphic];
}

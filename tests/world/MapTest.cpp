#include "render/DrawManager.h"
#include "tests/world/WorldFixture.h"
#include "world/LandTiles.h"
#include "world/ObjectPools.h"
#include "world/Seasons.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using worldtest::WorldTest;

// The forge's landscape and test ground.
constexpr int kStartX = 1496;
constexpr int kStartY = 1624;
constexpr int kGround = 200; // the test ground spans 200-215 in x and y
constexpr uint16_t kLampPost = 0x50;
constexpr uint16_t kWall = 0x10;

CObj* StaticAt(int x, int y, uint16_t graphic) {
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        if (o->x == x && o->y == y && o->graphic == graphic && !o->IsDynamic()) {
            return o;
        }
    }
    return nullptr;
}

CDrawItem* LandAt(int x, int y) {
    for (CDrawItem* i = DrawGrid::Cell(x, y); i; i = i->cellNext) {
        if (i->IsLand() && i->x == x && i->y == y) {
            return i;
        }
    }
    return nullptr;
}

int StaticsInWorld() {
    int n = 0;
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        n += !o->IsDynamic();
    }
    return n;
}

void CenterOn(int x, int y, int z) {
    MapManager::SetCenter(x, y, z, 0);
    MapManager::Update();
}

// Sets cell (x, y) of a map image made of whole block columns.
void PutMapCell(std::vector<uint8_t>& map, int x, int y, uint16_t ground, int z) {
    const size_t block = static_cast<size_t>((x >> 3) * MapManager::kBlocksHigh + (y >> 3));
    const size_t at =
        block * MapManager::kMapBlockSize + 4 + static_cast<size_t>(((y & 7) * 8 + (x & 7)) * 3);
    map[at] = static_cast<uint8_t>(ground);
    map[at + 1] = static_cast<uint8_t>(ground >> 8);
    map[at + 2] = static_cast<uint8_t>(z);
}

// Serves the image (which the caller keeps) as the map file; its blocks past the end are missing.
void ServeMapImage(const std::vector<uint8_t>& map) {
    const uint8_t* images[CDHDCache::NUM_FILES] = {};
    size_t sizes[CDHDCache::NUM_FILES] = {};
    images[CDHDCache::MAP0] = map.data();
    sizes[CDHDCache::MAP0] = map.size();
    CDHDCache::ResetForTests();
    settings.UseVerData = false;
    CDHDCache::InitFromImages(images, sizes, false, 0);
}

TEST(DistanceTest, TheLargerDifferenceAcrossTheWrappingEdges) {
    struct Case {
        int ax, ay, bx, by, distance;
    };
    const Case cases[] = {
        {5119, 0, 5120, 0, 9999}, {0, 0, 5119, 0, 1},       {0, 0, 0, 4095, 1},
        {10, 10, 13, 12, 3},      {5120, 0, 6143, 0, 1023}, {5200, 10, 5190, 4000, 3990},
        {2, 2, 5118, 4094, 4},    {100, 0, 2660, 0, 2560},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetDistance(c.ax, c.ay, c.bx, c.by), c.distance)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
    }
}

TEST(StretchedLandTest, HeightsComeFromTheFourCorners) {
    const int8_t corners[4] = {0, 10, 20, 10};
    CStretchedLandTile* t = NewStretchedLandTile(1, 5, 5, 10, corners);
    // |c1 - c3| = 0 is below |c0 - c2| = 20: the other diagonal.
    EXPECT_EQ(t->GetStandZ(), 10);
    EXPECT_EQ(t->GetMinZ(), 0);
    const int expected[8] = {5, 10, 15, 20, 15, 10, 5, 0};
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(t->GetZAt(d), expected[d]) << d;
    }
    t->Release();
}

TEST_F(WorldTest, TheStaticsWindowFollowsTheCentre) {
    CenterOn(kStartX, kStartY, 0);
    EXPECT_EQ(MapManager::WindowBlockX(), (kStartX - 18) >> 3);
    EXPECT_EQ(MapManager::WindowBlockY(), (kStartY - 18) >> 3);
    EXPECT_EQ(MapManager::LoadedBlockCount(), 36);
    CObj* lamp = StaticAt(kStartX + 2, kStartY + 2, kLampPost);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->direction, 2); // a light source takes its light number
    EXPECT_EQ(pLightHead != nullptr, true);
    const int firstCount = StaticsInWorld();
    EXPECT_GT(firstCount, 100);

    // A second centre to the south-west: the out-of-range static there reads as graphic 1,
    // and the lamp post's block left the window.
    CenterOn(kStartX - 26, kStartY + 26, 0);
    EXPECT_NE(StaticAt(kStartX - 30, kStartY + 30, 1), nullptr);
    EXPECT_EQ(StaticAt(kStartX + 2, kStartY + 2, kLampPost), nullptr);
    EXPECT_EQ(MapManager::LoadedBlockCount(), 36);
    EXPECT_FALSE(MapManager::IsBlockLoaded(((kStartX + 2) >> 3) * 512 + ((kStartY + 2) >> 3)));

    // Back again: the same statics, none doubled.
    CenterOn(kStartX, kStartY, 0);
    EXPECT_EQ(StaticsInWorld(), firstCount);
}

TEST_F(WorldTest, AWindowAtTheMapCornerReadsOnlyBlocksInsideTheMap) {
    CenterOn(18, 18, 0);
    EXPECT_EQ(MapManager::WindowBlockX(), 0);
    EXPECT_EQ(MapManager::LoadedBlockCount(), 36);
    for (int b = 0; b < 6; ++b) {
        EXPECT_TRUE(MapManager::IsBlockLoaded(b * 512 + b));
    }
    CenterOn(10, 10, 0);
    EXPECT_EQ(MapManager::WindowBlockX(), -1);
    EXPECT_EQ(MapManager::WindowBlockY(), -1);
    EXPECT_EQ(MapManager::LoadedBlockCount(), 25);
}

TEST_F(WorldTest, StaticRecordsAreMaskedIntoTheirBlockAndTheirHuesNormalised) {
    CenterOn(kGround + 8, kGround + 8, 0);
    // The record says x 9, y 12: it stands at 1, 4 of its block.
    CObj* rock = StaticAt(kGround + 8 + 1, kGround + 8 + 4, 0x30);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->hue, 1);
    CObj* bush = StaticAt(kGround + 10, kGround + 10, 0x22);
    ASSERT_NE(bush, nullptr);
    EXPECT_EQ(bush->hue, 0x8000);
}

TEST_F(WorldTest, LandCellsAreFlatUnlessTexturedAndUneven) {
    CenterOn(kGround + 8, kGround + 8, 0);
    // Equal corners, but the cell two tiles to the east is raised: stretched.
    CDrawItem* nearBump = LandAt(204, 200);
    ASSERT_NE(nearBump, nullptr);
    EXPECT_NE(dynamic_cast<CStretchedLandTile*>(nearBump), nullptr);
    CDrawItem* open = LandAt(210, 210);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(dynamic_cast<CStretchedLandTile*>(open), nullptr);
    // Void land has no texture: flat even beside the ground's raised cell.
    EXPECT_EQ(dynamic_cast<CStretchedLandTile*>(LandAt(199, 199)), nullptr);
    EXPECT_EQ(static_cast<CLandTile*>(open)->graphic, 1);
    EXPECT_EQ(DrawGrid::Count() >= 37 * 37, true);

    // The same ground with an untextured grass: flat.
    MapManager::Invalidate();
    TileData::MutableLand(1).texture = 0;
    CenterOn(kGround + 8, kGround + 8, 0);
    EXPECT_EQ(dynamic_cast<CStretchedLandTile*>(LandAt(204, 200)), nullptr);
}

TEST_F(WorldTest, CornerHeightsAndLandTiles) {
    const CornerZ c = MapManager::GetCornerZ(205, 200);
    EXPECT_EQ(c.z[0], 0);
    EXPECT_EQ(c.z[1], 10);
    EXPECT_EQ(c.z[2], 0);
    EXPECT_EQ(c.z[3], 0);
    const CornerZ outside = MapManager::GetCornerZ(-1, 5);
    EXPECT_EQ(outside.z[1], 0);
    EXPECT_EQ(MapManager::GetLandTile(210, 210), 1);
    EXPECT_EQ(MapManager::GetLandTile(6144, 0), MapManager::kOffMapLand);
}

TEST_F(WorldTest, ScrollingAcrossTheWrapMovesEverythingByTheWorldWidth) {
    CenterOn(5119, 100, 0);
    CDrawItem* edge = LandAt(5119, 100);
    ASSERT_NE(edge, nullptr);
    MapManager::Scroll(1, 0, 0);
    EXPECT_EQ(MapManager::CenterX(), 0);
    EXPECT_EQ(edge->x, -1);
    EXPECT_EQ(LandAt(-1, 100), edge);
    MapManager::Update();
    EXPECT_EQ(LandAt(18, 100) != nullptr, true);
    MapManager::Scroll(-1, -101, 0);
    EXPECT_EQ(MapManager::CenterX(), 5119);
    EXPECT_EQ(MapManager::CenterY(), 4095);
}

TEST_F(WorldTest, TheNonWrappingPartShowsTheEdgeLandBeyondItself) {
    CenterOn(5125, 100, 0);
    CDrawItem* beyond = LandAt(5110, 100);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(static_cast<CLandTile*>(beyond)->graphic, MapManager::kBeyondEdgeLand);
}

TEST_F(WorldTest, LineOfSightIsCutByAnImpassableWall) {
    CenterOn(kGround + 8, kGround + 8, 0);
    ASSERT_NE(StaticAt(kGround + 8, kGround + 5, kWall), nullptr);
    // Neighbours test no point between them.
    EXPECT_TRUE(MapManager::LineOfSight(207, 205, 0, 208, 205, 0, 0x40));
    EXPECT_FALSE(MapManager::LineOfSight(206, 205, 0, 210, 205, 0, 0x40));
    EXPECT_FALSE(MapManager::LineOfSight(210, 205, 5, 206, 205, 5, 0x40));
    EXPECT_TRUE(MapManager::LineOfSight(206, 205, 0, 210, 205, 0, 0x200));
    // Over the wall's top.
    EXPECT_TRUE(MapManager::LineOfSight(206, 205, 40, 210, 205, 40, 0x40));
    // Beside it.
    EXPECT_TRUE(MapManager::LineOfSight(206, 210, 0, 210, 210, 0, 0x40));
    EXPECT_TRUE(MapManager::LineOfSight(5, 5, 5, 5, 5, 5, 0x40));
}

TEST_F(WorldTest, ZLimitModeComesOnUnderTheLandAndGoesOffAbove) {
    int cleared = 0;
    GetWorldHooks().ClearGameArea = [&] { ++cleared; };
    // The hill's top: land at height 30.
    const int hx = kStartX - 16;
    const int hy = kStartY + 14;
    CenterOn(hx, hy, 0);
    EXPECT_TRUE(MapManager::ZLimitMode());
    EXPECT_EQ(MapManager::ZLimit(), 16);
    EXPECT_EQ(cleared, 1);
    MapManager::SetCenter(hx, hy, 4, 0);
    MapManager::UpdateZLimit();
    EXPECT_EQ(MapManager::ZLimit(), 20);
    EXPECT_EQ(cleared, 1);
    MapManager::SetCenter(hx, hy, 30, 0);
    MapManager::UpdateZLimit();
    EXPECT_FALSE(MapManager::ZLimitMode());
}

TEST_F(WorldTest, AWorldResetForgetsTheWindowAndItsStatics) {
    CenterOn(kStartX, kStartY, 0);
    const int inUse = ObjectPools::Statics().inUse;
    EXPECT_GT(StaticsInWorld(), 0);
    MapManager::Invalidate();
    EXPECT_EQ(StaticsInWorld(), 0);
    EXPECT_LT(ObjectPools::Statics().inUse, inUse);
    EXPECT_EQ(MapManager::LoadedBlockCount(), 0);
    EXPECT_EQ(DrawGrid::Count(), 0);
    EXPECT_EQ(MapManager::MapNumber(), -1);
}

TEST_F(WorldTest, TheWindowIsLoadedWhenThePlayerIsInTheWorld) {
    MakePlayer(kStartX, kStartY, 0);
    MapManager::SetCenter(kStartX, kStartY, 0, 0);
    EXPECT_EQ(MapManager::LoadedBlockCount(), 36);
    MapManager::Scroll(8, 0, 0);
    EXPECT_EQ(MapManager::WindowBlockX(), ((kStartX + 8 - 18) >> 3));
    EXPECT_EQ(MapManager::LoadedBlockCount(), 36);
}

TEST_F(WorldTest, AStaticsBlockReadsRightWhenTheArtOfItsStaticsFillsTheBlockCache) {
    // Placing each static reads its art through the same block cache; art that fills the cache
    // evicts the statics block, and art of its size takes its place, while the block's records
    // are still being read.
    constexpr int kStatics = 4000;
    constexpr int kGraphics = 80;
    constexpr uint16_t kFirstGraphic = 100;
    constexpr size_t kArtBytes = kStatics * MapManager::kStaticRecordSize;
    constexpr int kBlockX = 10;
    constexpr int kBlockY = 10;
    constexpr int kBlock = kBlockX * MapManager::kBlocksHigh + kBlockY;
    auto put32 = [](std::vector<uint8_t>& v, uint32_t n) {
        for (int i = 0; i < 4; ++i) {
            v.push_back(static_cast<uint8_t>(n >> (8 * i)));
        }
    };
    static std::vector<uint8_t> staticsIndex;
    static std::vector<uint8_t> statics;
    static std::vector<uint8_t> artIndex;
    static std::vector<uint8_t> art;
    staticsIndex.clear();
    statics.clear();
    artIndex.clear();
    art.clear();
    using Placed = std::tuple<int, int, int, int>; // x, y, z, graphic
    std::vector<Placed> expected;
    for (int i = 0; i < kStatics; ++i) {
        const uint16_t g = static_cast<uint16_t>(kFirstGraphic + i % kGraphics);
        const int z = i % 100;
        statics.insert(statics.end(),
                       {static_cast<uint8_t>(g), static_cast<uint8_t>(g >> 8), static_cast<uint8_t>(i & 7),
                        static_cast<uint8_t>((i >> 3) & 7), static_cast<uint8_t>(z), 0, 0});
        expected.emplace_back(kBlockX * 8 + (i & 7), kBlockY * 8 + ((i >> 3) & 7), z,
                              SeasonRemapStatic(g) & kGraphicMask);
    }
    for (int b = 0; b <= kBlock; ++b) {
        put32(staticsIndex, b == kBlock ? 0 : 0xFFFFFFFF);
        put32(staticsIndex, b == kBlock ? static_cast<uint32_t>(statics.size()) : 0);
        put32(staticsIndex, 0);
    }
    const int lastArt = 0x4000 + kFirstGraphic + kGraphics;
    for (int a = 0; a < lastArt; ++a) {
        const bool present = a >= 0x4000 + kFirstGraphic;
        put32(artIndex, present ? static_cast<uint32_t>(art.size()) : 0xFFFFFFFF);
        put32(artIndex, present ? static_cast<uint32_t>(kArtBytes) : 0);
        put32(artIndex, 0);
        if (present) {
            art.resize(art.size() + kArtBytes, 0xAB);
        }
    }
    const uint8_t* images[CDHDCache::NUM_FILES] = {};
    size_t sizes[CDHDCache::NUM_FILES] = {};
    images[CDHDCache::STAIDX0] = staticsIndex.data();
    sizes[CDHDCache::STAIDX0] = staticsIndex.size();
    images[CDHDCache::STATICS0] = statics.data();
    sizes[CDHDCache::STATICS0] = statics.size();
    images[CDHDCache::ARTIDX] = artIndex.data();
    sizes[CDHDCache::ARTIDX] = artIndex.size();
    images[CDHDCache::ART] = art.data();
    sizes[CDHDCache::ART] = art.size();
    CDHDCache::ResetForTests();
    settings.UseVerData = false;
    CDHDCache::InitFromImages(images, sizes, true, 1);

    MapManager::SetCenter(kBlockX * 8 + 4, kBlockY * 8 + 4, 0, 0);
    MapManager::LoadStatics();
    std::vector<Placed> placed;
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        if (!o->IsDynamic()) {
            placed.emplace_back(o->x, o->y, o->z, o->graphic);
        }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed.size(), expected.size());
    EXPECT_TRUE(placed == expected);
}

TEST_F(WorldTest, AWorldResetReleasesWhatTheGridsPurgeReleases) {
    CenterOn(kStartX, kStartY, 0);
    CPlayerMobile* player = MakePlayer(kStartX, kStartY, 0);
    CDynamicObj* item = NewDynamicObj(0x40000100, kLampPost, 0);
    item->AddToWorld(kStartX + 1, kStartY, 0);
    static CMobile* member = nullptr;
    member = new CMobile(0x120, 400, 0);
    member->AddToWorld(kStartX + 2, kStartY, 0);
    DrawManager::SetPurgeHooks([](const CDrawItem* i) { return i == member; });
    ASSERT_TRUE(item->inDrawList);
    MapManager::Invalidate();
    // The item goes, the party member is only unlinked, the player is listed again alone.
    EXPECT_FALSE(CValidatedObject::IsLive(item));
    EXPECT_TRUE(CValidatedObject::IsLive(member));
    EXPECT_FALSE(member->inDrawList);
    EXPECT_TRUE(player->inDrawList);
    EXPECT_EQ(DrawGrid::Count(), 1);
    EXPECT_EQ(StaticsInWorld(), 0);
    DrawManager::SetPurgeHooks(nullptr);
    member->Release();
}

// Everything the drawing reads from the grid, cell by cell in list order, and the statics of the
// world (in any order).
struct ViewPicture {
    std::vector<std::string> cells;
    std::vector<std::string> statics;
    bool operator==(const ViewPicture&) const = default;
};

ViewPicture PictureOfTheView() {
    ViewPicture p;
    for (int cy = 0; cy < DrawGrid::kCells; ++cy) {
        for (int cx = 0; cx < DrawGrid::kCells; ++cx) {
            std::ostringstream s;
            for (const CDrawItem* i = DrawGrid::Head(cx, cy); i; i = i->cellNext) {
                s << i->x << ',' << i->y << ',' << i->z << " key " << i->drawKey << " rect " << i->rect.left
                  << ',' << i->rect.top << ',' << i->rect.right << ',' << i->rect.bottom;
                if (const auto* t = dynamic_cast<const CStretchedLandTile*>(i)) {
                    s << " stretched " << t->graphic << " back " << t->backFacing;
                    for (int c = 0; c < 4; ++c) {
                        s << ' ' << int{t->cornerZ[c]} << '/' << t->cornerShade[c];
                    }
                    for (int c = 0; c < 6; ++c) {
                        s << ' ' << t->triangles[c];
                    }
                    s << " top " << t->topCorner[0] << t->topCorner[1];
                } else if (const auto* l = dynamic_cast<const CLandTile*>(i)) {
                    s << " land " << l->graphic;
                } else if (const auto* o = dynamic_cast<const CObj*>(i)) {
                    s << " object " << o->graphic << " hue " << o->hue << " dir " << int{o->direction};
                }
                s << ';';
            }
            p.cells.push_back(s.str());
        }
    }
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        if (!o->IsDynamic()) {
            std::ostringstream s;
            s << o->graphic << ' ' << o->x << ',' << o->y << ',' << o->z << ' ' << o->hue << ' '
              << o->inDrawList;
            p.statics.push_back(s.str());
        }
    }
    std::sort(p.statics.begin(), p.statics.end());
    return p;
}

TEST_F(WorldTest, AJumpThatKeepsCellsGivesTheSameViewAsAFullRebuild) {
    struct Jump {
        int fromX, fromY, toX, toY;
    };
    const Jump jumps[] = {
        {kStartX, kStartY, kStartX + 1, kStartY},          // one step
        {kStartX, kStartY, kStartX - 1, kStartY - 1},      // one step diagonally
        {kStartX, kStartY, kStartX + 8, kStartY},          // one statics block
        {kStartX, kStartY, kStartX - 13, kStartY + 21},    // a few blocks, both axes
        {kStartX, kStartY, kStartX + 36, kStartY - 36},    // one land column and row kept
        {kStartX, kStartY, kStartX + 37, kStartY},         // no land kept, the grid kept
        {kStartX, kStartY, kStartX - 63, kStartY + 5},     // one grid column kept
        {kStartX, kStartY, kStartX + 64, kStartY},         // nothing kept
        {kStartX, kStartY, kStartX + 700, kStartY - 900},  // far
        {kGround + 8, kGround + 8, kGround + 20, kGround}, // the test ground's slopes
        {kGround + 20, kGround, kGround + 8, kGround + 8}, // onto them
        {kStartX, kStartY, kStartX, kStartY},              // in place
        {5110, 100, 5100, 110},                            // beside the wrap seam
        {5110, 4090, 3, 2},                                // across the seam's corner
        {5, 5, 5115, 4093},                                // and back
        {5125, 100, 5140, 90},                             // the part that does not wrap
        {5140, 90, 5100, 90},                              // out of it
    };
    for (const Jump& j : jumps) {
        MapManager::Invalidate();
        CenterOn(j.fromX, j.fromY, 0);
        CenterOn(j.toX, j.toY, 0);
        const ViewPicture kept = PictureOfTheView();
        MapManager::Invalidate();
        CenterOn(j.toX, j.toY, 0);
        const ViewPicture rebuilt = PictureOfTheView();
        EXPECT_EQ(kept.statics, rebuilt.statics)
            << j.fromX << "," << j.fromY << " -> " << j.toX << "," << j.toY;
        for (size_t c = 0; c < kept.cells.size(); ++c) {
            ASSERT_EQ(kept.cells[c], rebuilt.cells[c]) << j.fromX << "," << j.fromY << " -> " << j.toX << ","
                                                       << j.toY << ", cell " << c % 64 << "," << c / 64;
        }
    }
}

TEST_F(WorldTest, EveryLandCellFollowsTheMapAwayFromAndAtTheMapsEdges) {
    // A map of our own, columns and rows 0-63: random heights and grounds, few enough heights
    // that level patches of sixteen cells come up as well as slopes.
    constexpr int kSide = 64;
    constexpr int kBlocks = kSide / 8 * MapManager::kBlocksHigh;
    constexpr uint16_t kTextured = 1;
    constexpr uint16_t kUntextured = 2;
    TileData::MutableLand(kUntextured).texture = 0;
    static std::vector<uint8_t> map;
    map.assign(static_cast<size_t>(kBlocks) * MapManager::kMapBlockSize, 0);
    int8_t heights[kSide][kSide];
    uint16_t grounds[kSide][kSide];
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            heights[y][x] = next() % 6 == 0 ? static_cast<int8_t>(next() % 3 * 5 - 5) : 0;
            grounds[y][x] = next() % 8 == 0 ? kUntextured : kTextured;
            PutMapCell(map, x, y, grounds[y][x], heights[y][x]);
        }
    }
    ServeMapImage(map);

    // The map past our own columns reads as level ground 0.
    auto height = [&](int x, int y) { return x < kSide && y < kSide ? heights[y][x] : int8_t{0}; };
    auto ground = [&](int x, int y) { return x < kSide && y < kSide ? grounds[y][x] : uint16_t{0}; };
    auto onMap = [](int x, int y) {
        return x >= 0 && x < MapManager::kMapWidth && y >= 0 && y < MapManager::kMapHeight;
    };
    // What the map says of cell (x, y): a textured cell is stretched unless its corners and the
    // sixteen cells around them are level, where a cell off the map met before the first one that
    // differs counts as level.
    auto expected = [&](int x, int y) {
        const int x1 = (x + 1) % MapManager::kMapWidth;
        const int y1 = (y + 1) % MapManager::kMapHeight;
        const int8_t c[4] = {height(x, y), height(x1, y), height(x1, y1), height(x, y1)};
        bool level = c[0] == c[1] && c[0] == c[2] && c[0] == c[3];
        for (int ny = y - 1; ny <= y + 2 && level; ++ny) {
            for (int nx = x - 1; nx <= x + 2 && level; ++nx) {
                if (!onMap(nx, ny)) {
                    ny = y + 3; // level, whatever follows
                    break;
                }
                level = height(nx, ny) == c[0];
            }
        }
        std::ostringstream s;
        if (TileData::Land(ground(x, y)).texture != 0 && !level) {
            s << "stretched z " << ((c[0] + c[1] + c[2] + c[3]) >> 2);
            for (int8_t z : c) {
                s << ' ' << int{z};
            }
        } else {
            s << "flat " << ground(x, y) << " z " << int{c[0]};
        }
        return s.str();
    };
    auto made = [](int x, int y) {
        std::ostringstream s;
        const CDrawItem* item = LandAt(x, y);
        if (const auto* t = dynamic_cast<const CStretchedLandTile*>(item)) {
            s << "stretched z " << t->z;
            for (int8_t z : t->cornerZ) {
                s << ' ' << int{z};
            }
        } else if (const auto* l = dynamic_cast<const CLandTile*>(item)) {
            s << "flat " << l->graphic << " z " << l->z;
        }
        return s.str();
    };
    // Centres well inside the map, at the map's top and left edges, where the view reaches past
    // the map or its ring of neighbours just does or does not, and beside the seam of the
    // wrapping part, where the view's cells run on from the map's first columns.
    const int r = MapManager::kViewRadius;
    const int seam = MapManager::kWrapWidth;
    const int centres[][2] = {{32, 32},       {32, r + 1},        {32, r},        {r + 1, 32},   {r, 32},
                              {r - 3, r - 5}, {seam - r - 1, 40}, {seam - r, 40}, {seam - 8, 30}};
    for (const auto& centre : centres) {
        MapManager::Invalidate();
        CenterOn(centre[0], centre[1], 0);
        for (int y = std::max(0, centre[1] - r); y <= centre[1] + r; ++y) {
            for (int x = std::max(0, centre[0] - r); x <= centre[0] + r; ++x) {
                ASSERT_EQ(made(x, y), expected(x % seam, y))
                    << "cell " << x << "," << y << " seen from " << centre[0] << "," << centre[1];
            }
        }
    }
}

TEST_F(WorldTest, SlopesBesideTheWrapSeamAreLitAsTheSameSlopesInsideTheMap) {
    // A map of our own: the same uneven ground across the seam (rows 4094-4095 and 0-6) and in
    // the middle of the map (rows 98-106), columns 5-15.
    constexpr int kBlocks = 4 * MapManager::kBlocksHigh; // columns 0-31
    static std::vector<uint8_t> map;
    map.assign(static_cast<size_t>(kBlocks) * MapManager::kMapBlockSize, 0);
    auto put = [](int x, int y, int z) { PutMapCell(map, x, y, 1, z); }; // grass, textured
    for (int row = 0; row <= 8; ++row) {
        for (int x = 5; x <= 15; ++x) {
            const int z = (x * 7 + row * 13) % 5 * 3;
            put(x, (4094 + row) % MapManager::kMapHeight, z);
            put(x, 98 + row, z);
        }
    }
    ServeMapImage(map);

    using Shades = std::vector<int>;
    auto shadesAt = [](int x, int y) {
        const auto* t = dynamic_cast<const CStretchedLandTile*>(LandAt(x, y));
        return t ? Shades(t->cornerShade, t->cornerShade + 4) : Shades{};
    };
    // Seen from just south of the seam, rows 4095 and 0 are the cells at y -1 and 0.
    CenterOn(10, 5, 0);
    std::vector<Shades> seam;
    for (int y = -1; y <= 0; ++y) {
        for (int x = 7; x <= 13; ++x) {
            seam.push_back(shadesAt(x, y));
        }
    }
    MapManager::Invalidate();
    CenterOn(10, 103, 0);
    std::vector<Shades> inside;
    bool lit = false;
    for (int y = 99; y <= 100; ++y) {
        for (int x = 7; x <= 13; ++x) {
            inside.push_back(shadesAt(x, y));
            ASSERT_EQ(inside.back().size(), 4u) << x << "," << y;
            lit = lit || inside.back() != Shades{5, 5, 5, 5};
        }
    }
    EXPECT_TRUE(lit);
    EXPECT_EQ(seam, inside);
}

} // namespace

// The draw grid: the draw order, insertion and removal by draw key, drawing cell by cell into a
// clip, picking, the purge after a scroll, and the slices of tall figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "render/CBigMobComponent.h"
#include "render/CDrawItem.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/StaticArt.h"
#include "tests/support/ReportLog.h"

namespace {

std::vector<std::string>* drawLog = nullptr;

// A drawn item with a chosen key, kind and rect; draws are logged by name.
class TestItem : public CDrawItem {
public:
    TestItem(std::string n, int tx, int ty, int key, bool land = false)
        : name(std::move(n)), key(key), land(land) {
        x = static_cast<int16_t>(tx);
        y = static_cast<int16_t>(ty);
    }
    int ComputeDrawKey() const override { return key; }
    bool IsLand() const override { return land; }
    bool IsObject() const override { return !land; }
    bool IsDynamic() const override { return dynamic; }
    bool IsPlayer() const override { return player; }
    bool IsHidden() const override { return !inDrawList || hidden; }
    bool RectStaysWhileListed() const override { return stays; }
    bool HitTest(int px, int py) const override {
        ++hitTests;
        return CDrawItem::HitTest(px, py);
    }
    void ComputeScreenRect() override {
        if (fixedRect) {
            rect = *fixedRect;
        } else {
            rect = Rect{column * 22 - 22, row * 22, column * 22 + 22, row * 22 + 44};
        }
    }
    void Draw(const Rect&) override {
        if (drawLog) {
            drawLog->push_back(name);
        }
    }
    void Release() override {
        ++releases;
        CDrawItem::RemoveFromDrawList();
    }

    std::string name;
    int key;
    bool land;
    bool dynamic = false;
    bool player = false;
    bool hidden = false;
    bool stays = false;
    mutable int hitTests = 0;
    const Rect* fixedRect = nullptr;
    int releases = 0;
};

std::vector<std::string> CellNames(int x, int y) {
    std::vector<std::string> names;
    for (CDrawItem* i = DrawGrid::Cell(x, y); i; i = i->cellNext) {
        names.push_back(static_cast<TestItem*>(i)->name);
    }
    return names;
}

class DrawGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrawGrid::ResetForTests();
        DrawManager::ResetForTests();
        DrawManager::Reset();
        ResetDirtyRects();
        GraphicManager::projection = GraphicManager::Projection{};
        drawLog = &log;
    }
    void TearDown() override {
        drawLog = nullptr;
        DrawGrid::ResetForTests();
        DrawManager::ResetForTests();
        GraphicManager::projection = GraphicManager::Projection{};
        ResetDirtyRects();
    }
    std::vector<std::string> log;
};

TEST_F(DrawGridTest, TheDrawOrderHoldsTheWindowCellsByDiagonalThenColumn) {
    const uint16_t* order = DrawOrder();
    std::set<int> seen;
    for (int i = 0; i < kDrawOrderCount; ++i) {
        const int dx = order[i] & 63;
        const int dy = order[i] >> 6;
        EXPECT_GT(dx - dy, -30);
        EXPECT_LT(dx - dy, 30);
        EXPECT_GT(dx + dy, 30);
        EXPECT_LT(dx + dy, 98);
        EXPECT_TRUE(seen.insert(order[i]).second);
        if (i > 0) {
            const int pdx = order[i - 1] & 63;
            const int pdy = order[i - 1] >> 6;
            EXPECT_TRUE(pdx + pdy < dx + dy || (pdx + pdy == dx + dy && pdx < dx)) << i;
        }
    }
    // Every cell inside the bounds is there.
    int inside = 0;
    for (int dy = 0; dy < 64; ++dy) {
        for (int dx = 0; dx < 64; ++dx) {
            inside += dx - dy > -30 && dx - dy < 30 && dx + dy > 30 && dx + dy < 98;
        }
    }
    EXPECT_EQ(inside, kDrawOrderCount);
}

TEST_F(DrawGridTest, InsertionKeepsEachCellSortedWithLandFirstAmongEqualKeys) {
    struct Step {
        const char* name;
        int key;
        bool land;
    };
    // Inserted in this order into one cell; the expected list after all of them.
    const Step steps[] = {{"static5", 5, false}, {"land5", 5, true},     {"mobile6", 6, false},
                          {"low", -2, false},    {"static5b", 5, false}, {"land5b", 5, true}};
    std::vector<std::unique_ptr<TestItem>> items;
    for (const Step& s : steps) {
        items.push_back(std::make_unique<TestItem>(s.name, 100, 100, s.key, s.land));
        items.back()->AddToDrawList();
    }
    EXPECT_EQ(CellNames(100, 100),
              (std::vector<std::string>{"low", "land5", "land5b", "static5", "static5b", "mobile6"}));
    // Keys ascend and every back link mirrors the forward one.
    const CDrawItem* prev = nullptr;
    for (CDrawItem* i = DrawGrid::Cell(100, 100); i; i = i->cellNext) {
        EXPECT_EQ(i->cellPrev, prev);
        if (prev) {
            EXPECT_LE(prev->drawKey, i->drawKey);
        }
        prev = i;
    }
    // Removal from the head, the middle and the tail keeps the order.
    items[3]->RemoveFromDrawList(); // low (head)
    items[4]->RemoveFromDrawList(); // static5b (middle)
    items[2]->RemoveFromDrawList(); // mobile6 (tail)
    EXPECT_EQ(CellNames(100, 100), (std::vector<std::string>{"land5", "land5b", "static5"}));
    // Re-adding a listed item moves it to its new key's place.
    items[0]->key = 1;
    items[0]->AddToDrawList();
    EXPECT_EQ(CellNames(100, 100), (std::vector<std::string>{"static5", "land5", "land5b"}));
    EXPECT_FALSE(items[3]->inDrawList);
    EXPECT_EQ(items[3]->cellNext, nullptr);
}

TEST_F(DrawGridTest, ReAddingDirtiesTheOldRectAndThenTheNewOne) {
    TestItem item("a", 10, 10, 0);
    const int column = 10 - 10 + kProjectionColumnOffset;
    GraphicManager::projection.viewScrollX = column * 22 - 300;
    GraphicManager::projection.viewScrollY = 20 * 22 - 200;
    item.AddToDrawList();
    ASSERT_EQ(DirtyRectCount(), 1);
    const Rect first = DirtyRectAt(0);
    EXPECT_EQ(first, (Rect{278, 200, 322, 244}));
    ResetDirtyRects();
    item.x = 11;
    item.AddToDrawList();
    // The old rect and the new one (one tile down-right: 22 right, 22 down).
    Rect all{};
    for (int i = 0; i < DirtyRectCount(); ++i) {
        Rect r = DirtyRectAt(i);
        RectUnion(&all, &r);
    }
    EXPECT_EQ(all, (Rect{278, 200, 344, 266}));
}

TEST_F(DrawGridTest, ARemovalFromAWrongHeadIsLoggedAndRepairedByAScan) {
    testsupport::ReportLog reports;
    TestItem a("a", 3, 3, 0);
    a.AddToDrawList();
    // Something moved the head under the item's feet.
    DrawGrid::Head(3, 3) = nullptr;
    DrawGrid::Head(7, 7) = &a;
    a.RemoveFromDrawList();
    EXPECT_EQ(DrawGrid::Cell(7, 7), nullptr);
    EXPECT_FALSE(a.inDrawList);
    EXPECT_EQ(reports.Count("CDrawItem::RemoveFromDrawList(): code would have asserted because "
                            "'DrawMapThingie::table[locY][locX] == this' evaluates to 0."),
              1);
}

TEST_F(DrawGridTest, DrawRectWalksTheCellsBackToFrontAndDrawsItemsTouchingTheClip) {
    // The window base is (0, 0): window cell (dx, dy) is grid cell (dx, dy).
    TestItem back("back", 20, 20, 0);     // dx + dy = 40
    TestItem front("front", 30, 30, 0);   // 60
    TestItem side("side", 31, 29, 0);     // 60, later column
    TestItem outside("outside", 5, 5, 0); // 10: not in the draw order
    TestItem hidden("hidden", 25, 25, 0);
    hidden.hidden = true;
    const Rect everywhere{-100000, -100000, 1000000, 1000000};
    for (TestItem* i : {&front, &side, &back, &outside, &hidden}) {
        i->fixedRect = &everywhere;
        i->AddToDrawList();
    }
    DrawManager::DrawRect(Rect{0, 0, 10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"back", "front", "side"}));

    // An item whose rect only touches the clip's edge is drawn; one a pixel away is not.
    log.clear();
    const Rect touching{10, 0, 20, 10};
    const Rect apart{11, 0, 20, 10};
    back.fixedRect = &touching;
    back.AddToDrawList();
    front.fixedRect = &apart;
    front.AddToDrawList();
    side.RemoveFromDrawList();
    DrawManager::DrawRect(Rect{0, 0, 10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"back"}));
}

// What drawing and picking must find, by reading every item of every cell in the draw order.
struct GridOracle {
    static bool Reaches(const Rect& r, const Rect& clip) {
        return !(clip.bottom < r.top || clip.top > r.bottom || clip.right < r.left || clip.left > r.right);
    }
    template <typename Fn> static void ForEachCell(Fn&& fn) {
        const uint16_t* order = DrawOrder();
        for (int e = 0; e < kDrawOrderCount; ++e) {
            fn((DrawManager::BaseX() + (order[e] & 63)) & 63, (DrawManager::BaseY() + (order[e] >> 6)) & 63);
        }
    }
    static std::vector<std::string> Drawn(const std::vector<Rect>& clips) {
        std::vector<std::string> names;
        ForEachCell([&](int cx, int cy) {
            for (CDrawItem* i = DrawGrid::Head(cx, cy); i; i = i->cellNext) {
                for (const Rect& clip : clips) {
                    if (Reaches(i->rect, clip) && !i->IsHidden()) {
                        names.push_back(static_cast<TestItem*>(i)->name);
                    }
                }
            }
        });
        return names;
    }
    static CDrawItem* Picked(int px, int py, bool skipLand) {
        CDrawItem* found = nullptr;
        ForEachCell([&](int cx, int cy) {
            for (CDrawItem* i = DrawGrid::Head(cx, cy); i; i = i->cellNext) {
                const Rect& r = i->rect;
                if (px >= r.left && px < r.right && py >= r.top && py < r.bottom && !i->IsHidden() &&
                    !(skipLand && i->IsLand())) {
                    found = i; // later cells, and later items of a cell, cover earlier ones
                }
            }
        });
        return found;
    }
};

// The walks skip cells whose items all keep their rects while listed, by the box those rects
// were found in. Whatever is listed, moved, taken out or changed, they must draw and pick
// exactly what reading every item finds: a random grid of land, objects and figures (whose
// rects move while listed), changed between rounds, with the view's base moved too.
TEST_F(DrawGridTest, SkippedCellsAreExactlyThoseWhoseItemsMissTheClipOrPoint) {
    std::mt19937 random(29);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<std::unique_ptr<TestItem>> items;
    std::vector<std::unique_ptr<Rect>> rects; // the rects items point at
    // Half the coordinates on the 22-pixel steps that land rects and spans use.
    auto coordinate = [&](int low, int high) {
        const int v = between(low, high);
        return between(0, 1) == 0 ? v - v % 22 : v;
    };
    auto randomRect = [&]() {
        const int left = coordinate(-200, 2000);
        const int top = coordinate(-300, 1600);
        rects.push_back(
            std::make_unique<Rect>(Rect{left, top, left + coordinate(0, 300), top + coordinate(0, 300)}));
        return rects.back().get();
    };
    auto place = [&](TestItem& item) {
        item.x = static_cast<int16_t>(DrawManager::LastBaseX() + between(0, 63));
        item.y = static_cast<int16_t>(DrawManager::LastBaseY() + between(0, 63));
        item.fixedRect = between(0, 2) == 0 ? nullptr : randomRect();
        item.AddToDrawList();
    };
    DrawManager::Scroll(40, 40);
    for (int n = 0; n < 900; ++n) {
        const int kind = between(0, 9);
        items.push_back(std::make_unique<TestItem>("i" + std::to_string(n), 0, 0, between(-3, 3), kind < 5));
        items.back()->stays = kind < 8; // land and objects stay; figures do not
        items.back()->hidden = between(0, 20) == 0;
        place(*items.back());
    }
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        for (int change = 0; change < 60; ++change) {
            TestItem& item = *items[static_cast<size_t>(between(0, static_cast<int>(items.size()) - 1))];
            switch (between(0, 3)) {
            case 0:
                place(item); // listed again elsewhere, maybe with another rect
                break;
            case 1:
                item.RemoveFromDrawList();
                break;
            case 2:
                if (!item.stays && item.inDrawList) {
                    item.rect = *randomRect(); // a figure moves its rect while listed
                }
                break;
            default:
                item.hidden = !item.hidden;
                break;
            }
        }
        if (round % 10 == 9) {
            DrawManager::Scroll(40 + between(-5, 5), 40 + between(-5, 5)); // cells leave and come
        }
        std::vector<Rect> clips;
        for (int c = between(1, 9); c > 0; --c) {
            clips.push_back(*randomRect());
        }
        log.clear();
        std::vector<ptrdiff_t> offsets(clips.size(), 0);
        DrawManager::DrawRects(clips.data(), offsets.data(), static_cast<int>(clips.size()));
        ASSERT_EQ(log, GridOracle::Drawn(clips));
        log.clear();
        DrawManager::DrawRect(clips[0]);
        ASSERT_EQ(log, GridOracle::Drawn({clips[0]}));
        for (int p = 0; p < 20; ++p) {
            const int px = coordinate(-100, 2000);
            const int py = coordinate(-200, 1600);
            const bool skipLand = between(0, 1) == 1;
            ASSERT_EQ(DrawManager::PickItemAt(px, py, skipLand), GridOracle::Picked(px, py, skipLand))
                << px << "," << py;
        }
    }
}

TEST_F(DrawGridTest, PickingReturnsTheTopItemAndTheNearestLand) {
    const Rect box{0, 0, 50, 50};
    TestItem land("land", 20, 20, 0, true);
    TestItem low("low", 20, 20, 1);
    TestItem top("top", 20, 20, 2);
    TestItem later("later", 21, 20, 0); // a later cell covers the same pixels
    for (TestItem* i : {&land, &low, &top, &later}) {
        i->fixedRect = &box;
        i->AddToDrawList();
    }
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &later);
    later.RemoveFromDrawList();
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &top);
    top.hidden = true;
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &low);
    low.RemoveFromDrawList();
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &land);
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, true), nullptr);
    EXPECT_EQ(DrawManager::PickItemAt(60, 10, false), nullptr);

    // The nearest land centre wins.
    const Rect right{40, 0, 90, 50};
    TestItem land2("land2", 20, 21, 0, true);
    land2.fixedRect = &right;
    land2.AddToDrawList();
    EXPECT_EQ(DrawManager::PickLandTileAt(20, 20), &land);
    EXPECT_EQ(DrawManager::PickLandTileAt(48, 20), &land2);
    EXPECT_EQ(DrawManager::GetTopItemInCell(20, 21), &land2);
}

TEST_F(DrawGridTest, APickAtTheSamePointLooksAgainOnlyWhenSomethingChangedThere) {
    const Rect box{0, 0, 50, 50};
    const Rect away{200, 200, 250, 250};
    TestItem under("under", 20, 20, 0);
    TestItem elsewhere("elsewhere", 30, 30, 0);
    under.fixedRect = &box;
    elsewhere.fixedRect = &away;
    under.AddToDrawList();
    elsewhere.AddToDrawList();
    ASSERT_EQ(DrawManager::PickItemAt(10, 10, false), &under);
    const int looks = under.hitTests;

    // Asked again with nothing changed, or with changes away from the point: no new look.
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &under);
    elsewhere.AddToDrawList();
    DirtyRect(Rect{100, 100, 120, 120});
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &under);
    EXPECT_EQ(under.hitTests, looks);

    // A redraw over the point, another point, or the same point without land: looked at again.
    DirtyRect(Rect{5, 5, 15, 15});
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &under);
    EXPECT_EQ(under.hitTests, looks + 1);
    EXPECT_EQ(DrawManager::PickItemAt(11, 10, false), &under);
    EXPECT_EQ(DrawManager::PickItemAt(11, 10, true), &under);
    EXPECT_EQ(under.hitTests, looks + 3);

    // An item that arrives over the point is found; once it is deleted, the one below again
    // (the answer that named it is forgotten with it).
    {
        TestItem over("over", 21, 20, 0);
        over.fixedRect = &box;
        over.AddToDrawList();
        EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &over);
        over.hidden = true; // hidden without a redraw: not given out again
        EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &under);
        over.hidden = false;
        over.AddToDrawList();
        EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &over);
    }
    EXPECT_EQ(DrawManager::PickItemAt(10, 10, false), &under);
}

TEST_F(DrawGridTest, ScrollPurgesExactlyTheCellsThatLeaveTheWindow) {
    DrawManager::Scroll(1000, 1000);
    ASSERT_EQ(DrawManager::LastBaseX(), 968);
    // One dynamic item per column of row 0, and a static that stays.
    std::vector<std::unique_ptr<TestItem>> items;
    for (int cx = 0; cx < 64; ++cx) {
        items.push_back(std::make_unique<TestItem>("d" + std::to_string(cx), 968 + cx, 968, 0));
        items.back()->dynamic = true;
        items.back()->AddToDrawList();
    }
    TestItem keep("static", 968, 969, 0);
    keep.AddToDrawList();
    // One column right: the column of the old base x (968 & 63 = 8) goes.
    DrawManager::Scroll(1001, 1000);
    EXPECT_EQ(DrawManager::BaseX(), 969 & 63);
    int released = 0;
    for (auto& i : items) {
        released += i->releases;
    }
    EXPECT_EQ(released, 1);
    EXPECT_EQ(items[0]->releases, 1);
    EXPECT_TRUE(keep.inDrawList);
    // 64 or more purges everything dynamic.
    DrawManager::Scroll(1200, 1000);
    released = 0;
    for (auto& i : items) {
        released += i->releases;
    }
    EXPECT_EQ(released, 64);
    EXPECT_TRUE(keep.inDrawList);
}

TEST_F(DrawGridTest, CrossingTheWrapEdgePurgesOnlyTheColumnsThatChange) {
    DrawManager::Scroll(5119, 1000); // base x 5087
    TestItem d("d", 5087, 1000, 0);
    d.dynamic = true;
    d.AddToDrawList();
    TestItem e("e", 5088, 1000, 0);
    e.dynamic = true;
    e.AddToDrawList();
    DrawManager::Scroll(0, 1000); // base x -32, one column east across the edge
    EXPECT_EQ(d.releases, 1);
    EXPECT_EQ(e.releases, 0);
}

TEST_F(DrawGridTest, ThePurgedPlayerIsListedAgain) {
    DrawManager::Scroll(100, 100);
    TestItem player("player", 68, 68, 0);
    player.dynamic = true;
    player.player = true;
    player.AddToDrawList();
    DrawManager::PurgeCell(68 & 63, 68 & 63);
    EXPECT_EQ(player.releases, 0);
    EXPECT_TRUE(player.inDrawList);
    EXPECT_TRUE(FullRedrawPending());
}

TEST_F(DrawGridTest, ATallFigureGetsOneSlicePer44PixelsBelowItsFeet) {
    TestItem owner("owner", 40, 40, 7);
    const Rect tall{100, 0, 120, 300};
    owner.fixedRect = &tall;
    owner.AddToDrawList();
    CDrawItem* slices = nullptr;
    MakeBigMobSlices(&owner, &slices, 40, 40, 200); // reaches 100 below the feet line
    std::vector<Rect> bands;
    std::vector<std::pair<int, int>> cells;
    for (auto* s = static_cast<CBigMobComponent*>(slices); s; s = s->nextMobComp) {
        bands.push_back(s->rect);
        cells.emplace_back(s->x, s->y);
        EXPECT_EQ(s->drawKey, 7);
        EXPECT_FALSE(s->IsHidden());
    }
    // Newest first.
    EXPECT_EQ(bands, (std::vector<Rect>{{100, 288, 120, 300}, {100, 244, 120, 288}, {100, 200, 120, 244}}));
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{43, 43}, {42, 42}, {41, 41}}));
    // A slice is hidden exactly when its owner is.
    owner.hidden = true;
    EXPECT_TRUE(static_cast<CBigMobComponent*>(slices)->IsHidden());
    owner.hidden = false;
    // A slice that goes unlinks itself; releasing the rest empties the owner's list.
    slices->Release();
    int left = 0;
    for (auto* s = static_cast<CBigMobComponent*>(slices); s; s = s->nextMobComp) {
        ++left;
        EXPECT_EQ(s->myOwner, &owner);
    }
    EXPECT_EQ(left, 2);
    ReleaseBigMobSlices(&slices);
    EXPECT_EQ(slices, nullptr);
    EXPECT_EQ(DrawGrid::Count(), 1);
}

TEST_F(DrawGridTest, AFigureTallerThanTheGridGetsNoSliceInItsOwnCell) {
    // A sprite whose header claims thousands of rows below the feet: slices past the grid's
    // width would come round into the owner's own cell, right after the owner, where the
    // owner's removal (which releases its slices) pulls them from under a walk of the grid.
    TestItem owner("owner", 40, 40, 7);
    const Rect huge{100, 0, 120, 200 + 70 * kSliceHeight};
    owner.fixedRect = &huge;
    owner.AddToDrawList();
    CDrawItem* slices = nullptr;
    MakeBigMobSlices(&owner, &slices, 40, 40, 200);
    std::set<std::pair<int, int>> cells;
    int count = 0;
    for (auto* s = static_cast<CBigMobComponent*>(slices); s; s = s->nextMobComp) {
        ++count;
        cells.emplace(s->x, s->y);
        EXPECT_FALSE(s->x == (40 & DrawGrid::kCellMask) && s->y == (40 & DrawGrid::kCellMask));
    }
    EXPECT_EQ(count, DrawGrid::kCells - 1);
    EXPECT_EQ(static_cast<int>(cells.size()), count); // one slice per cell
    EXPECT_EQ(DrawGrid::Cell(40, 40), &owner);
    EXPECT_EQ(owner.cellNext, nullptr);
    ReleaseBigMobSlices(&slices);
    EXPECT_EQ(DrawGrid::Count(), 1);
}

TEST_F(DrawGridTest, AForgottenItemLeavesNoHoverPointerBehind) {
    auto* item = new TestItem("hover", 1, 1, 0);
    DrawManager::highlightedItem = item;
    DrawManager::onMobile = item;
    delete item;
    EXPECT_EQ(DrawManager::highlightedItem, nullptr);
    EXPECT_EQ(DrawManager::onMobile, nullptr);
}

} // namespace

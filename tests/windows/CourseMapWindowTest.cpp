// The course map: mrizedop.rle's runs (hand-made files and the forge's file against the forge's
// map), the density counts and their limits, the chart with its pins as a golden picture, and
// the editing with the mouse and its packets.
#include "tests/windows/WindowsTestSupport.h"

#include "app/CDHDCache.h"
#include "gump/CButtonGump.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "windows/CCourseGump.h"
#include "windows/CourseChart.h"
#include "world/CObj.h"

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

namespace {

// Builds the eight bytes that open a run file: width, then height, each as 32 bits with the low
// byte first. Header(4, 2) gives 04 00 00 00 02 00 00 00; the tests append their run bytes after
// it.
std::vector<uint8_t> Header(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b;
    for (uint32_t v : {w, h}) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    return b;
}

// Collects the set pixels in the order the decoder reports them, so comparing with a list also
// checks that order. The decoder's return value goes to whole when the caller passes one.
std::vector<std::pair<uint32_t, uint32_t>> Decode(const std::vector<uint8_t>& file, bool* whole = nullptr) {
    std::vector<std::pair<uint32_t, uint32_t>> set;
    uint32_t w = 0;
    uint32_t h = 0;
    const bool ok = DecodeDensityRuns(file.data(), file.size(), w, h,
                                      [&](uint32_t x, uint32_t y) { set.emplace_back(x, y); });
    if (whole) {
        *whole = ok;
    }
    return set;
}

TEST(CourseChartTest, RunsSetAndSkipAcrossRowsAndEmptyRunsChangeNothing) {
    auto file = Header(4, 2);
    // The high bit of a run byte means set, the low seven bits are its length. 0x83 sets three
    // pixels of row 0, 0x00 and 0x80 have length 0, 0x02 skips (3,0) and (0,1), and the last 0x83
    // sets the rest of row 1. That makes 3 + 2 + 3 = 8 pixels, exactly 4 x 2.
    file.insert(file.end(), {0x83, 0x00, 0x80, 0x02, 0x83});
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 0}, {1, 0}, {2, 0},
                                                                 {1, 1}, {2, 1}, {3, 1}};
    bool whole = false;
    EXPECT_EQ(Decode(file, &whole), expected);
    EXPECT_TRUE(whole);
}

TEST(CourseChartTest, ARunPastThePictureIsCutWithALogLineAndAShortHeaderIsRefused) {
    testsupport::ReportLog log;
    auto file = Header(3, 2);
    // 0x04 skips row 0 and (0,1). 0xFF then asks for 127 pixels where only two are left, so those
    // two are still reported but the result is false.
    file.insert(file.end(), {0x04, 0xFF});
    bool whole = true;
    const auto set = Decode(file, &whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(set, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 1}}));
    EXPECT_EQ(log.Count("passes the end of its 3 x 2 picture"), 1);
    EXPECT_TRUE(Decode({1, 2, 3}, &whole).empty());
    EXPECT_FALSE(whole);
    // The product of these sides wraps to 1 in 32 bits, so a size check done in 32 bits would take
    // the picture for a single pixel. The 0xFF run gives the decoder something to report if it
    // accepted the size.
    auto huge = Header(0xFFFFFFFF, 0xFFFFFFFF);
    huge.push_back(0xFF);
    EXPECT_TRUE(Decode(huge, &whole).empty());
    EXPECT_EQ(log.Count("refused"), 1);
}

TEST(CourseChartTest, TheForgesFileHoldsTheLandOfItsMap) {
    const auto bytes = testsupport::ReadFileBytes(testsupport::FixtureDir() / "mrizedop.rle");
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    uint32_t w = 0;
    uint32_t h = 0;
    std::vector<bool> set;
    // The grid can be sized only inside the callback, because w and h are filled in by the
    // decoder; this relies on both being known before the first pixel is reported.
    ASSERT_TRUE(DecodeDensityRuns(file.data(), file.size(), w, h, [&](uint32_t x, uint32_t y) {
        if (set.empty()) {
            set.assign(static_cast<size_t>(w) * h, false);
        }
        set[static_cast<size_t>(y) * w + x] = true;
    }));
    // These are assertions because the indexing below is valid only for a grid of this size.
    ASSERT_EQ(w, 5120u);
    ASSERT_EQ(h, 4096u);
    // Inside the landscape, a cell is set exactly when map0.mul has neither water nor the void.
    std::ifstream map(testsupport::FixtureDir() / "map0.mul", std::ios::binary);
    int landCells = 0;
    for (int y = 1624 - 32; y < 1624 + 32; ++y) {
        for (int x = 1496 - 32; x < 1496 + 32; ++x) {
            // The map is stored in blocks of 8 x 8 cells, column by column with 512 blocks to a
            // column. A block is 196 bytes: 4 of header, then 64 cells of 3 bytes. For (1496,
            // 1624) the block is 187 * 512 + 203 = 95947, and the cell starts at byte 95947 * 196
            // + 4 = 18805616.
            const size_t at =
                (static_cast<size_t>(x / 8) * 512 + y / 8) * 196 + 4 + ((y % 8) * 8 + x % 8) * 3;
            map.seekg(static_cast<std::streamoff>(at));
            unsigned char t[2] = {};
            map.read(reinterpret_cast<char*>(t), 2);
            const int tile = t[0] | (t[1] << 8);
            const bool land = tile != 0 && tile != 5;
            landCells += land;
            EXPECT_EQ(set[static_cast<size_t>(y) * w + x], land) << x << "," << y;
        }
    }
    // Of the 64 x 64 = 4096 cells compared, a good part must be land; otherwise two empty maps
    // would agree as well.
    EXPECT_GT(landCells, 2000);
    EXPECT_FALSE(set[100 * w + 100]);
}

TEST(CourseChartTest, CountsStopAt255AndAnEmptyRectangleScalesByOne) {
    // 20 x 20 set pixels all land on the one chart pixel.
    const std::vector<uint8_t> allSet = [] {
        auto f = Header(20, 20);
        // One run byte can hold at most 127 pixels, so the 400 are written as four runs of 100.
        for (int n = 400; n > 0; n -= 100) {
            f.push_back(0x80 | 100);
        }
        return f;
    }();
    DensityCounts d = CountDensity(allSet.data(), allSet.size(), 0, 0, 5120, 4096, 1, 1);
    // 400 kept in eight bits would wrap to 144; the count has to stay at its limit instead.
    EXPECT_EQ(d.counts[0], 255);
    EXPECT_EQ(d.highest, 255);
    // Ten set pixels: the count and the highest are 10; the densest is ramp colour 0.
    auto ten = Header(10, 1);
    ten.push_back(0x80 | 10);
    d = CountDensity(ten.data(), ten.size(), 0, 0, 5120, 4096, 1, 1);
    EXPECT_EQ(d.counts[0], 10);
    EXPECT_EQ(d.highest, 10);
    uint16_t ramp[32];
    for (int i = 0; i < 32; ++i) {
        // Each ramp entry is 100 plus its index, so the colour returned shows which entry was
        // picked.
        ramp[i] = static_cast<uint16_t>(100 + i);
    }
    EXPECT_EQ(DensityColour(ramp, 10, 10), 100);
    // A count of 1 against a highest of 10 picks entry 31 * 9 / 10 = 27, colour 127: the thinner
    // the density, the further along the ramp.
    EXPECT_EQ(DensityColour(ramp, 1, 10), 100 + 31 * 9 / 10);
    // A rectangle of no width counts nothing and divides by one.
    d = CountDensity(ten.data(), ten.size(), 100, 0, 100, 4096, 4, 4);
    EXPECT_EQ(std::count(d.counts.begin(), d.counts.end(), 0), 16);
}

// Gives each test a map item and records every packet the chart window sends. The fixture owns the
// item; a window may be deleted by the test or left to TearDown.
class CourseMapTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
        const auto hues = testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        // The bytes are copied, so a test can still read them after the window that sent them is
        // gone.
        GetCourseGumpHooks().send = [this](ConstPacketSpan p) { sent.emplace_back(p.begin(), p.end()); };
        chart = new CMapObj(0x40000050, 0x14EB, 0);
    }
    // Windows go first, while their map item still exists. The send hook is reset only after that,
    // because a window deleted while editing still sends a packet.
    void TearDown() override {
        CGumpManager::ResetForTests();
        if (chart) {
            chart->Release();
        }
        ResetCourseGumpHooks();
        HueManager::ResetForTests();
        CDHDCache::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }
    // The map rectangle is 800 x 650 cells on a chart of 160 x 130 pixels, so one pixel covers 5
    // cells both ways.
    CCourseGump* Open() {
        return OpenCourseMap(chart, CCourseGump::kDensityArt, 1100, 1300, 1900, 1950, 160, 130);
    }
    // The command, index, x and y of a sent 0x56.
    struct Plot {
        int command, index, x, y;
        bool operator==(const Plot&) const = default;
    };
    // Coordinates are read high byte first and unsigned, so a negative one shows up as its 16-bit
    // wrap. At least one packet must have been sent before this is called.
    Plot Last() const {
        const auto& p = sent.back();
        return {p[5], p[6], (p[7] << 8) | p[8], (p[9] << 8) | p[10]};
    }

    CMapObj* chart = nullptr;
    std::vector<std::vector<uint8_t>> sent;
};

TEST_F(CourseMapTest, GoldenChartWithThePinsAndTheirCourse) {
    // Pins are kept in window coordinates; 24 and 31 are the offsets that the packets subtract
    // again. Editing the item directly sends nothing, which the last check depends on.
    chart->EditPins(1, 0, 24 + 40, 31 + 30);
    chart->EditPins(1, 0, 24 + 110, 31 + 60);
    chart->EditPins(1, 0, 24 + 70, 31 + 110);
    CCourseGump* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width, 160 + 44);
    EXPECT_EQ(window->height, 130 + 61);
    EXPECT_EQ(chart->pCourseGump, window);
    gumptest::ExpectGolden("course_map_pins.txt", *window->Frame(0));
    EXPECT_FALSE(window->ClearButton()->visible) << "hidden until editing is allowed";
    delete window;
    EXPECT_EQ(chart->pCourseGump, nullptr);
    EXPECT_TRUE(sent.empty()) << "editing was never allowed";
}

TEST_F(CourseMapTest, OnlyMapItemsAndArtFrom5021OpenAChart) {
    EXPECT_EQ(OpenCourseMap(chart, 5020, 0, 0, 10, 10, 20, 20), nullptr);
    CMapObj* other = nullptr;
    EXPECT_EQ(OpenCourseMap(other, 5021, 0, 0, 10, 10, 20, 20), nullptr);
}

TEST_F(CourseMapTest, ClicksAddAndInsertPinsWhileEditingUpToFifty) {
    CCourseGump* window = Open();
    ASSERT_NE(window, nullptr);
    window->AddPinAt(60, 60);
    EXPECT_EQ(chart->pinCount, 0) << "not while editing is not allowed";
    window->SetEditing(true);
    EXPECT_TRUE(window->ClearButton()->visible);
    window->AddPinAt(60, 60);
    EXPECT_EQ(Last(), (Plot{1, 0, 60 - 24, 60 - 31}));
    window->AddPinAt(160, 60);
    // A click near the line between the two inserts a pin at its middle after pin 1.
    window->AddPinAt(100, 64);
    // The click's own position is dropped: the pin lands at (60 + 160) / 2 = 110 on the line's
    // height of 60, and the packet carries 86 and 29.
    EXPECT_EQ(Last(), (Plot{2, 1, 110 - 24, 60 - 31}));
    ASSERT_EQ(chart->pinCount, 3);
    EXPECT_EQ(chart->PinAt(1)->x, 110);
    // The marker shows over the line, not over a pin.
    window->HandleMouseMove(85, 62);
    EXPECT_TRUE(window->MarkerShown());
    EXPECT_EQ(window->MarkerX(), 85);
    window->HandleMouseMove(60, 60);
    EXPECT_FALSE(window->MarkerShown());
    // The loop ends only if each click adds a pin, be it at the end or within the course.
    while (chart->pinCount < CCourseGump::kMaxPins) {
        window->AddPinAt(30 + chart->pinCount * 2, 150);
    }
    const size_t before = sent.size();
    window->AddPinAt(50, 170);
    EXPECT_EQ(sent.size(), before) << "no 51st pin";
    window->HandleMouseMove(85, 62);
    EXPECT_FALSE(window->MarkerShown()) << "no marker at 50 pins";
    delete window;
    EXPECT_EQ(Last().command, 6) << "editing is given back";
}

TEST_F(CourseMapTest, DraggedPinsMoveInsideAndGoWhenLetGoOnTheEdge) {
    CCourseGump* window = Open();
    ASSERT_NE(window, nullptr);
    window->SetEditing(true);
    window->AddPinAt(60, 60);
    window->AddPinAt(120, 60);
    window->AddPinAt(120, 120);
    // Pin 2 dragged to (90, 100).
    window->HandleLButtonDown(120, 60);
    window->HandleMouseDrag(126, 60);
    EXPECT_EQ(chart->pinCount, 2) << "taken off the course while dragged";
    window->HandleMouseDrag(90, 100);
    window->HandleLButtonUp(90, 100);
    EXPECT_EQ(Last(), (Plot{3, 1, 90 - 24, 100 - 31}));
    ASSERT_EQ(chart->pinCount, 3);
    EXPECT_EQ(chart->PinAt(1)->x, 90);
    EXPECT_EQ(chart->PinAt(1)->y, 100);
    // Pin 1 let go exactly on the right edge: removed.
    window->HandleLButtonDown(60, 60);
    window->HandleMouseDrag(60, 66);
    window->HandleLButtonUp(window->width, 66);
    // Removal sends position 0, 0 with the chart's offsets still subtracted, which wraps to 65512
    // and 65505 in 16 bits.
    EXPECT_EQ(Last(), (Plot{4, 0, static_cast<int>(static_cast<uint16_t>(0 - 24)),
                            static_cast<int>(static_cast<uint16_t>(0 - 31))}));
    EXPECT_EQ(chart->pinCount, 2);
    EXPECT_EQ(chart->PinAt(0)->x, 90);
    delete window;
}

TEST_F(CourseMapTest, TheClearButtonEmptiesTheCourse) {
    CCourseGump* window = Open();
    ASSERT_NE(window, nullptr);
    window->SetEditing(true);
    window->AddPinAt(60, 60);
    window->AddPinAt(120, 60);
    CButtonGump* clear = window->ClearButton();
    // The button fires on a press and release that both fall on it, in its own coordinates.
    clear->HandleLButtonDown(2, 2);
    clear->HandleLButtonUp(2, 2);
    EXPECT_EQ(Last().command, 5);
    EXPECT_EQ(chart->pinCount, 0);
    window->SetEditing(false);
    EXPECT_FALSE(window->ClearButton()->visible);
    delete window;
}

TEST_F(CourseMapTest, TheWindowGoesWithItsMapItem) {
    // Releasing the map item deletes its window through this hook, so it must really delete.
    GetWorldHooks().DeleteGump = [](CGump* g) { delete g; };
    CCourseGump* window = Open();
    ASSERT_NE(window, nullptr);
    chart->Release();
    // Cleared so that TearDown does not release the item a second time. The window pointer is dead
    // by now too, so only the manager's list is checked.
    chart = nullptr;
    EXPECT_EQ(CGumpManager::pHead, nullptr);
}

} // namespace

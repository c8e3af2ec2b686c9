/*
 * Checks the span operators, which turn a run of 16-bit source pixels into destination pixels by
 * copying, hueing or blending. The fixture fills a hue record, makes it the current hue and
 * selects a saturating-add table. Operators of the common signature read the hue and table from
 * shared state, so both must be set before the call; the text operator takes its hue as an
 * argument. The last test runs operators through a gump draw that converts the result to 5:6:5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "app/Settings.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/RecordSource.h"
#include "render/SpanOperators.h"

namespace {

using rendertest::RenderTest;

constexpr int kHue = 5;
// Colour i of the test hue: red i, blue 0x11, so every entry is recognisable.
constexpr uint16_t HueColour(int i) {
    // The index shows in the red channel, so entry 16 is 0x4011. An index above 31 would spill
    // into bit 15.
    return static_cast<uint16_t>((i << 10) | 0x11);
}

// One source and one destination pixel with the result the operator must leave. For hued operators
// the result also shows which channel is the index: 0x7C1F has red 31 and green 0, and SpanHue
// takes entry 31.
struct SpanCase {
    const char* name;
    SpanOperator op;
    uint16_t src;
    uint16_t dst;
    uint16_t expected;
};

class SpanOperatorsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        HueRecord& r = HueManager::MutableRecord(kHue);
        for (int i = 0; i < 32; ++i) {
            r.colors[i] = HueColour(i);
        }
        SetSpanHue(kHue);
        for (int d = 0; d < 32; ++d) {
            for (int s = 0; s < 32; ++s) {
                saturatingAdd[d * 32 + s] = static_cast<uint16_t>(std::min(d + s, 31));
            }
        }
        // Registering keeps this address and makes no copy, as the pointer comparison in
        // BlendTableSelection shows, so the table is a member that lives as long as the fixture.
        SetMixingTable(2, saturatingAdd);
        SelectBlendTable(2);
    }
    uint16_t saturatingAdd[32 * 32];
};

TEST_F(SpanOperatorsTest, OperatorTable) {
    // The Opaque forms leave the destination alone where the source is zero. The Partial forms hue
    // only grey pixels and copy coloured ones, even when blending. The SpanBlend results fit a
    // half plus a quarter of the source plus a quarter of the destination, each truncated, with
    // one more in blue: grey 16 over red 31 gives red 8 + 4 + 7 = 19, green 12 and blue 13, or
    // 0x4D8D. SpanHueBlend mixes the hue colour (16, 0, 17) the same way.
    const SpanCase cases[] = {
        {"SpanCopy", SpanCopy, 0x1234, 0x7FFF, 0x1234},
        {"SpanCopy zero", SpanCopy, 0, 0x7FFF, 0},
        {"SpanCopyOpaque", SpanCopyOpaque, 0x1234, 0x7FFF, 0x1234},
        {"SpanCopyOpaque zero", SpanCopyOpaque, 0, 0x7FFF, 0x7FFF},
        {"SpanHue grey", SpanHue, 0x4210, 0x7FFF, HueColour(16)},
        {"SpanHue red channel", SpanHue, 0x7C1F, 0, HueColour(31)},
        {"SpanHue zero", SpanHue, 0, 0x7FFF, HueColour(0)},
        {"SpanHueOpaque", SpanHueOpaque, 0x0800, 0x7FFF, HueColour(2)},
        {"SpanHueOpaque zero", SpanHueOpaque, 0, 0x7FFF, 0x7FFF},
        {"SpanHueByGreen", SpanHueByGreen, 0x03E0, 0, HueColour(31)},
        {"SpanHueByGreen zero", SpanHueByGreen, 0, 0x7FFF, HueColour(0)},
        {"SpanHuePartial grey", SpanHuePartial, 0x4210, 0x7FFF, HueColour(16)},
        {"SpanHuePartial colour", SpanHuePartial, 0x7C00, 0, 0x7C00},
        {"SpanHuePartial zero", SpanHuePartial, 0, 0x7FFF, 0},
        {"SpanHuePartialOpaque grey", SpanHuePartialOpaque, 0x4210, 0x7FFF, HueColour(16)},
        {"SpanHuePartialOpaque zero", SpanHuePartialOpaque, 0, 0x7FFF, 0x7FFF},
        {"SpanBlend white over black", SpanBlend, 0x7FFF, 0, 0x5AD7},
        {"SpanBlend zero over zero", SpanBlend, 0, 0, 0x0001},
        {"SpanBlend grey over red", SpanBlend, 0x4210, 0x7C00, 0x4D8D},
        {"SpanBlendOpaque", SpanBlendOpaque, 0x7FFF, 0, 0x5AD7},
        {"SpanBlendOpaque zero", SpanBlendOpaque, 0, 0x7C00, 0x7C00},
        {"SpanBlendDst", SpanBlendDst, 0x7FFF, 0, 0x1CE7},
        {"SpanBlendDst zero", SpanBlendDst, 0, 0x7FFF, 0x5AD7},
        {"SpanHalfBlendOpaque", SpanHalfBlendOpaque, 0x7FFF, 0, 0x3DEF},
        {"SpanHalfBlendOpaque zero", SpanHalfBlendOpaque, 0, 0x1234, 0x1234},
        {"SpanHueBlend", SpanHueBlend, 0x4210, 0x7C00, 0x4C0D},
        {"SpanHueBlendOpaque zero", SpanHueBlendOpaque, 0, 0x7C00, 0x7C00},
        {"SpanHueBlendOpaque", SpanHueBlendOpaque, 0x4210, 0x7C00, 0x4C0D},
        {"SpanHuePartialBlend grey", SpanHuePartialBlend, 0x4210, 0x7C00, 0x4C0D},
        {"SpanHuePartialBlend colour", SpanHuePartialBlend, 0x7C00, 0x001F, 0x7C00},
        {"SpanHuePartialBlend zero", SpanHuePartialBlend, 0, 0x7FFF, 0},
        {"SpanHuePartialBlendOpaque zero", SpanHuePartialBlendOpaque, 0, 0x7FFF, 0x7FFF},
        {"SpanHuePartialBlendOpaque grey", SpanHuePartialBlendOpaque, 0x4210, 0x7C00, 0x4C0D},
        {"SpanTableBlend", SpanTableBlend, 0x4210, 0x2108, 0x6318},
        {"SpanTableBlend saturates", SpanTableBlend, 0x7FFF, 0x2108, 0x7FFF},
        {"SpanTableBlend zero", SpanTableBlend, 0, 0x2108, 0x2108},
        // hue colour of green 4 is (4, 0, 17); plus (8, 8, 8) is (12, 8, 25)
        {"SpanHueTableBlend", SpanHueTableBlend, 0x0080, 0x2108, 0x3119},
        {"SpanCensorBlood red", SpanCensorBlood, 0x7C00, 0x1111, 0x03E0},
        {"SpanCensorBlood dark red", SpanCensorBlood, 0x4000, 0x1111, 0x0200},
        {"SpanCensorBlood grey", SpanCensorBlood, 0x4210, 0x1111, 0x4210},
        {"SpanCensorBlood zero", SpanCensorBlood, 0, 0x1111, 0},
    };
    for (const SpanCase& c : cases) {
        // A run of three checks that the operator works on every pixel of its run.
        uint16_t src[3] = {c.src, c.src, c.src};
        uint16_t dst[4] = {c.dst, c.dst, c.dst, 0xABCD};
        c.op(dst, src, 3);
        EXPECT_EQ(dst[0], c.expected) << c.name;
        EXPECT_EQ(dst[2], c.expected) << c.name;
        EXPECT_EQ(dst[3], 0xABCD) << c.name << " wrote past its run";
    }
}

TEST_F(SpanOperatorsTest, TextHueTakesItsOwnHue) {
    HueRecord& other = HueManager::MutableRecord(9);
    for (int i = 0; i < 32; ++i) {
        other.colors[i] = static_cast<uint16_t>(i);
    }
    // Grey, coloured and zero pixels in turn: hued, copied and left out. The current hue is still
    // 5, so a result of 16 instead of 0x4011 shows that the argument decides.
    uint16_t src[3] = {0x4210, 0x7C00, 0};
    uint16_t dst[3] = {0x1111, 0x1111, 0x1111};
    SpanTextHue(dst, src, 3, 9);
    EXPECT_EQ(dst[0], 16);
    EXPECT_EQ(dst[1], 0x7C00);
    EXPECT_EQ(dst[2], 0x1111);
}

TEST_F(SpanOperatorsTest, CensorBloodFollowsTheSetting) {
    settings.CensoredBloodColor = 0x001F;
    uint16_t src[1] = {0x7C00};
    uint16_t dst[1] = {0};
    // Red at its full 31 brings out the configured colour undimmed.
    SpanCensorBlood(dst, src, 1);
    EXPECT_EQ(dst[0], 0x001F);
}

TEST_F(SpanOperatorsTest, HueNumbersOutsideTheTableReadABoundedRecord) {
    // Masked to 14 bits: 0x4000 + 5 reads record 5; 3000 and above read record 0.
    SetSpanHue(0x4000 + kHue);
    uint16_t src[1] = {0x4210};
    uint16_t dst[1] = {0};
    SpanHue(dst, src, 1);
    EXPECT_EQ(dst[0], HueColour(16));
    HueManager::MutableRecord(0).colors[16] = 0x0123;
    // In 14 bits, -1 becomes 0x3FFF and 70000 becomes 4464; both are at or above 3000 and so read
    // record 0.
    for (int hue : {3000, 0x3FFF, -1, 70000}) {
        SetSpanHue(hue);
        dst[0] = 0;
        SpanHue(dst, src, 1);
        EXPECT_EQ(dst[0], 0x0123) << hue;
    }
}

TEST_F(SpanOperatorsTest, BlendTableSelection) {
    uint16_t tables[8][32 * 32] = {};
    for (int slot = 0; slot < 8; ++slot) {
        // Slot 0 gets 100 in its first entry, so the all-zero check below would fail if the plain
        // mode used the registered table.
        tables[slot][0] = static_cast<uint16_t>(slot + 100);
        SetMixingTable(slot, tables[slot]);
    }
    struct {
        int mode;
        int result;
        int slot;
    } const cases[] = {{0x19, 9, 1}, {9, 9, 1}, {1, 1, 1}, {2, 2, 2},   {3, 3, 3},    {4, 4, 4}, {5, 5, 5},
                       {6, 6, 6},    {7, 7, 7}, {8, 8, 1}, {15, 15, 1}, {0x20, 0, 0}, {0, 0, 0}};
    // Only the low four bits of the mode count, so 0x19 becomes 9 and 0x20 becomes the plain mode
    // 0. Bit 3 then forces slot 1 whatever the lower bits hold, which is why 15 also mixes with
    // table 1.
    for (const auto& c : cases) {
        EXPECT_EQ(SelectBlendTable(c.mode), c.result) << c.mode;
        if (c.slot == 0) {
            // The plain mode always mixes with the all-zero table, whatever was registered.
            const uint16_t* zero = GetSelectedBlendTable();
            EXPECT_NE(zero, tables[0]) << c.mode;
            EXPECT_TRUE(std::all_of(zero, zero + 32 * 32, [](uint16_t v) { return v == 0; })) << c.mode;
        } else {
            EXPECT_EQ(GetSelectedBlendTable(), tables[c.slot]) << c.mode;
        }
    }
    EXPECT_TRUE(IsPlainDrawMode(0x30));
    EXPECT_FALSE(IsPlainDrawMode(0x31));
}

// The same operators at the end of a gump draw with use565 set: the operator works in 5:5:5 and
// every drawn pixel is converted afterwards.
TEST_F(SpanOperatorsTest, OperatorResultsConvertedTo565InGumpDrawing) {
    MemoryRecordSource source;
    SetGumpArtRecordSource(&source);
    // Converting moves red and green up one bit and leaves the new lowest green bit 0, so 0x7FFF
    // becomes 0xFFDF. SpanBlend first gives 0x5AD7, which converts to 0xB597.
    const SpanCase cases[] = {
        {"SpanCopy", SpanCopy, 0x7FFF, 0, 0xFFDF},
        {"SpanCopy grey", SpanCopy, 0x4210, 0, 0x8410},
        {"SpanBlend", SpanBlend, 0x7FFF, 0, 0xB597},
        {"SpanHue", SpanHue, 0x4210, 0, static_cast<uint16_t>(((HueColour(16) >> 5) << 6) | 0x11)},
        {"SpanCopyOpaque zero keeps the destination unconverted", SpanCopyOpaque, 0, 0x7FFF, 0x7FFF},
    };
    GraphicManager::SetUse565(true);
    for (const SpanCase& c : cases) {
        source.Put(1, rendertest::MakeGumpArt({{{c.src, 1}}}), rendertest::GumpExtra(1, 1));
        uint16_t dst[1] = {c.dst};
        DrawGumpArt(c.op, 1, 0, 0, dst, 1, 1);
        EXPECT_EQ(dst[0], c.expected) << c.name;
    }
}

} // namespace

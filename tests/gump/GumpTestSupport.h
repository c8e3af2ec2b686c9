#pragma once
// The gump suites' fixture: the forged install's gump art and item art as the record sources, a
// back buffer of the client size, every gump-layer global reset; and golden pictures kept as
// text under tests/gump/golden (KORVANE_UPDATE_GOLDEN=1 rewrites them from what was drawn).
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>

#include "app/ShellState.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/GumpHooks.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "render/BackBuffer.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gumptest {

// A picture as text: a size line, a legend of the colours in order of first appearance (one
// character each, '.' for 0), then the rows.
inline std::string PictureText(const uint16_t* pixels, int width, int height, int pitch) {
    static const std::string symbols =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#$%&*+-/:;<=>?@^_~|!()[]{},'";
    std::map<uint16_t, char> legend;
    std::string legendText;
    std::string rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t p = pixels[static_cast<size_t>(y) * pitch + x];
            if (p == 0) {
                rows += '.';
                continue;
            }
            auto found = legend.find(p);
            if (found == legend.end()) {
                const char c = legend.size() < symbols.size() ? symbols[legend.size()] : '?';
                found = legend.emplace(p, c).first;
                char line[16];
                std::snprintf(line, sizeof line, "%c %04X\n", c, p);
                legendText += line;
            }
            rows += found->second;
        }
        rows += '\n';
    }
    return "size " + std::to_string(width) + " " + std::to_string(height) + "\n" + legendText + rows;
}

inline void ExpectGolden(const std::string& name, const std::string& drawn) {
    const std::string path = std::string(KORVANE_SOURCE_DIR) + "/tests/gump/golden/" + name;
    if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << drawn;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden picture " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(drawn, golden.str()) << "the picture differs from " << path;
}

inline void ExpectGolden(const std::string& name, const Bitmap16& picture) {
    ExpectGolden(name, PictureText(picture.Pixels(), picture.width, picture.height, picture.width));
}

// A region of the back buffer (no ring offset) as a golden picture.
inline void ExpectGoldenScreen(const std::string& name, const Rect& r) {
    const uint16_t* p = BackBuffer::Pixels() + static_cast<size_t>(r.top) * BackBuffer::Pitch() + r.left;
    ExpectGolden(name, PictureText(p, r.Width(), r.Height(), BackBuffer::Pitch()));
}

class GumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        const auto dir = testsupport::FixtureDir();
        ASSERT_TRUE(gumps.LoadIndexed(dir / "gumpidx.mul", dir / "gumpart.mul"));
        ASSERT_TRUE(art.LoadIndexed(dir / "artidx.mul", dir / "art.mul"));
        SetGumpArtRecordSource(&gumps);
        SetArtRecordSource(&art);
        platform::SetClock(&clock);
        GraphicManager::SetClientSize(640, 480);
        CreateBackBuffer();
        SetFrameRandomSource([](int n) { return n / 3; });
    }
    void TearDown() override {
        ResetAll();
        platform::SetClock(nullptr);
    }
    static void ResetAll() {
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        ResetGumpHooks();
        ResetRenderForTests();
        SetFrameRandomSource(nullptr);
        ClearGumpArtPictures();
        inGameFlag = false;
        quitting = false;
    }
    // Fills the back buffer with a pattern every pixel of which differs from its neighbours.
    static void FillPattern() {
        uint16_t* p = BackBuffer::Pixels();
        for (size_t i = 0; i < BackBuffer::Size(); ++i) {
            p[i] = static_cast<uint16_t>((i * 2654435761u >> 7) & 0x7FFF) | 1;
        }
    }
    bool Reported(const std::string& part) const { return reports.Reported(part); }

    MemoryRecordSource gumps;
    MemoryRecordSource art;
    platform::FakeClock clock{1000};
    testsupport::ReportLog reports;
};

// A top-level gump with a solid picture (colour 0 where hole is true).
inline CGump* MakeSolidGump(int x, int y, int w, int h, uint16_t colour, CGump* parent = nullptr) {
    auto* g = new CGump(x, y, parent, nullptr, 1, w, h);
    Bitmap16* picture = g->CreateFrame(0, w, h);
    picture->Fill(colour);
    CGumpManager::AddGump(g, parent);
    return g;
}

} // namespace gumptest

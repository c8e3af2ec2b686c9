/*
 * Runs hue, palette, animation and art loading against real folders on disk instead of bytes
 * handed over by a hook. Install points the registry, the file manager and the data-file cache at
 * one folder; the tests then start the hue and graphic managers and look at what they serve. One
 * test uses the complete fixture folder, the other a copy lacking three files, to check the
 * fallback values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestSupport.h"
#include "app/CDHDCache.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/StaticArt.h"
#include "tests/support/TestSupport.h"

namespace {

// The rendering layer's files read from an install folder through the file manager and the
// data-file cache.
class InstallDataTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The file manager and the cache hold static state, so both are cleared before a test
        // installs its own folder. The empty sink swallows message boxes.
        FileManager::ResetForTests();
        CDHDCache::ResetForTests();
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
    }
    void Install(const std::filesystem::path& dir) {
        // The folders are in the registry before the file manager starts, and the settings and
        // cache folders are in place before the cache starts.
        ASSERT_TRUE(platform::Registry::Set("ExePath", dir.string() + "/"));
        ASSERT_TRUE(platform::Registry::Set("InstCDPath", dir.string() + "/"));
        FileManager::startup();
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(dir.string(), dir.string());
        CDHDCache::startup();
        CDHDCache::Init();
    }
    void TearDown() override {
        CDHDCache::ResetForTests();
        FileManager::ResetForTests();
        platform::SetMessageBoxSink(nullptr);
        RenderTest::TearDown();
    }
    testsupport::ScopedUserFolders folders;
};

TEST_F(InstallDataTest, ForgedInstallServesHuesPaletteAndArt) {
    Install(testsupport::FixtureDir());
    HueManager::startup();
    GraphicManager::startup();
    EXPECT_FALSE(Reported("cannot open file"));
    // Every hue colour is drawable after the load.
    for (int k = 0; k < HueManager::kRecordCount; k += 97) {
        for (uint16_t c : HueManager::Record(k).colors) {
            ASSERT_TRUE(c >= 1 && c <= 0x7FFF);
        }
    }
    int w = 0;
    int h = 0;
    GetGumpArtSize(0x1000, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The bitmap starts as all 0, so finding no 0 afterwards shows that the art covered the full
    // 640 x 480 pixels.
    Bitmap16 menu(640, 480, 0);
    DrawGumpArt(SpanCopy, 0x1000, 0, 0, menu.Pixels(), 640, 480);
    EXPECT_EQ(std::count(menu.pixels.begin(), menu.pixels.end(), 0), 0);
    EXPECT_EQ(GetGumpArtPixel(0x1020, 0, 0), 0);
    const ArtRecord crate(GetArtItem(0x4000 + 0x1000));
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate.Width(), 30);
    // w still holds 640 from the earlier call, so reading 0 shows that the call overwrites it for
    // this id.
    GetGumpArtSize(0x1FFF, &w, &h);
    EXPECT_EQ(w, 0);
}

TEST_F(InstallDataTest, MissingHuesAndPaletteFallBack) {
    testsupport::TempDir empty;
    // The cache needs its files; only hues.mul, palette.mul and animinfo.mul are left out.
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::FixtureDir())) {
        const std::string name = entry.path().filename().string();
        if (name != "hues.mul" && name != "palette.mul" && name != "animinfo.mul" &&
            entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), empty.Path() / name);
        }
    }
    Install(empty.Path());
    HueManager::startup();
    GraphicManager::startup();
    // Reported accepts a part of the logged line, here its middle.
    EXPECT_TRUE(Reported("Function:HueManager::CHueManager(): cannot open file ''."));
    EXPECT_EQ(HueManager::Record(5).colors[3], 1);
    EXPECT_EQ(GraphicManager::Palette()[100], 0);
    EXPECT_EQ(GraphicManager::AnimInfo()[10].walk, 4);
}

} // namespace

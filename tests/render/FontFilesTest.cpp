// The fonts read from an install folder through the file manager: the forge's folder, and an
// empty one where every font file is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/FileManager.h"
#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "render/Bitmap16.h"
#include "render/FontManager.h"
#include "render/Rect.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "tests/render/FontTestSupport.h"
#include "tests/render/GoldenSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Checks font loading from disk for both font systems: FontManager's numbered fonts and the
// Unicode fonts. Each test points the file manager at a folder with UseInstall, then loads,
// queries or draws. The managers keep their state in statics that outlive a test, so the fixture
// resets them before and after each one. The folders are the forged fixtures, an empty directory,
// or a partial copy that provokes one particular failure.
class FontFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        FileManager::ResetForTests();
        FontManager::ResetForTests();
        UnicodeResetForTests();
        // Swallows message boxes, so a load that fails cannot stop the run waiting for a click.
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
    }
    void TearDown() override {
        UnicodeResetForTests();
        FontManager::ResetForTests();
        FileManager::ResetForTests();
        platform::SetMessageBoxSink(nullptr);
        KVReport::ResetForTests();
    }
    // ExePath names a file inside the folder, not the folder itself, and has to be set before
    // startup() for the test's folder to be used.
    void UseInstall(const fs::path& dir) {
        ASSERT_TRUE(platform::Registry::Set("ExePath", (dir / "korvane").string()));
        FileManager::startup();
    }

    // Built before SetUp runs and destroyed after TearDown, so it covers the resets too.
    testsupport::ScopedUserFolders folders;
};

TEST_F(FontFilesTest, ForgedFontsLoad) {
    UseInstall(testsupport::FixtureDir());
    FontManager::startup();
    for (int font = 0; font < 10; ++font) {
        EXPECT_TRUE(FontManager::IsFontLoaded(font)) << font;
    }
    // The forged file fills slots 0 to 9, so 10 is the first empty one.
    EXPECT_FALSE(FontManager::IsFontLoaded(10));
    // Indexed by font number; font 9 is loaded but its flag is not checked.
    const uint32_t greyOnly[9] = {1, 1, 1, 1, 0, 0, 0, 1, 0};
    for (int font = 0; font < 9; ++font) {
        EXPECT_EQ(FontManager::GetFont(font)->greyOnly, greyOnly[font]) << font;
    }
    EXPECT_TRUE(FontManager::HasGlyph(1, 'K'));
    EXPECT_FALSE(FontManager::HasGlyph(1, 200));
    FontManager::shutdown();
    EXPECT_FALSE(FontManager::IsFontLoaded(1));

    // The Unicode fonts are mapped on the first glyph request.
    EXPECT_FALSE(UnicodeFontsLoaded());
    // This query is itself the first glyph request, so the loaded check has to come before it.
    EXPECT_TRUE(UnicodeHasGlyph(u'K'));
    EXPECT_TRUE(UnicodeFontsLoaded());
    for (int font = 0; font < 3; ++font) {
        SetUnicodeFont(font);
        EXPECT_EQ(GetUnicodeFont(), font);
        EXPECT_TRUE(UnicodeHasGlyph(0x4E00));
    }
}

TEST_F(FontFilesTest, ForgedUnicodeLineGolden) {
    UseInstall(testsupport::FixtureDir());
    Bitmap16 picture(96, 36);
    const Rect clip{0, 0, 96, 36};
    // A braced list gets no terminator of its own, hence the closing 0.
    const char16_t line[] = {u'K', u'o', u'r', u'v', u'a', u'n', u'e', u' ', 0x4E00, 0x4E01, 0x3002, 0};
    PushUnicodeStyle(0x10 | 0x20); // bold, underlined, font 1
    UnicodeDrawString(picture.Pixels(), picture.width, line, 1, 0, 0x7FFF, clip);
    PopUnicodeStyle();
    PushUnicodeStyle(0x2 | 0x8); // font 2, italic
    UnicodeDrawString(picture.Pixels(), picture.width, u"Hi there", 1, 18, 0x03E0, clip);
    PopUnicodeStyle();
    // The strings use different colours, so the golden text shows which one set each pixel.
    fonttest::ExpectGolden("unicode_forge.txt", fonttest::Picture(picture, {{0x7FFF, '#'}, {0x03E0, 'g'}}));
}

TEST_F(FontFilesTest, FontChosenBeforeTheFirstGlyphRequestIsKept) {
    UseInstall(testsupport::FixtureDir());
    ASSERT_FALSE(UnicodeFontsLoaded());
    // Selecting a font also triggers the load, which must not put the choice back to the default,
    // font 1.
    SetUnicodeFont(2);
    EXPECT_EQ(GetUnicodeFont(), 2);
    EXPECT_TRUE(UnicodeFontsLoaded());
    UnicodeResetForTests();
    PushUnicodeStyle(0);
    EXPECT_EQ(GetUnicodeFont(), 1);
}

TEST_F(FontFilesTest, MissingFontsFileIsFatal) {
    testsupport::TempDir empty;
    UseInstall(empty.Path());
    // The exit happens in a child process, so the test run itself survives it.
    EXPECT_EXIT(FontManager::LoadFonts(), ::testing::ExitedWithCode(1), "");
}

TEST_F(FontFilesTest, MissingUnicodeFontIsFatal) {
    testsupport::TempDir partial;
    // With font 0 present, the failure comes from a later font file.
    fs::copy_file(testsupport::FixtureDir() / "unifont.mul", partial.Path() / "unifont.mul");
    UseInstall(partial.Path());
    EXPECT_EXIT(LoadUnicodeFont(), ::testing::ExitedWithCode(1), "");
}

TEST_F(FontFilesTest, ShortUnicodeFontFallsBackToFontZero) {
    testsupport::TempDir dir;
    for (const char* name : {"unifont.mul", "unifont1.mul"}) {
        fs::copy_file(testsupport::FixtureDir() / name, dir.Path() / name);
    }
    // Present but only 1000 bytes long: unlike a missing file, this does not end the program.
    testsupport::WriteFileBytes(dir.Path() / "unifont2.mul", std::vector<unsigned char>(1000, 0xFF));
    UseInstall(dir.Path());
    LoadUnicodeFont();
    // Style 0x2 asks for font 2 and gets 0, not the default 1.
    PushUnicodeStyle(0x2);
    EXPECT_EQ(GetUnicodeFont(), 0);
    PopUnicodeStyle();
    EXPECT_TRUE(UnicodeHasGlyph(u'a'));
}

} // namespace

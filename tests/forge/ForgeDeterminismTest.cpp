// The forge's install folder: the same bytes on every run, and the files in the sizes and shapes
// the program's readers expect.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ForgeBinary() {
    return std::string(KORVANE_BINARY_DIR) + "/tools/forge/forge";
}

// Runs the forge into out; it must succeed without a word on stderr (a record written by two
// writers is reported there and fails the run).
void RunForge(const fs::path& out) {
    // The error file lies beside the output folder, not in it, so a listing of the folder holds
    // only what the forge wrote.
    const fs::path errors = out.string() + ".stderr";
    std::string command =
        "\"" + ForgeBinary() + "\" --out \"" + out.string() + "\" 2>\"" + errors.string() + "\"";
    const int status = std::system(command.c_str());
    // The messages are read and the file removed before the checks, because a failing ASSERT
    // returns from this function at once and would leave the file behind. It ends only this
    // function; the calling test goes on.
    const std::vector<unsigned char> said = testsupport::ReadFileBytes(errors);
    fs::remove(errors);
    ASSERT_EQ(status, 0) << command << "\n" << std::string(said.begin(), said.end());
    EXPECT_TRUE(said.empty()) << std::string(said.begin(), said.end());
}

// Maps each file's path relative to dir, written with forward slashes, to its size. Relative names
// let the listings of two different folders compare equal, and the map sorts them, so the order in
// which the directory is walked does not matter.
std::map<std::string, uintmax_t> ListFiles(const fs::path& dir) {
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), dir).generic_string()] = entry.file_size();
        }
    }
    return files;
}

// Compares in blocks of 1 MiB. A file of exactly one block needs a second read, which gets 0 bytes
// and sets eof on both streams. If a file cannot be opened, the loop is skipped and eof was never
// set, so the answer is false.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    std::vector<char> ba(1 << 20);
    std::vector<char> bb(1 << 20);
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) {
            return false;
        }
    }
    return fa.eof() && fb.eof();
}

// One 12-byte index record. The offset is signed so that the bytes FF FF FF FF read as -1; the
// tests take a negative offset as an empty entry.
struct IndexEntry {
    int32_t offset;
    int32_t length;
    uint32_t extra;
};

std::vector<IndexEntry> ReadIndex(const fs::path& path) {
    std::vector<unsigned char> b = testsupport::ReadFileBytes(path);
    std::vector<IndexEntry> entries;
    // Joins four bytes, lowest first. Each byte is widened to unsigned before the shift, since a
    // byte of 0x80 or more shifted by 24 does not fit a signed int.
    auto le = [&](size_t at) {
        return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
               (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    };
    // Only whole records are read: 30 bytes give two entries and the last 6 are dropped. That is
    // why the index test checks the size for a remainder itself.
    for (size_t at = 0; at + 12 <= b.size(); at += 12) {
        entries.push_back({static_cast<int32_t>(le(at)), static_cast<int32_t>(le(at + 4)), le(at + 8)});
    }
    return entries;
}

} // namespace

TEST(Forge, WritesTheSameBytesOnEveryRun) {
    testsupport::TempDir first;
    testsupport::TempDir second;
    RunForge(first.Path());
    RunForge(second.Path());
    auto a = ListFiles(first.Path());
    auto b = ListFiles(second.Path());
    // Two empty listings would compare equal, so an empty one fails first. The equality check
    // after it ensures that every name in the loop exists in both folders.
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a, b);
    for (const auto& [name, size] : a) {
        EXPECT_TRUE(SameBytes(first.Path() / name, second.Path() / name)) << name;
    }
}

TEST(Forge, WholeFilesHaveTheirFixedSizes) {
    const fs::path dir = testsupport::FixtureDir();
    const std::map<std::string, uintmax_t> sizes = {
        {"tiledata.mul", 1036288}, {"map0.mul", 77070336}, {"hues.mul", 265500}, {"palette.mul", 768},
        {"animinfo.mul", 2000},    {"chardata.mul", 20},   {"ignore.lst", 68},   {"animdata.mul", 1122304},
    };
    for (const auto& [name, size] : sizes) {
        // Existence is asserted first because file_size throws on a missing file.
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        EXPECT_EQ(fs::file_size(dir / name), size) << name;
    }
    EXPECT_TRUE(fs::exists(dir / "kv.cfg"));
    EXPECT_TRUE(fs::exists(dir / "login.cfg"));
    EXPECT_TRUE(fs::exists(dir / "verdata.mul"));
}

TEST(Forge, EveryIndexHasRecordsAnEmptyEntryAndStaysInsideItsDataFile) {
    const fs::path dir = testsupport::FixtureDir();
    const std::pair<const char*, const char*> pairs[] = {
        {"staidx0.mul", "statics0.mul"}, {"artidx.mul", "art.mul"},     {"anim.idx", "anim.mul"},
        {"soundidx.mul", "sound.mul"},   {"texidx.mul", "texmaps.mul"}, {"gumpidx.mul", "gumpart.mul"},
        {"multi.idx", "multi.mul"},      {"skills.idx", "skills.mul"},
    };
    for (const auto& [index, data] : pairs) {
        ASSERT_TRUE(fs::exists(dir / index)) << index;
        ASSERT_TRUE(fs::exists(dir / data)) << data;
        EXPECT_EQ(fs::file_size(dir / index) % 12, 0u) << index;
        const uintmax_t dataSize = fs::file_size(dir / data);
        int present = 0;
        int empty = 0;
        for (const IndexEntry& e : ReadIndex(dir / index)) {
            if (e.offset < 0) {
                ++empty;
                continue;
            }
            ++present;
            // Needed beside the next check: a length of -1 becomes the largest unsigned value, so
            // offset 100 would wrap round to 99 and pass as inside the data.
            EXPECT_GE(e.length, 0) << index;
            EXPECT_LE(static_cast<uintmax_t>(e.offset) + static_cast<uintmax_t>(e.length), dataSize) << index;
        }
        EXPECT_GE(present, 2) << index;
        EXPECT_GE(empty, 1) << index;
    }
}

// The high half of extra is the width and the low half the height, so 0x00C80078 is 200 x 120. A
// record opens with one 32-bit row start per row, followed by the runs; the high half of a run is
// the number of pixels it covers.
TEST(Forge, GumpArtRowsCoverTheirWidth) {
    const fs::path dir = testsupport::FixtureDir();
    std::vector<unsigned char> art = testsupport::ReadFileBytes(dir / "gumpart.mul");
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(art[at]) | (static_cast<uint32_t>(art[at + 1]) << 8) |
               (static_cast<uint32_t>(art[at + 2]) << 16) | (static_cast<uint32_t>(art[at + 3]) << 24);
    };
    int checked = 0;
    for (const IndexEntry& e : ReadIndex(dir / "gumpidx.mul")) {
        if (e.offset < 0) {
            continue;
        }
        uint32_t width = e.extra >> 16;
        uint32_t height = e.extra & 0xFFFF;
        ASSERT_GT(width, 0u);
        // The table of row starts must fit in the record before any of it is read.
        ASSERT_GE(static_cast<uint32_t>(e.length), 4 * height);
        for (uint32_t row = 0; row < height; ++row) {
            // Row starts count 32-bit words from the start of the record: a table value of 120
            // means byte 480 of it.
            size_t at = static_cast<size_t>(e.offset) + 4 * word(static_cast<size_t>(e.offset) + 4 * row);
            uint32_t covered = 0;
            while (covered < width) {
                // The same as at + 4 <= the record's end, so the whole run lies inside. It also
                // ends the loop when runs of length 0 never add to covered.
                ASSERT_LT(at + 4, static_cast<size_t>(e.offset) + static_cast<size_t>(e.length) + 1);
                covered += word(at) >> 16;
                at += 4;
            }
            // Runs may overshoot: with a width of 10, two runs of 6 stop the loop at 12 and fail
            // here.
            EXPECT_EQ(covered, width);
        }
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST(Forge, EveryGlyphOfTheFontsEndsInABlankColumnAndABlankRowBelowTheBaseline) {
    // fonts.mul: per font a presence byte, then 224 glyphs of width, height, descent and width x
    // height 16-bit pixels. Blank edges keep letters, and lines laid out by the glyph heights,
    // apart.
    const std::vector<unsigned char> b = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
    size_t at = 0;
    int checked = 0;
    for (int font = 0; font < 25; ++font) {
        ASSERT_LT(at, b.size());
        // An absent font is its presence byte alone, and the next font starts right after it.
        if (b[at++] == 0) {
            continue;
        }
        for (int glyph = 0; glyph < 224; ++glyph) {
            ASSERT_LE(at + 3, b.size());
            const int w = b[at];
            const int h = b[at + 1];
            const int descent = b[at + 2];
            at += 3;
            // The glyph's pixels must all be in the file before pixel() reads any of them.
            ASSERT_LE(at + 2 * static_cast<size_t>(w) * h, b.size());
            auto pixel = [&](int x, int y) {
                // Pixels lie row by row, two bytes each, low byte first.
                const size_t p = at + 2 * (static_cast<size_t>(y) * w + x);
                return b[p] | b[p + 1] << 8;
            };
            // A glyph without width or height has no edges to check and is not counted.
            if (w > 0 && h > 0) {
                EXPECT_GE(descent, 1) << "font " << font << " character " << glyph + 32;
                for (int y = 0; y < h; ++y) {
                    EXPECT_EQ(pixel(w - 1, y), 0) << "font " << font << " character " << glyph + 32;
                }
                for (int x = 0; x < w; ++x) {
                    EXPECT_EQ(pixel(x, h - 1), 0) << "font " << font << " character " << glyph + 32;
                }
                ++checked;
            }
            // Glyphs differ in size, so the next one is found only by stepping over this one's
            // pixels.
            at += 2 * static_cast<size_t>(w) * h;
        }
    }
    // Four fonts hold at most 4 x 224 = 896 glyphs, so this asks for drawn glyphs in at least
    // five.
    EXPECT_GT(checked, 900);
}

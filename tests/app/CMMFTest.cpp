/*
 * Maps real files in a temporary folder, once read-only and once writable at a fixed size, and
 * checks the bytes or the failure. Error boxes go to a sink that SetUp installs, so the tests
 * compare the texts it collected. The sink writes into the fixture's own list, so it has to be
 * removed before the fixture goes.
 */
#include "app/CMMF.h"
#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CMMFTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        platform::SetMessageBoxSink([this](const std::string& caption, const std::string& text) {
            boxes.push_back(caption + "|" + text);
        });
    }
    void TearDown() override {
        platform::SetMessageBoxSink(nullptr);
        KVReport::ResetForTests();
    }
    testsupport::ScopedUserFolders folders;
    testsupport::TempDir dir;
    std::vector<std::string> boxes;
};

TEST_F(CMMFTest, MapsAWholeFileReadOnly) {
    fs::path path = dir.Path() / "map0.mul";
    testsupport::WriteFileBytes(path, {1, 2, 3, 4, 5});
    CMMF mmf(path.c_str());
    const uint8_t* base = static_cast<const uint8_t*>(mmf.open());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(mmf.getSize(), 5u);
    EXPECT_EQ(base[4], 5);
    uint8_t out[2] = {};
    // Offset 3 plus length 2 ends exactly at the file size of 5, so this is the last range that
    // fits.
    EXPECT_TRUE(mmf.read(3, 2, out));
    EXPECT_EQ(out[0], 4);
    EXPECT_FALSE(mmf.read(4, 2, out)); // past the end: nothing copied
    // The earlier read left 4 here, so a refused read clears the buffer and does not leave the old
    // bytes.
    EXPECT_EQ(out[0], 0);
    mmf.close();
    // A second close must do no harm.
    mmf.close();
    EXPECT_EQ(mmf.getBase(), nullptr);
    EXPECT_NE(mmf.open(), nullptr); // can be opened again
}

TEST_F(CMMFTest, MissingFileShowsTheOpenBoxWithError2) {
    CMMF mmf((dir.Path() / "missing.mul").c_str());
    EXPECT_EQ(mmf.open(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "MMF Error|Failed to open mmf " + (dir.Path() / "missing.mul").string() + ": Error 2.");
}

TEST_F(CMMFTest, EmptyFileFailsAtTheMapping) {
    fs::path path = dir.Path() / "empty.mul";
    testsupport::WriteFileBytes(path, {});
    CMMF mmf(path.c_str());
    EXPECT_EQ(mmf.open(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    // An empty file opens but cannot be mapped, so the box names the mapping step.
    EXPECT_NE(boxes[0].find("MMF Error|Failed to create mapping for mmf "), std::string::npos);
}

TEST_F(CMMFTest, EmptyNameGivesNull) {
    CMMF mmf("");
    EXPECT_EQ(mmf.open(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CMMFTest, WritableMappingGrowsTheFileAndIsFlushed) {
    fs::path path = dir.Path() / "cache0.kv";
    testsupport::WriteFileBytes(path, std::vector<unsigned char>(10, 7));
    {
        // The inner scope ends the mapping before the file is read back; the ten old bytes must
        // survive the growth.
        CMMF_Wr mmf(path.c_str(), 1000000);
        uint8_t* base = static_cast<uint8_t*>(mmf.Open());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(mmf.getSize(), 1000000u);
        EXPECT_EQ(base[9], 7);
        base[999999] = 42;
    }
    auto bytes = testsupport::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 1000000u);
    EXPECT_EQ(bytes[999999], 42);
}

TEST_F(CMMFTest, WritableMappingOfAnUnopenablePathShowsItsBox) {
    CMMF_Wr mmf((dir.Path() / "no" / "such" / "dir").c_str(), 100);
    EXPECT_EQ(mmf.Open(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Failed to open mmf_wr "), std::string::npos);
}

} // namespace

// The forge's install model: every record of an indexed file has one writer. A second write of
// one id, by another writer or the same one, is a conflict that names both, keeps the first
// record and leaves the output folder untouched.
#include "Forge.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

FORGE_WRITER(FirstArt, 1) {
    forge::IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    gumps.Put(3000, {1, 1}, 7);
    gumps.Put(12, {2});
    forge::IndexedFile& art = install.Indexed("artidx.mul", "art.mul");
    art.Put(5, {3});
    art.Put(5, {4}); // the same writer twice
}

FORGE_WRITER(SecondArt, 2) {
    install.Indexed("gumpidx.mul", "gumpart.mul").Put(3000, {9, 9, 9}, 8);
    install.Indexed("gumpidx.mul", "gumpart.mul").Put(13, {5});
}

} // namespace

TEST(ForgeWriters, ASecondWriteOfOneIdIsAConflictAndNothingIsWritten) {
    forge::Install install;
    EXPECT_FALSE(forge::RunWriters(install));
    const std::vector<std::string> expected = {
        "artidx.mul id 5: written by FirstArt and again by FirstArt",
        "gumpidx.mul id 3000: written by FirstArt and again by SecondArt",
    };
    EXPECT_EQ(install.Conflicts(), expected);

    // The first record stays as it was written; the writers' other records are all there.
    forge::IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    ASSERT_EQ(gumps.records.count(3000), 1u);
    EXPECT_EQ(gumps.records[3000].bytes, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(gumps.records[3000].extra, 7u);
    EXPECT_EQ(gumps.records[3000].writer, "FirstArt");
    EXPECT_EQ(gumps.records.count(12), 1u);
    EXPECT_EQ(gumps.records.count(13), 1u);

    testsupport::TempDir out;
    EXPECT_FALSE(install.WriteTo(out.Path()));
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

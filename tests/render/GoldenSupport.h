#pragma once
// Golden pictures kept as text files under tests/render/golden/. Running a test with
// KORVANE_UPDATE_GOLDEN=1 in the environment rewrites the file from what was drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fonttest {

inline void ExpectGolden(const std::string& name, const std::vector<std::string>& rows) {
    const std::string path = std::string(KORVANE_SOURCE_DIR) + "/tests/render/golden/" + name;
    std::string drawn;
    for (const auto& row : rows) {
        drawn += row + "\n";
    }
    if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << drawn;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden picture " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(drawn, golden.str()) << "the picture differs from " << path << "; drawn:\n" << drawn;
}

} // namespace fonttest

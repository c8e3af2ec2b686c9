#pragma once
// Builders for small art records and a fixture that resets the rendering layer.
#include "tests/support/ReportLog.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/KVReport.h"
#include "render/RenderReset.h"

namespace rendertest {

// One static-art run: skip from the previous run's end (or the row's left edge), then pixels.
struct ArtRun {
    uint16_t skip;
    std::vector<uint16_t> pixels;
};

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A static-art record of the given rows; each row ends with a zero-count run.
inline std::vector<uint8_t> MakeStaticArt(uint16_t width, const std::vector<std::vector<ArtRun>>& rows) {
    std::vector<uint8_t> runs;
    std::vector<uint16_t> offsets;
    for (const auto& row : rows) {
        offsets.push_back(static_cast<uint16_t>(runs.size() / 2));
        for (const ArtRun& run : row) {
            Put16(runs, run.skip);
            Put16(runs, static_cast<uint32_t>(run.pixels.size()));
            for (uint16_t p : run.pixels) {
                Put16(runs, p);
            }
        }
        Put16(runs, 0);
        Put16(runs, 0);
    }
    std::vector<uint8_t> out;
    Put32(out, static_cast<uint32_t>(runs.size()));
    Put16(out, width);
    Put16(out, static_cast<uint32_t>(rows.size()));
    for (uint16_t o : offsets) {
        Put16(out, o);
    }
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

// A gump-art record: per row, runs of (colour, length).
inline std::vector<uint8_t> MakeGumpArt(const std::vector<std::vector<std::pair<uint16_t, uint16_t>>>& rows) {
    std::vector<uint32_t> words(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        words[r] = static_cast<uint32_t>(words.size());
        for (const auto& [colour, length] : rows[r]) {
            words.push_back(colour | (static_cast<uint32_t>(length) << 16));
        }
    }
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        Put32(out, w);
    }
    return out;
}

inline uint32_t GumpExtra(int width, int height) {
    return (static_cast<uint32_t>(width) << 16) | static_cast<uint32_t>(height);
}

// Collects reports for checks of log lines.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderForTests(); }
    void TearDown() override { ResetRenderForTests(); }
    bool Reported(const std::string& part) const { return reports.Reported(part); }
    // A report whose text is exactly this (line ends included).
    bool ReportedExactly(const std::string& text) const { return reports.ReportedExactly(text); }
    testsupport::ReportLog reports;
};

} // namespace rendertest

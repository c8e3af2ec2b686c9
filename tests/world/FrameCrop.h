#pragma once
// A crop of a drawn frame as text, the form of the world and effect goldens.
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace worldtest {

// A crop of a frame (frameWidth pixels a row) as text: a colour table ("code colour" lines) then
// one row of two-letter codes per pixel row.
inline std::vector<std::string> CropText(const std::vector<uint16_t>& px, int left, int top, int w, int h,
                                         int frameWidth = 800) {
    std::map<uint16_t, std::string> codes;
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> rows;
    for (int y = top; y < top + h; ++y) {
        std::string row;
        for (int x = left; x < left + w; ++x) {
            const uint16_t p = px[static_cast<size_t>(y * frameWidth + x)];
            auto it = codes.find(p);
            if (it == codes.end()) {
                const size_t n = codes.size();
                std::string code{alphabet[n / alphabet.size() % alphabet.size()],
                                 alphabet[n % alphabet.size()]};
                it = codes.emplace(p, code).first;
            }
            row += it->second;
        }
        rows.push_back(row);
    }
    std::vector<std::string> out;
    for (const auto& [colour, code] : codes) {
        std::ostringstream line;
        line << code << ' ' << std::hex << colour;
        out.push_back(line.str());
    }
    out.push_back("--");
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

} // namespace worldtest

#pragma once
// Collects every report made while it exists, for tests that check what was logged.
#include "app/KVReport.h"

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class ReportLog {
public:
    struct Line {
        std::string caption;
        std::string text;
    };

    ReportLog() {
        KVReport::SetObserver([this](const std::string& caption, const std::string& text) {
            entries.push_back({caption, text});
        });
    }
    ~ReportLog() { KVReport::SetObserver(nullptr); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    const std::vector<Line>& Lines() const { return entries; }
    size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    void Clear() { entries.clear(); }
    // The caption and text of report i, as one string.
    std::string Full(size_t i) const { return entries[i].caption + entries[i].text; }
    std::string LastFull() const { return entries.empty() ? std::string() : Full(entries.size() - 1); }

    // How many reports contain the fragment in their caption or text.
    int Count(std::string_view fragment) const {
        int n = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            n += Full(i).find(fragment) != std::string::npos;
        }
        return n;
    }
    bool Reported(std::string_view fragment) const { return Count(fragment) > 0; }
    // How many reports contain the fragment in their text alone.
    int CountText(std::string_view fragment) const {
        int n = 0;
        for (const Line& l : entries) {
            n += l.text.find(fragment) != std::string::npos;
        }
        return n;
    }
    // A report whose text is exactly this (line ends included).
    bool ReportedExactly(std::string_view text) const {
        for (const Line& l : entries) {
            if (l.text == text) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Line> entries;
};

} // namespace testsupport

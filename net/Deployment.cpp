/*
 * Reads the deployment values, which are the seed masks, scrambler constants, key schedule and key
 * tables, from a text file and keeps one current set for the program. LoadDeployment drops the
 * current set, reads the file and passes its text to ParseDeployment, which accepts it only when
 * each value is present exactly once. SetDeployment then stores a copy, and GetDeployment hands
 * out a pointer to it. Each store or reset raises the generation number, so users can tell that
 * values they derived earlier are out of date.
 */
#include "net/Deployment.h"

#include "app/KVReport.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Goes up on a reset as well as on a store, so a successful LoadDeployment raises it by two and a
// failed one by one.
uint32_t g_generation = 0;

// A function-local static is built at first use, so the data can be reached even while other
// globals are being initialised.
std::unique_ptr<DeploymentData>& Current() {
    static std::unique_ptr<DeploymentData> data;
    return data;
}

// The words are views into the line, so the text behind it must outlive them. A carriage return
// counts as a blank, which lets files with CRLF line ends parse.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// Accepts a word only if all of it is a number no greater than max, and leaves out alone
// otherwise. Hexadecimal is written without a prefix: in "0x1F" parsing stops at the x, so the
// word is refused.
bool Number(std::string_view word, int base, uint64_t max, uint64_t& out) {
    // 20 digits are enough for the largest 64-bit decimal number.
    if (word.empty() || word.size() > 20) {
        return false;
    }
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
    if (ec != std::errc() || end != word.data() + word.size() || v > max) {
        return false;
    }
    out = v;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Needs exactly two digits a byte, so "1f" gives 1 * 16 + 15 = 31. A bad digit leaves the earlier
// bytes already written, which does no harm as ParseDeployment then throws its working copy away.
template <size_t N> bool HexBytes(std::string_view word, std::array<uint8_t, N>& out) {
    if (word.size() != 2 * N) {
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        int hi = HexDigit(word[2 * i]);
        int lo = HexDigit(word[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

} // namespace

// Fills a local copy and assigns out only at the end, so a failure leaves the caller's data as it
// was. Lines may come in any order; blank ones and anything after a # are skipped.
bool ParseDeployment(std::string_view text, DeploymentData& out, std::string& error) {
    DeploymentData d;
    // Which values were seen: the six scalars, then keys and both vector tables.
    enum { kMasks, kScrambler, kInterval, kFirst, kStep, kModulus, kScalarCount };
    bool seen[kScalarCount] = {};
    bool keySeen[DeploymentData::kKeyCount] = {};
    bool v1Seen[DeploymentData::kKeyCount] = {};
    bool v2Seen[DeploymentData::kKeyCount] = {};

    int lineNumber = 0;
    size_t pos = 0;
    // Returns false so that a caller can set the error and leave in one statement.
    auto fail = [&](const char* why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // Marks a value as seen and returns false if it already was, which turns a repeated line into
    // an error.
    auto once = [&](bool& flag) {
        if (flag) {
            return false;
        }
        flag = true;
        return true;
    };

    // The test includes the end position, so a text ending in a newline gets one last empty line,
    // which is skipped. The position then becomes size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        std::vector<std::string_view> w = Words(line);
        if (w.empty()) {
            continue;
        }
        const std::string_view name = w[0];
        uint64_t v = 0;
        if (name == "seed_masks") {
            if (w.size() != 5 || !once(seen[kMasks])) {
                return fail("seed_masks needs four values, once");
            }
            for (int i = 0; i < 4; ++i) {
                if (!Number(w[1 + i], 16, 0xFFFF, v)) {
                    return fail("bad seed mask");
                }
                d.seedMasks[i] = static_cast<uint16_t>(v);
            }
        } else if (name == "scrambler") {
            if (w.size() != 4 || !once(seen[kScrambler])) {
                return fail("scrambler needs three values, once");
            }
            uint32_t* fields[3] = {&d.scramblerA, &d.scramblerB, &d.scramblerC};
            for (int i = 0; i < 3; ++i) {
                if (!Number(w[1 + i], 16, 0xFFFFFFFFu, v)) {
                    return fail("bad scrambler constant");
                }
                *fields[i] = static_cast<uint32_t>(v);
            }
        } else if (name == "key_change_interval") {
            // The order matters: Number must have filled v before it is compared with 0. A zero
            // interval would leave EncryptPending with no bytes to take before a key change.
            if (w.size() != 2 || !once(seen[kInterval]) || !Number(w[1], 10, 0xFFFFFFFFu, v) || v == 0) {
                return fail("bad key_change_interval");
            }
            d.keyChangeInterval = static_cast<uint32_t>(v);
        } else if (name == "first_key_index") {
            if (w.size() != 2 || !once(seen[kFirst]) || !Number(w[1], 10, 255, v)) {
                return fail("bad first_key_index");
            }
            d.firstKeyIndex = static_cast<uint8_t>(v);
        } else if (name == "key_index_step") {
            if (w.size() != 2 || !once(seen[kStep]) || !Number(w[1], 10, 255, v)) {
                return fail("bad key_index_step");
            }
            d.keyIndexStep = static_cast<uint8_t>(v);
        } else if (name == "key_index_modulus") {
            // Held between 1 and the number of keys, so an index reduced by it always falls inside
            // the tables and the division is never by zero.
            if (w.size() != 2 || !once(seen[kModulus]) || !Number(w[1], 10, DeploymentData::kKeyCount, v) ||
                v == 0) {
                return fail("bad key_index_modulus");
            }
            d.keyIndexModulus = static_cast<uint8_t>(v);
        } else if (name == "key" || name == "vector1" || name == "vector2") {
            // The index is checked before it is used on the seen flags and tables below.
            if (w.size() != 3 || !Number(w[1], 10, DeploymentData::kKeyCount - 1, v)) {
                return fail("bad table index");
            }
            bool ok;
            if (name == "key") {
                // The repeat check runs first, so a second entry is refused before it can
                // overwrite the first.
                ok = once(keySeen[v]) && HexBytes(w[2], d.keys[v]);
            } else if (name == "vector1") {
                ok = once(v1Seen[v]) && HexBytes(w[2], d.vectors1[v]);
            } else {
                ok = once(v2Seen[v]) && HexBytes(w[2], d.vectors2[v]);
            }
            if (!ok) {
                return fail("bad or repeated table entry");
            }
        } else {
            return fail("unknown name");
        }
    }
    lineNumber = 0;
    for (bool s : seen) {
        if (!s) {
            return fail("a value is missing");
        }
    }
    for (int i = 0; i < DeploymentData::kKeyCount; ++i) {
        if (!keySeen[i] || !v1Seen[i] || !v2Seen[i]) {
            return fail("a table entry is missing");
        }
    }
    out = d;
    return true;
}

bool LoadDeployment(const std::filesystem::path& file) {
    // The old data goes first, so after a failed load GetDeployment returns null and
    // CClientSock::Connect refuses to connect.
    ResetDeploymentForTests();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        KVReport::error("LoadDeployment: cannot open '%s'.\n", file.string().c_str());
        return false;
    }
    // The file is a few kilobytes; anything far larger is not a deployment file.
    constexpr std::streamoff kMaxSize = 1 << 20;
    // The size is taken by seeking to the end; binary mode makes it match the bytes that are read.
    // A failed seek or tell gives -1, which the check below refuses.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxSize) {
        KVReport::error("LoadDeployment: '%s' is not a deployment file.\n", file.string().c_str());
        return false;
    }
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    DeploymentData data;
    std::string why;
    // A short read sets the stream's fail state and skips the parser, so why stays empty and the
    // report says "read failed".
    if (!in || !ParseDeployment(text, data, why)) {
        KVReport::error("LoadDeployment: '%s' is malformed (%s).\n", file.string().c_str(),
                        why.empty() ? "read failed" : why.c_str());
        return false;
    }
    SetDeployment(data);
    return true;
}

// Null when nothing is loaded. The pointer holds only until the next SetDeployment or reset, which
// frees the data behind it, so fetch it afresh for each use.
const DeploymentData* GetDeployment() {
    return Current().get();
}

void SetDeployment(const DeploymentData& data) {
    // The copy is made before the old data is freed, so passing in the current data itself also
    // works.
    Current() = std::make_unique<DeploymentData>(data);
    ++g_generation;
}

void ResetDeploymentForTests() {
    Current().reset();
    ++g_generation;
}

uint32_t DeploymentGeneration() {
    return g_generation;
}

/*
 * Synthesised samples travel from Entry or Sine into SoundImages, which lays them out as an index
 * and a data block and hands both to CDHDCache. A test then calls Start on the fixture and draws
 * output with Play, which moves the fake clock and SoundManager forward together. ZeroCrossings
 * and Peak reduce that output to numbers for pitch and loudness checks. The cache, managers and
 * platform hooks are global state, so TearDown resets them between tests.
 */
#pragma once
// Sound records served by the data-file cache from memory, and the sound manager on a device
// pulled by hand with the clock faked.
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "media/CStreamBuf.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace soundtest {

// A sound entry: the 40-byte header (not read) and 16-bit samples.
inline std::vector<uint8_t> Entry(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(CStreamBuf::HEADER_BYTES, 0xAB);
    for (int16_t s : samples) {
        // Low byte first: the sample -2 becomes FE FF.
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

inline std::vector<int16_t> Sine(double hz, double seconds, double amplitude = 12000.0) {
    const size_t count = static_cast<size_t>(seconds * CStreamBuf::SAMPLE_RATE);
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i) {
        // The rounded value must fit 16 bits, so keep amplitude at or below 32767.
        s[i] = static_cast<int16_t>(
            std::lrint(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) /
                                            CStreamBuf::SAMPLE_RATE)));
    }
    return s;
}

// The sound index and data files built from entries by id.
class SoundImages {
public:
    // Ids must lie from 0 to SOUND_COUNT - 1, because Put writes into the index without a bounds
    // check.
    explicit SoundImages(const std::map<int, std::vector<uint8_t>>& entries) : filler(16, 0) {
        // Each id has a 12-byte record of offset, size and a zero word; ids without an entry keep
        // 0xFF throughout.
        index.assign(12 * SoundManager::SOUND_COUNT, 0xFF);
        for (const auto& [id, bytes] : entries) {
            // The offset is the data size before this entry is appended, so entries of 44 and 60
            // bytes get offsets 0 and 44.
            Put(12 * static_cast<size_t>(id), static_cast<uint32_t>(data.size()));
            Put(12 * static_cast<size_t>(id) + 4, static_cast<uint32_t>(bytes.size()));
            Put(12 * static_cast<size_t>(id) + 8, 0);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        data.resize(data.size() + 16);
        const uint8_t* images[CDHDCache::NUM_FILES];
        size_t sizes[CDHDCache::NUM_FILES];
        for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
            images[i] = filler.data();
            sizes[i] = filler.size();
        }
        // Pointers are taken after the last resize, since growing a vector can move its storage.
        images[CDHDCache::SOUNDIDX] = index.data();
        sizes[CDHDCache::SOUNDIDX] = index.size();
        images[CDHDCache::SOUND] = data.data();
        sizes[CDHDCache::SOUND] = data.size();
        CDHDCache::InitFromImages(images, sizes, false, 0);
    }

private:
    void Put(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            index[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
    std::vector<uint8_t> filler;
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
};

// The sound manager started on a fake device, with the report and message boxes watched.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        KVReport::ResetForTests();
        KVReport::start();
        // The log holds text reported from this point on, not what start() reported before it.
        KVReport::SetObserver([this](const std::string&, const std::string& text) { log += text; });
        platform::SetMessageBoxSink([this](const std::string& caption, const std::string& text) {
            boxes.push_back(caption + ": " + text);
        });
        settings = KVSettings{};
        platform::SetAudioDeviceFactory([this](platform::AudioResult& result, std::string&) {
            auto d = std::make_unique<platform::FakeAudioDevice>();
            // A borrowed pointer: ownership goes to the factory's caller, and a later factory call
            // replaces it.
            device = d.get();
            result = platform::AudioResult::Ok;
            return std::unique_ptr<platform::AudioDevice>(std::move(d));
        });
    }

    // The managers are reset while the hooks are still in place. The hooks that capture this
    // fixture must be cleared before it is destroyed.
    void TearDown() override {
        MusicManager::ResetForTests();
        SoundManager::ResetForTests();
        CDHDCache::ResetForTests();
        platform::SetAudioDeviceFactory(nullptr);
        platform::SetMessageBoxSink(nullptr);
        KVReport::SetObserver(nullptr);
        KVReport::ResetForTests();
        platform::SetClock(nullptr);
        settings = KVSettings{};
    }

    void Start() {
        SoundManager::CSoundManager();
        SoundManager::InitDirectSound();
        // This assertion ends Start alone, not the calling test, and Play dereferences device
        // unchecked.
        ASSERT_NE(device, nullptr);
    }

    // Pulls seconds of output, updating the manager every 20 ms as the main loop would.
    std::vector<int16_t> Play(double seconds) {
        std::vector<int16_t> all;
        const size_t frames = static_cast<size_t>(seconds * 48000);
        for (size_t done = 0; done < frames; done += 960) {
            // 960 frames are 20 ms at 48000 Hz. Play(0.05) pulls 960, 960 and 480 frames, yet the
            // clock still advances 60 ms.
            std::vector<int16_t> part = device->Pull(std::min<size_t>(960, frames - done));
            all.insert(all.end(), part.begin(), part.end());
            clock.Advance(20);
            SoundManager::Update();
        }
        return all;
    }

    const CStreamBuf& VoiceAt(int i) { return *SoundManager::Voice(i); }

    testsupport::ScopedUserFolders folders;
    platform::FakeClock clock{1000};
    platform::FakeAudioDevice* device = nullptr;
    std::string log;
    std::vector<std::string> boxes;
};

// Samples are interleaved, so channel is 0 or 1. Zeros are skipped: 5, 0, -3 counts one crossing
// and 5, 0, 4 none.
inline int ZeroCrossings(const std::vector<int16_t>& stereo, int channel) {
    int crossings = 0;
    int previous = 0;
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2) {
        const int sign = stereo[i] > 0 ? 1 : (stereo[i] < 0 ? -1 : 0);
        if (sign != 0) {
            if (previous != 0 && sign != previous) {
                ++crossings;
            }
            previous = sign;
        }
    }
    return crossings;
}

inline int Peak(const std::vector<int16_t>& stereo) {
    int peak = 0;
    for (int16_t s : stereo) {
        // Widening to int first lets -32768 give 32768; empty input gives 0.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

} // namespace soundtest

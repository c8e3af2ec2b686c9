// Sound records from the data files: the fuzz input becomes a sound index and a sound data file
// served by the cache, and the sound manager plays what it names (looping or not, with the
// frequency spread) through a device pulled by hand, refilling its voices as they play.
#include "app/ByteReader.h"
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "fuzz/FuzzUserRoot.h"
#include "media/SoundManager.h"
#include "platform/AudioDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// A low output rate: each pulled frame moves the voices on by many samples, so a few hundred
// frames carry them through both halves of their buffers.
constexpr uint32_t OUTPUT_RATE = 125;
platform::FakeAudioDevice* device = nullptr;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        fuzzsupport::UseTemporaryUserRoot("sound_record");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        platform::SetAudioDeviceFactory([](platform::AudioResult& result, std::string&) {
            auto d = std::make_unique<platform::FakeAudioDevice>(OUTPUT_RATE);
            device = d.get();
            result = platform::AudioResult::Ok;
            return std::unique_ptr<platform::AudioDevice>(std::move(d));
        });
        return true;
    }();
    (void)once;

    ByteReader r(data, size);
    const uint8_t flags = r.U8();
    const size_t indexSize = std::min<size_t>(r.U16LE(), 12 * 16);
    std::vector<uint8_t> index(r.Current(), r.Current() + std::min(indexSize, r.Remaining()));
    r.Skip(index.size());
    std::vector<uint8_t> sound(r.Current(), r.Current() + r.Remaining());
    std::vector<uint8_t> filler(16, 0);
    const uint8_t* images[CDHDCache::NUM_FILES];
    size_t sizes[CDHDCache::NUM_FILES];
    for (int i = 0; i < CDHDCache::NUM_FILES; ++i) {
        images[i] = filler.data();
        sizes[i] = filler.size();
    }
    images[CDHDCache::SOUNDIDX] = index.data();
    sizes[CDHDCache::SOUNDIDX] = index.size();
    images[CDHDCache::SOUND] = sound.data();
    sizes[CDHDCache::SOUND] = sound.size();
    CDHDCache::InitFromImages(images, sizes, false, 0);

    SoundManager::ResetForTests();
    SoundManager::CSoundManager();
    SoundManager::InitDirectSound();
    const int entries = static_cast<int>(index.size() / 12);
    for (int id = -1; id <= entries && id < SoundManager::NUM_VOICES + 2; ++id) {
        SoundManager::PlaySound(id, (flags & 1) ? 2500 : -2500, -(flags & 0x0E) * 100, flags & 0x10,
                                (flags & 0x20) ? 14 : 0, flags & 0x40);
    }
    if (flags & 0x08) {
        SoundManager::SetAmbientSound(0);
    }
    for (int pass = 0; pass < 8 && device; ++pass) {
        device->Pull(25);
        SoundManager::Update();
    }
    SoundManager::ResetForTests();
    return 0;
}

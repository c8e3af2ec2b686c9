#include "media/CStreamBuf.h"

#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "media/SoundManager.h"

#include <algorithm>
#include <cstring>

namespace {

// The samples of an entry, its header skipped; null when the cache has none to play.
const uint8_t* FetchSamples(int soundId, uint32_t& length) {
    int entryLength = 0;
    uint32_t extra = 0;
    const uint8_t* entry =
        CDHDCache::GetCacheItem(CDHDCache::SOUNDIDX, CDHDCache::SOUND, soundId, &entryLength, &extra);
    if (!entry || entryLength <= static_cast<int>(CStreamBuf::HEADER_BYTES)) {
        return nullptr;
    }
    // Whole 16-bit samples only: an odd last byte would shift every later sample of a loop.
    length = static_cast<uint32_t>(entryLength - static_cast<int>(CStreamBuf::HEADER_BYTES)) & ~1u;
    return length == 0 ? nullptr : entry + CStreamBuf::HEADER_BYTES;
}

} // namespace

CStreamBuf::CStreamBuf(platform::Mixer& mixer) {
    KVReport::message("CStreamBuf::CStreamBuf(): begin.\n");
    platform::AudioFormat format;
    format.samplesPerSecond = SAMPLE_RATE;
    format.channels = 1;
    format.bitsPerSample = 16;
    platform::AudioResult result = platform::AudioResult::Ok;
    pBuffer = mixer.CreateBuffer(format, BUFFER_BYTES, result);
    if (!pBuffer) {
        SoundManager::ReportDSError("Failed to create sound buffer", result, "");
        return;
    }
    // A new buffer holds silence already.
    pBuffer->Play(true);
}

void CStreamBuf::MakeFree() {
    soundId = FREE_SOUND;
    loop = false;
}

size_t CStreamBuf::Fill(const uint8_t* samples, std::span<uint8_t> out) {
    size_t at = 0;
    while (at < out.size()) {
        if (position >= dataLength) {
            if (!loop || loopStart >= dataLength) {
                break;
            }
            position = loopStart;
            // From here on the region repeats the loop: one pass is copied, then the region
            // doubles from itself (a short loop would otherwise take a copy per pass).
            const size_t period = dataLength - loopStart;
            const size_t rest = out.size() - at;
            if (rest > period) {
                std::memcpy(out.data() + at, samples + loopStart, period);
                size_t filled = period;
                while (filled < rest) {
                    const size_t n = std::min(filled, rest - filled);
                    std::memcpy(out.data() + at + filled, out.data() + at, n);
                    filled += n;
                }
                position = loopStart + static_cast<uint32_t>(rest % period);
                return out.size();
            }
        }
        const size_t n = std::min<size_t>(dataLength - position, out.size() - at);
        std::memcpy(out.data() + at, samples + position, n);
        at += n;
        position += static_cast<uint32_t>(n);
    }
    std::memset(out.data() + at, 0, out.size() - at);
    return at;
}

void CStreamBuf::Play(int newSoundId, int pan, int volume, int loopFlag, int frequency) {
    if (!pBuffer || newSoundId < 0 || newSoundId == static_cast<int>(FREE_SOUND)) {
        return;
    }
    uint32_t length = 0;
    const uint8_t* samples = FetchSamples(newSoundId, length);
    if (!samples) {
        soundId = FREE_SOUND;
        return;
    }
    soundId = static_cast<uint32_t>(newSoundId);

    AcquireSoundLock();
    position = 0;
    loopStart = 0;
    dataLength = length;
    loopEnd = length;
    loop = loopFlag != 0;

    platform::AudioResult r =
        pBuffer->SetPan(std::clamp(pan, platform::AUDIO_PAN_LEFT, platform::AUDIO_PAN_RIGHT));
    const char* failure = nullptr;
    if (r != platform::AudioResult::Ok) {
        failure = "DirectSound SetPan failed.";
    } else if ((r = pBuffer->SetVolume(SoundManager::MapVolume(volume, volumeScale))) !=
               platform::AudioResult::Ok) {
        failure = "DirectSound SetVolume failed.";
    } else {
        const uint32_t rate = frequency <= 0 ? platform::AUDIO_FREQUENCY_ORIGINAL
                                             : std::clamp<uint32_t>(static_cast<uint32_t>(frequency),
                                                                    platform::AUDIO_FREQUENCY_MIN,
                                                                    platform::AUDIO_FREQUENCY_MAX);
        if ((r = pBuffer->SetFrequency(rate)) != platform::AudioResult::Ok) {
            failure = "DirectSound SetFrequency failed.";
        }
    }
    if (failure) {
        ReleaseSoundLock();
        SoundManager::ReportDSError(failure, r, "");
        return;
    }

    uint32_t play = 0;
    uint32_t write = 0;
    pBuffer->GetCurrentPosition(play, write);
    // The region runs from the write position to the end of the half after the one playing
    // now, not all the way round to the play position: the next refill writes the half that is
    // playing now, and would otherwise overwrite the sound's wrapped tail before it was heard.
    const bool playInFirstHalf = play < HALF_BYTES;
    const uint32_t regionEnd = playInFirstHalf ? BUFFER_BYTES : HALF_BYTES;
    const uint32_t regionBytes = (regionEnd - write + BUFFER_BYTES) % BUFFER_BYTES;
    platform::LockedSpans spans;
    if (regionBytes > 0 && pBuffer->Lock(write, regionBytes, spans) == platform::AudioResult::Ok) {
        Fill(samples, spans.first);
        Fill(samples, spans.second);
        pBuffer->Unlock(spans);
    }
    if (playInFirstHalf) {
        fillFirstHalf = true;
        secondHalfSilent = false;
    } else {
        fillFirstHalf = false;
        firstHalfSilent = false;
    }
    if (!(pBuffer->GetStatus() & platform::AUDIO_STATUS_PLAYING)) {
        pBuffer->Play(true);
    }
    ReleaseSoundLock();
}

void CStreamBuf::Update() {
    if (soundId == FREE_SOUND || !pBuffer) {
        return;
    }
    uint32_t length = 0;
    const uint8_t* samples = FetchSamples(static_cast<int>(soundId), length);
    if (!samples) {
        return;
    }
    AcquireSoundLock();
    // Mixer buffers are never lost; one that was stopped (sound switched off) plays again.
    if (!(pBuffer->GetStatus() & platform::AUDIO_STATUS_PLAYING)) {
        pBuffer->Play(true);
    }
    uint32_t play = 0;
    uint32_t write = 0;
    pBuffer->GetCurrentPosition(play, write);
    uint32_t halfStart = 0;
    bool refill = false;
    if (play >= HALF_BYTES && fillFirstHalf) {
        halfStart = 0;
        refill = true;
        firstHalfSilent = false;
    } else if (play < HALF_BYTES && !fillFirstHalf) {
        halfStart = HALF_BYTES;
        refill = true;
        secondHalfSilent = false;
    }
    platform::LockedSpans spans;
    if (refill && pBuffer->Lock(halfStart, HALF_BYTES, spans) == platform::AudioResult::Ok) {
        // The entry may have changed length since the start (a patch): never read past it.
        dataLength = std::min(dataLength, length);
        loopEnd = std::min(loopEnd, length);
        position = std::min(position, dataLength);
        const size_t copied = Fill(samples, spans.first);
        if (copied == 0) {
            (fillFirstHalf ? firstHalfSilent : secondHalfSilent) = true;
        }
        pBuffer->Unlock(spans);
        fillFirstHalf = !fillFirstHalf;
    }
    if (firstHalfSilent && secondHalfSilent) {
        MakeFree();
        pBuffer->SetFrequency(platform::AUDIO_FREQUENCY_ORIGINAL);
    }
    ReleaseSoundLock();
}

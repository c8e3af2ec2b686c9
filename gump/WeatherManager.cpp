/*
 * Runs rain and snow over the gameplay window from one shared record. SetWeather starts, changes
 * or ends the weather and adds or removes particles at once; each Update call is then one step
 * that moves the particle count towards its target, lets the weather fade, rolls for thunder and
 * moves the particles. A particle is a window in the gump manager's list and also a pointer in a
 * slot here. The manager may delete it on its own, so a slot's window is checked for being live
 * before it is used.
 */
#include "gump/WeatherManager.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CMissileGump.h"
#include "gump/ControlHooks.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "world/CPlayerMobile.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <array>

const uint16_t WeatherManager::kRainDrop[9] = {0x01A5, 0x001E, 0x001E, 0x01A5, 0x001E,
                                               0x01A5, 0x001E, 0x001E, 0x01A5};
const uint16_t WeatherManager::kSnowFlake[9] = {0x001E, 0x7FFF, 0x001E, 0x7FFF, 0x7FFF,
                                                0x7FFF, 0x001E, 0x7FFF, 0x001E};

namespace {

// These two are weather types passed to SetWeather: one stores the season values and nothing else,
// the other ends running weather.
constexpr int kSeasonKeep = 254;
constexpr int kEnd = 255;
constexpr int kStartTemperature = 72;
constexpr int kRainStartIntensity = 23;
// Counted in Update calls. The counter must exceed the value, so a decay comes on the 361st call
// and a thunder roll on the 91st.
constexpr int kDecaySteps = 360;
constexpr int kDecayAmount = 2;
constexpr int kThunderSteps = 90;
constexpr int kSnowArt = 6000;
constexpr int kSnowArtCheck = 6001;
constexpr int kMessageHue = 0;
constexpr int kMessageFont = 3;
constexpr int kThunderSound = 40;
constexpr int kStrikeSound = 41;
constexpr int kWindSoundFirst = 20;
constexpr int kSnowStartSound = 22;
constexpr int kLightningZ = 4;
// The chance and the gust lengths count particle steps, not updates, because StepGust runs once
// for each particle: 50 flakes roll 50 times in one Update.
constexpr uint32_t kGustChance = 25000;
constexpr int kGustSteps = 100;

// The particle count is the number of occupied slots, including those whose window has gone but
// was not yet noticed. The intensity is the strength last set, lowered by decay, and can differ
// from that number.
struct Weather {
    std::array<CWeatherParticleGump*, WeatherManager::kMaxParticles> particles{};
    int particleCount = 0;
    uint8_t state = WeatherManager::kNone;
    uint8_t targetCount = 0;
    int8_t intensity = 0;
    int decayCounter = 0;
    int thunderCounter = 0;
    int gustActive = 0;
    int gustMax = 0;
    int gustOffset = 0;
    int gustStep = 0;
    int gustDuration = 0;
    int gustCounter = 0;
    int season = 0;
    int temperature = kStartTemperature;
    int updates = 0;
};

Weather weather;

// Gives 0 to n - 1. For n of 0 or less it gives 0, which avoids a division by zero when the window
// has no size.
int Random(int n) {
    return n > 0 ? static_cast<int>(HookRandom() % static_cast<uint32_t>(n)) : 0;
}

int Width() {
    return GraphicManager::getGameplayWindowPixelWidth();
}
int Height() {
    return GraphicManager::getGameplayWindowPixelHeight();
}

void Message(const char* text) {
    if (GetControlHooks().systemMessage) {
        GetControlHooks().systemMessage(kMessageHue, kMessageFont, text);
    }
}

// Weather sounds come from a place beside the player, so that they are heard.
void SoundNearPlayer(int sound, int& x, int& y) {
    x = (pPlayerObject ? pPlayerObject->x : 0) + Random(30) - 15;
    y = pPlayerObject ? pPlayerObject->y : 0;
    if (GetWorldHooks().PlaySoundAt) {
        GetWorldHooks().PlaySoundAt(sound, x, y, 0, 1.0);
    }
}

void Thunder() {
    int x = 0;
    int y = 0;
    SoundNearPlayer(kThunderSound, x, y);
}

void LightningStrike() {
    int x = 0;
    int y = 0;
    SoundNearPlayer(kStrikeSound, x, y);
    if (CMissileGump* bolt = CMissileGump::MakeLightning(EffectEnd{nullptr, x, y, kLightningZ})) {
        CGumpManager::AddGump(bolt, nullptr);
    }
}

void Wind() {
    int x = 0;
    int y = 0;
    SoundNearPlayer(kWindSoundFirst + Random(3), x, y);
}

constexpr const char* kParticleName = "weather particle gump";

// A slot's window is still ours (the gump manager may have deleted it with other windows).
bool Alive(const CWeatherParticleGump* p) {
    return p && IsLiveGump(p) && p->gumpName == kParticleName;
}

void DeleteSlot(int i) {
    CWeatherParticleGump* p = weather.particles[static_cast<size_t>(i)];
    // Emptied before the delete, so the slot does not hold a dead pointer while the window is
    // being destroyed.
    weather.particles[static_cast<size_t>(i)] = nullptr;
    if (Alive(p)) {
        delete p;
    }
    // Depends on the slot having been in use, not on the window still living, so a window deleted
    // elsewhere is counted off too.
    if (p && weather.particleCount > 0) {
        --weather.particleCount;
    }
}

void DeleteAll() {
    for (int i = 0; i < WeatherManager::kMaxParticles; ++i) {
        DeleteSlot(i);
    }
    weather.particleCount = 0;
}

// Removes the particle in the lowest occupied slot, or nothing when there is none.
void DeleteFirst() {
    for (int i = 0; i < WeatherManager::kMaxParticles; ++i) {
        if (weather.particles[static_cast<size_t>(i)]) {
            DeleteSlot(i);
            return;
        }
    }
}

// Takes the lowest free slot. Without a free slot, or for snow without its art, nothing is made,
// so callers must not assume that the count went up.
void MakeParticle(bool snow) {
    if (weather.intensity > WeatherManager::kMaxParticles) {
        return;
    }
    int slot = -1;
    for (int i = 0; i < WeatherManager::kMaxParticles; ++i) {
        if (!weather.particles[static_cast<size_t>(i)]) {
            slot = i;
            break;
        }
    }
    if (slot < 0 || (snow && GumpArtWidth(kSnowArtCheck) <= 0)) {
        return;
    }
    const int x = Random(Width());
    const int y = Random(Height());
    auto* p = new CWeatherParticleGump(x, y, snow ? WeatherManager::kSnowFlake : WeatherManager::kRainDrop);
    if (snow) {
        // A flake moves 2 to 5 pixels a step on each axis and lives 40 to 79 steps; a drop moves
        // 16 and lives 10 to 19.
        p->dx = 2 + Random(4);
        p->dy = 2 + Random(4);
        p->life = 40 + Random(40);
    } else {
        p->dx = 16;
        p->dy = 16;
        p->life = 10 + Random(10);
    }
    CGumpManager::AddGump(p, nullptr);
    weather.particles[static_cast<size_t>(slot)] = p;
    ++weather.particleCount;
}

void MakeParticles(int n, bool snow) {
    for (int i = 0; i < n; ++i) {
        MakeParticle(snow);
    }
}

// A gust is a sideways push added to the flakes' own drift. It grows during the first half of its
// duration and shrinks in the second; any weather but snow clears it.
void StepGust() {
    if (weather.state != WeatherManager::kSnow) {
        weather.gustActive = weather.gustMax = weather.gustOffset = 0;
        weather.gustStep = weather.gustDuration = weather.gustCounter = 0;
        return;
    }
    if (!weather.gustActive && HookRandom() % kGustChance == 0) {
        weather.gustActive = 1;
        weather.gustMax = Random(10);
        weather.gustOffset = 0;
        weather.gustStep = 2;
        weather.gustDuration = 15000 + Random(500);
        weather.gustCounter = 0;
        Wind();
    }
    if (!weather.gustActive) {
        return;
    }
    ++weather.gustCounter;
    if (weather.gustCounter % kGustSteps == 0) {
        // With a maximum of 7 the push goes 2, 4, 6, 7 and later 5, 3, 1, 0, changing once per 100
        // particle steps. A maximum of 0 gives a gust that is heard but moves nothing.
        weather.gustOffset = std::clamp(weather.gustOffset + weather.gustStep, 0, weather.gustMax);
    }
    if (weather.gustCounter > weather.gustDuration / 2 && weather.gustStep > 0) {
        weather.gustStep = -2;
    }
    if (weather.gustCounter > weather.gustDuration) {
        weather.gustActive = weather.gustCounter = weather.gustDuration = 0;
        weather.gustOffset = 0;
    }
}

// Particles travel left and down: a flake with dx 3 in a gust of 4 moves 7 pixels left.
void StepParticle(CWeatherParticleGump* p) {
    const bool snow = weather.state == WeatherManager::kSnow;
    StepGust();
    --p->life;
    p->x -= p->dx;
    p->y += p->dy;
    p->x -= weather.gustOffset;
    if (snow && Random(10) == 0) {
        p->dx += Random(2) - 1;
    }
    // A particle that is used up or has left the window is placed anew at a random spot, keeping
    // its window and slot. The count therefore does not change here.
    if (p->life < 1 || p->x < 0 || p->y < 0 || p->x >= Width() || p->y >= Height()) {
        p->x = Random(Width());
        p->y = Random(Height());
        if (snow) {
            p->dx = 2 + Random(4);
            p->dy = 2 + Random(4);
            p->life = 40 + Random(40);
            if (Bitmap16* picture = p->Frame(0)) {
                // Until its first renewal a flake shows the small built-in picture; the art is
                // drawn in from then on.
                DrawGumpArt(SpanCopy, kSnowArt, 0, 0, picture->Pixels(), picture->width, picture->height);
            }
        } else {
            p->life = 10 + Random(10);
        }
    }
}

} // namespace

CWeatherParticleGump::CWeatherParticleGump(int px, int py, const uint16_t* picture)
    : CDumbGump(px, py, nullptr, WeatherManager::kParticleSide, WeatherManager::kParticleSide, 0, picture,
                -1) {
    // Alive recognises a particle by this name.
    gumpName = kParticleName;
}

void WeatherManager::startup() {
    KVReport::print("WeatherManager::startup: begin.\n");
    // Forgets the slots without deleting their windows, so no particles may exist at this point.
    weather = Weather{};
}

void WeatherManager::shutdown() {
    DeleteAll();
}

void WeatherManager::SetWeather(int type, int count, int temperature) {
    // 1. Switched off by the user.
    if (settings.FilterWeather) {
        return;
    }
    // 2.
    weather.thunderCounter = 0;
    weather.decayCounter = 0;
    // 3. The season values only.
    if (type == kSeasonKeep) {
        weather.season = count;
        weather.temperature = temperature;
        return;
    }
    // 4.
    count = std::clamp(count, 0, kMaxParticles);
    weather.targetCount = static_cast<uint8_t>(count);
    // 5. The weather begins.
    if (weather.state == kNone) {
        switch (type) {
        case 0:
            Message("It begins to rain.");
            weather.state = kRain;
            // Type 0 starts with 23 drops whatever the count says, and Update closes the gap one
            // by one: a count of 40 is reached after 17 updates.
            weather.intensity = kRainStartIntensity;
            MakeParticles(kRainStartIntensity, false);
            break;
        case 1:
            Message("A fierce storm approaches.");
            Thunder();
            weather.state = kRain;
            weather.intensity = static_cast<int8_t>(count);
            MakeParticles(count, false);
            break;
        case 2:
            Message("It begins to snow.");
            if (GetWorldHooks().PlaySound) {
                GetWorldHooks().PlaySound(kSnowStartSound);
            }
            weather.state = kSnow;
            weather.intensity = static_cast<int8_t>(count);
            MakeParticles(count, true);
            break;
        // Announced by a message and thunder; the state stays kNone, so no particles follow.
        case 3:
            Message("A storm is brewing.");
            Thunder();
            break;
        default:
            break;
        }
        return;
    }
    // 6. It changes while it runs.
    if (type == 3) {
        LightningStrike();
        return;
    }
    if (type == kEnd) {
        weather.state = kNone;
        DeleteAll();
    }
    // Compared with the intensity, not with the number of particles: from 23, a count of 40 asks
    // for 17 more and a count of 10 removes 13.
    const int d = count - weather.intensity;
    if (d > 0) {
        MakeParticles(d, type != 0);
    } else {
        for (int i = 0; i < -d; ++i) {
            DeleteFirst();
        }
    }
    weather.intensity = static_cast<int8_t>(count);
}

void WeatherManager::Update() {
    ++weather.updates;
    // 1.
    if (weather.state == kNone) {
        if (weather.particleCount > 0) {
            // Removes what is left when the weather faded out during the previous call.
            DeleteAll();
        }
        return;
    }
    // 2. Towards the aimed-at count, one particle a step.
    const bool snow = weather.state == kSnow;
    // The target steers the number of particles, and decay does not lower it. Fading rain
    // therefore stays dense until its intensity reaches 0, and then its particles go together at
    // the next Update.
    if (weather.particleCount < weather.targetCount) {
        MakeParticle(snow);
    } else if (weather.particleCount > weather.targetCount) {
        DeleteFirst();
    }
    // 3. Dying down.
    if (++weather.decayCounter > kDecaySteps) {
        // From 23, twelve decays of 2 bring it to -1, which is set to 0 and ends the weather after
        // 12 * 361 = 4332 updates without a SetWeather call.
        weather.intensity = static_cast<int8_t>(weather.intensity - kDecayAmount);
        weather.decayCounter = 0;
        if (weather.intensity <= 0) {
            weather.intensity = 0;
            weather.state = kNone;
        }
    }
    // 4. Thunder and lightning in the rain.
    if (++weather.thunderCounter > kThunderSteps) {
        weather.thunderCounter = 0;
        if (weather.state == kRain) {
            // Of the 100 values, 0 to 19 bring a bolt, 91 to 99 thunder alone, and the rest
            // nothing.
            const int r = Random(100);
            if (r < 20) {
                LightningStrike();
            } else if (r > 90) {
                Thunder();
            }
        }
    }
    // 5. Each particle: a window that went elsewhere frees its slot.
    for (int i = 0; i < kMaxParticles; ++i) {
        CWeatherParticleGump* p = weather.particles[static_cast<size_t>(i)];
        if (!p) {
            continue;
        }
        if (!Alive(p)) {
            // The window is gone already, so this just empties the slot and corrects the count; a
            // later Update can fill the gap.
            DeleteSlot(i);
            continue;
        }
        StepParticle(p);
    }
}

// The target count stays, but has no effect while the state is kNone.
void WeatherManager::Clear() {
    weather.state = kNone;
    DeleteAll();
}

// Does not check the window's bounds; a particle pushed outside is placed anew at its next step.
void WeatherManager::ShiftParticles(int dx, int dy) {
    for (CWeatherParticleGump* p : weather.particles) {
        if (Alive(p)) {
            p->x += dx;
            p->y += dy;
        }
    }
}

int WeatherManager::ParticleCount() {
    return weather.particleCount;
}
uint8_t WeatherManager::State() {
    return weather.state;
}
int WeatherManager::Intensity() {
    return weather.intensity;
}
int WeatherManager::TargetCount() {
    return weather.targetCount;
}
int WeatherManager::Season() {
    return weather.season;
}
int WeatherManager::Temperature() {
    return weather.temperature;
}
// Null for a slot number out of range as well as for an empty slot.
const CWeatherParticleGump* WeatherManager::Particle(int slot) {
    if (slot < 0 || slot >= kMaxParticles) {
        return nullptr;
    }
    return weather.particles[static_cast<size_t>(slot)];
}
int WeatherManager::UpdateCount() {
    return weather.updates;
}

void WeatherManager::ResetForTests() {
    // Has to come before the reset, which would lose the pointers to windows still in the
    // manager's list.
    DeleteAll();
    weather = Weather{};
}

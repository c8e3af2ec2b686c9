#pragma once
// Rain and snow: up to 70 small particle windows drifting over the game view, the weather's
// journal messages, thunder, lightning and wind, and the weather dying down by itself.
#include "gump/SimpleGumps.h"

#include <cstdint>

// One drop or flake: a 3 x 3 picture in game-view coordinates that moves dx to the left and dy
// down each step.
class CWeatherParticleGump : public CDumbGump {
public:
    CWeatherParticleGump(int x, int y, const uint16_t* picture);
    bool IsGameViewRelative() const override { return true; }

    int life = 0;
    int dx = 0;
    int dy = 0;
};

class WeatherManager {
public:
    static constexpr int kMaxParticles = 70;
    static constexpr uint8_t kNone = 255;
    static constexpr uint8_t kRain = 0;
    static constexpr uint8_t kSnow = 2;
    static constexpr int kParticleSide = 3;

    static void startup();
    // Deletes every particle that is still a window.
    static void shutdown();
    // From the weather packet: type, particle count and temperature.
    static void SetWeather(int type, int count, int temperature);
    // One weather step, every 100 ms.
    static void Update();
    // No weather, every particle gone (the player was moved by the server).
    static void Clear();
    // The view scrolled: every particle moves with the world.
    static void ShiftParticles(int dx, int dy);

    // State for tests and the drawing.
    static int ParticleCount();
    static uint8_t State();
    static int Intensity();
    static int TargetCount();
    static int Season();
    static int Temperature();
    static const CWeatherParticleGump* Particle(int slot);
    static int UpdateCount();
    static void ResetForTests();

    // The 3 x 3 pictures, rows top to bottom.
    static const uint16_t kRainDrop[9];
    static const uint16_t kSnowFlake[9];
};

#pragma once
// Rain and snow particles. Only the start-up, its stop and the per-tick step exist so far.

class WeatherManager {
public:
    static void startup();
    static void shutdown();
    // One weather step, every 100 ms.
    static void Update();
    // Drops every particle (the player was moved by the server).
    static void Clear();

    static int UpdateCount(); // tests
    static void ResetForTests();
};

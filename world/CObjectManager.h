#pragma once
// The world's objects as a whole. So far only the start-up and per-tick entry points that the
// shell calls exist; object creation, look-up and movement come with the object code.

class CObjectManager {
public:
    static void startup();
    static void shutdown();
    // Once a second: ages the overhead texts kept for deleted objects.
    static void ExpireSavedBarks();
    // Every second tick: moves the mobiles along their step queues.
    static void UpdateMovement();
    // Forgets every world object (login and return to the main menu).
    static void ClearWorld();

    // Tests: call counts since the last reset.
    struct Counters {
        int expireSavedBarks = 0;
        int updateMovement = 0;
        int clearWorld = 0;
    };
    static const Counters& GetCounters();
    static void ResetForTests();
};

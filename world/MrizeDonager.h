#pragma once
// Multis (houses and boats). Only the start-up exists so far.

class MrizeDonager {
public:
    static void startup();
};

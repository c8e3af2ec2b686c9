#pragma once
// The path search for click-to-walk, following and the server's pathfinding order: an A* search
// over map cells with the walking step rules, and the walk along the path it found. Every step
// costs 1, diagonal or not; the estimate is the straight-line distance over x, y and z.
//
// Nodes come from one store of fixed size, so a search never allocates more than that; a search
// that runs out of room ends with "no path".
#include <cstdint>

struct PathNode {
    float f = 0; // g + h: the open list's order
    float h = 0;
    float g = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t facing = 0;
    PathNode* pParent = nullptr;
    PathNode* pNextStep = nullptr;
    PathNode* children[8] = {};
    int32_t childCount = 0;
    PathNode* pNext = nullptr;
    bool closed = false;
};

class PathManager {
public:
    // A search takes at most this many nodes, whatever the caller asks.
    static constexpr int kMaxSearchSteps = 5000;
    // Room for every node such a search can make (each taken node adds at most 8).
    static constexpr int kNodeStoreSize = kMaxSearchSteps * 8 + 1;

    static void startup();
    static void shutdown();
    static bool IsStarted();

    // The goal node, or null when there is no path within maxSteps taken nodes.
    static PathNode* FindPath(int startX, int startY, int startZ, int goalX, int goalY, int goalZ,
                              int maxSteps, int tolerance);
    // Frees every node of the last search and ends the path walk.
    static void ClearSearch();
    // The found path becomes the one the player walks.
    static void TakePath();
    // Sets pNextStep along the parent chain of the goal; returns the start node.
    static PathNode* LinkPathSteps();
    // Every 100 ms: one step along the path (a turn first at each bend).
    static void UpdatePathWalk();

    static bool PathActive();
    static PathNode* CurrentNode();
    static int SearchSteps();
    static int NodesUsed();
    // Tests: a smaller node store shows what running out does.
    static void SetNodeStoreLimitForTests(int limit);
    static void ResetForTests();
};

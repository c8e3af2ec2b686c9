/*
 * Searches for a walking route with A* and then walks the player along it. FindPath expands cells
 * from an open list sorted by f until one lies near the goal; LinkPathSteps turns its parent links
 * into forward links, TakePath makes that chain active, and UpdatePathWalk, called again and
 * again, requests the walks. All nodes live in one vector, and lists, parents and path point into
 * it. ClearSearch therefore drops nodes and path together, and starting a new search ends a walk
 * in progress.
 */
#include "world/PathManager.h"

#include "app/KVReport.h"
#include "world/CPlayerMobile.h"
#include "world/StepRules.h"
#include "world/Walking.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kGoalZTolerance = 8;
constexpr int kWalkAheadLimit = 3; // path walking waits while this many steps are queued

bool started = false;
std::vector<PathNode> store;
int storeLimit = PathManager::kNodeStoreSize;
int searchSteps = 0;
// Its pNext is the head of the open list, so inserting at the front needs no special case.
PathNode openSentinel;
PathNode* pGoal = nullptr;
PathNode* pStart = nullptr;
// Cell look-up of the search's nodes (the lists themselves stay linked lists).
std::unordered_map<uint64_t, PathNode*> byCell;

bool pathActive = false;
PathNode* pCurrentPathNode = nullptr;
PathNode* pPathStart = nullptr;
int pathFacing = 0;

// Packs three 20-bit fields: x from bit 40, y from bit 20, z from bit 0. The masks keep a negative
// z out of the other fields: -5 becomes 0xFFFFB.
uint64_t CellKey(int x, int y, int z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x) & 0xFFFFF) << 40) |
           (static_cast<uint64_t>(static_cast<uint32_t>(y) & 0xFFFFF) << 20) |
           (static_cast<uint64_t>(static_cast<uint32_t>(z) & 0xFFFFF));
}

float Distance(int x, int y, int z, int gx, int gy, int gz) {
    const float dx = static_cast<float>(x - gx);
    const float dy = static_cast<float>(y - gy);
    const float dz = static_cast<float>(z - gz);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

PathNode* NewNode() {
    // The limit never exceeds the reserved size, so emplace_back does not reallocate and the raw
    // node pointers stay valid.
    if (static_cast<int>(store.size()) >= storeLimit) {
        return nullptr;
    }
    store.emplace_back();
    return &store.back();
}

// Into the open list before the first node whose f is not smaller.
void InsertOpen(PathNode* n) {
    PathNode* at = &openSentinel;
    // A new node goes in front of others with equal f, so among ties the latest one is expanded
    // first.
    while (at->pNext && at->pNext->f < n->f) {
        at = at->pNext;
    }
    n->pNext = at->pNext;
    at->pNext = n;
}

void AddChild(PathNode* parent, PathNode* child) {
    // A node is expanded once and gains at most one child per direction, so eight places are
    // enough.
    if (parent->childCount < 8) {
        parent->children[parent->childCount++] = child;
    }
}

// Passes a lower cost on to nodes already reached through n: if n drops from 6 to 4, a child at 7
// becomes 5 and is followed in turn. Branches without a gain are left alone, and since costs only
// fall, the loop ends.
void Propagate(PathNode* n) {
    std::vector<PathNode*> stack{n};
    while (!stack.empty()) {
        PathNode* p = stack.back();
        stack.pop_back();
        for (int i = 0; i < p->childCount; ++i) {
            PathNode* c = p->children[i];
            if (p->g + 1 < c->g) {
                c->pParent = p;
                c->g = p->g + 1;
                c->f = c->g + c->h;
                stack.push_back(c);
            }
        }
    }
}

// False when the node store ran out.
bool AddSuccessor(PathNode* parent, int x, int y, int z, int gx, int gy, int gz) {
    const float g = std::floor(parent->g) + 1;
    // Height is part of the key, so a bridge and the road beneath it are separate nodes.
    const auto found = byCell.find(CellKey(x, y, z));
    if (found != byCell.end()) {
        PathNode* n = found->second;
        AddChild(parent, n);
        if (g < n->g) {
            n->g = g;
            n->pParent = parent;
            n->f = g + n->h;
            // An open node has no children yet, so only a closed one has costs to pass on.
            if (n->closed) {
                Propagate(n);
            }
        }
        return true;
    }
    PathNode* n = NewNode();
    if (!n) {
        return false;
    }
    n->pParent = parent;
    n->x = x;
    n->y = y;
    n->z = z;
    n->g = g;
    n->h = Distance(x, y, z, gx, gy, gz);
    n->f = g + n->h;
    byCell.emplace(CellKey(x, y, z), n);
    InsertOpen(n);
    AddChild(parent, n);
    return true;
}

} // namespace

void PathManager::startup() {
    KVReport::message("PathManager::startup: begin.\n");
    pathActive = false;
    store.clear();
    store.reserve(PathManager::kNodeStoreSize);
    started = true;
}

void PathManager::shutdown() {
    ClearSearch();
    store.shrink_to_fit();
    started = false;
}

bool PathManager::IsStarted() {
    return started;
}

void PathManager::ClearSearch() {
    store.clear();
    byCell.clear();
    openSentinel = PathNode{};
    pGoal = nullptr;
    pStart = nullptr;
    pathActive = false;
    pCurrentPathNode = nullptr;
    pPathStart = nullptr;
}

PathNode* PathManager::FindPath(int startX, int startY, int startZ, int goalX, int goalY, int goalZ,
                                int maxSteps, int tolerance) {
    ClearSearch();
    // Startup reserves this space, but the shrink in shutdown can give it up, and then it is
    // reserved again here.
    if (store.capacity() < static_cast<size_t>(kNodeStoreSize)) {
        store.reserve(kNodeStoreSize); // node addresses must never move during a search
    }
    searchSteps = 0;
    PathNode* start = NewNode();
    if (!start) {
        return nullptr;
    }
    start->x = startX;
    start->y = startY;
    start->z = startZ;
    start->h = Distance(startX, startY, startZ, goalX, goalY, goalZ);
    start->f = start->h;
    byCell.emplace(CellKey(startX, startY, startZ), start);
    InsertOpen(start);
    pStart = start;
    const int limit = maxSteps < kMaxSearchSteps ? maxSteps : kMaxSearchSteps;
    for (;;) {
        PathNode* n = openSentinel.pNext;
        if (!n) {
            return nullptr;
        }
        openSentinel.pNext = n->pNext;
        n->pNext = nullptr;
        n->closed = true;
        // Counted before the goal test: with a limit of 100, the 101st node ends the search even
        // if it is the goal.
        if (++searchSteps > limit) {
            return nullptr;
        }
        // The goal is a box: tolerance 1 accepts any of nine cells, as long as z differs by 8 at
        // most.
        if (std::abs(n->x - goalX) <= tolerance && std::abs(n->y - goalY) <= tolerance &&
            std::abs(n->z - goalZ) <= kGoalZTolerance) {
            pGoal = n;
            return n;
        }
        for (int d = 0; d < 8; ++d) {
            int nz = 0;
            if (!CalcStepZ(n->x + kDirDX[d], n->y + kDirDY[d], n->z, d, &nz)) {
                continue;
            }
            // An odd direction also needs both neighbouring directions to be passable, so no route
            // cuts a corner: 1 checks 0 and 2, while 7 checks 6 and 0.
            if (d & 1) {
                const int l = (d + 7) & 7;
                const int r = (d + 1) & 7;
                int unused = 0;
                if (!CalcStepZ(n->x + kDirDX[l], n->y + kDirDY[l], n->z, l, &unused) ||
                    !CalcStepZ(n->x + kDirDX[r], n->y + kDirDY[r], n->z, r, &unused)) {
                    continue;
                }
            }
            if (!AddSuccessor(n, n->x + kDirDX[d], n->y + kDirDY[d], nz, goalX, goalY, goalZ)) {
                KVReport::warning("PathManager::FindPath: out of search nodes, no path.\n");
                return nullptr;
            }
        }
    }
}

PathNode* PathManager::LinkPathSteps() {
    if (!pGoal) {
        return nullptr;
    }
    PathNode* n = pGoal;
    // A null pNextStep marks the end of the route, which UpdatePathWalk tests for.
    n->pNextStep = nullptr;
    while (n->pParent) {
        n->pParent->pNextStep = n;
        n = n->pParent;
    }
    return n;
}

void PathManager::TakePath() {
    PathNode* first = LinkPathSteps();
    if (!first) {
        return;
    }
    pathActive = true;
    pCurrentPathNode = pPathStart = first;
    // The starting direction matters because UpdatePathWalk compares it with the first step to
    // decide whether a turn comes first.
    pathFacing = pPlayerObject ? (pPlayerObject->direction & 7) : 0;
    first->facing = pathFacing;
}

void PathManager::UpdatePathWalk() {
    if (!pathActive || walk.walkCount >= kWalkAheadLimit) {
        return;
    }
    PathNode* current = pCurrentPathNode;
    if (!current || !current->pNextStep) {
        // Reached at the last node; this frees the nodes and also sets pathActive to false.
        ClearSearch();
        return;
    }
    PathNode* next = current->pNextStep;
    const int direction = DirectionTo(next->x - current->x, next->y - current->y);
    // A change of direction takes a request of its own. Facing 0 with a step towards 2, the first
    // call stays on the node, records 2 and requests it; the second call finds them equal, moves
    // to the next node and requests 2 again.
    if (current->facing == direction) {
        current = next;
        pCurrentPathNode = current;
    }
    current->facing = direction;
    if (direction >= 0) {
        // Directions count from 0 here but are passed one higher, so 0 goes out as 1.
        RequestWalk(direction + 1, -1, 1);
    }
}

bool PathManager::PathActive() {
    return pathActive;
}

PathNode* PathManager::CurrentNode() {
    return pCurrentPathNode;
}

// Keeps the count of the latest search even after ClearSearch, whereas NodesUsed then falls to 0.
int PathManager::SearchSteps() {
    return searchSteps;
}

int PathManager::NodesUsed() {
    return static_cast<int>(store.size());
}

void PathManager::SetNodeStoreLimitForTests(int limit) {
    // The limit can only be lowered; a larger one would let the store outgrow its reservation.
    storeLimit = limit < kNodeStoreSize ? limit : kNodeStoreSize;
}

void PathManager::ResetForTests() {
    ClearSearch();
    // ClearSearch leaves the limit and the step count alone, so they are reset separately.
    storeLimit = kNodeStoreSize;
    searchSteps = 0;
}

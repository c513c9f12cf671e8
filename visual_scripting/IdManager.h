// The process-wide source of node ids and pin ids for every board (two separate ranges; -1 means
// none), the table of which node holds each pin id, and the old-to-new remap tables that a board
// load fills when ids stored in a file are already taken.
// Freed pin ids are reused smallest first (a min-heap that may hold stale entries, discarded when
// they reach the top); freed node ids oldest first. Every operation a board load makes per stored
// id is constant or logarithmic in time, whatever the ids. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace BK {

struct PinIdState {
    bool used = false;
    int32_t owner = -1;
};

class IdManager {
public:
    static IdManager& Instance();
    ~IdManager();

    // Forgets every node and pin id; the remap tables stay.
    void Reset();

    int32_t AllocateNodeId();
    void FreeNodeId(int32_t id);
    // Claims a stored node id when it is free (or above the counter, queueing the ids skipped).
    bool ReserveNodeId(int32_t id);

    int32_t AllocatePinId(int32_t owner);
    int32_t NewPinId(int32_t owner);
    void FreePinId(int32_t id);
    // The state of a pin id; a positive id beyond the table first enters every lower id as free.
    PinIdState GetPinIdState(int32_t id);
    void ClaimPinId(int32_t id, int32_t owner);

    void AddPinRemap(int32_t oldId, int32_t newId) { pinRemap.try_emplace(oldId, newId); }
    std::optional<int32_t> FindPinRemap(int32_t oldId) const;
    void ClearPinRemap() { pinRemap.clear(); }
    void AddNodeRemap(int32_t oldId, int32_t newId) { nodeRemap.try_emplace(oldId, newId); }
    const std::unordered_map<int32_t, int32_t>& GetNodeRemap() const { return nodeRemap; }
    void ClearNodeRemap() { nodeRemap.clear(); }

    int32_t NodeCounter() const { return nodeCounter; }
    const std::map<int32_t, PinIdState>& PinTable() const { return pinTable; }

private:
    // The first-in-first-out queue of freed node ids. An id may be queued more than once (a
    // free does not look for repeats), and a reservation removes every entry of its id without
    // scanning: each id counts its live entries and remembers the push from which its entries
    // count, so stale ones are dropped when they reach the front. The ids a reservation skips
    // (counter + 1 up to the reserved id) enter as one range, not one by one.
    class FreeNodeQueue {
    public:
        void Push(int32_t id);
        // first..last in increasing order, all above every id queued so far.
        void PushRange(int32_t first, int32_t last);
        std::optional<int32_t> Pop();
        // Removes every entry of the id; the number of entries there were.
        std::size_t RemoveAll(int32_t id);
        void Clear();

    private:
        struct Entry {
            int32_t id;  // the id, or the last id of a range
            bool range;
            uint64_t push;
        };
        struct Count {
            uint32_t queued = 0;  // entries in the queue, stale ones included
            uint32_t live = 0;
            uint64_t since = 0;  // entries pushed before this are stale
        };
        std::deque<Entry> entries;
        std::unordered_map<int32_t, Count> singles;
        std::map<int32_t, int32_t> ranges;            // last id -> next id of every range still queued
        std::unordered_set<int32_t> takenFromRanges;  // ids reserved out of a queued range
        uint64_t pushes = 0;
    };

    IdManager();

    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> freePinIds;
    std::map<int32_t, PinIdState> pinTable;
    FreeNodeQueue freeNodeIds;
    int32_t filledPins = 0;  // every pin id from 1 to this is in the pin table
    int32_t nodeCounter = 1;
    bool disabled = false;  // set at process exit: nodes destroyed later return nothing
    std::unordered_map<int32_t, int32_t> pinRemap;
    std::unordered_map<int32_t, int32_t> nodeRemap;
};

}  // namespace BK

// The process-wide source of node ids and pin ids for every board (two separate ranges; -1 means
// none), the table of which node holds each pin id, and the old-to-new remap tables that a board
// load fills when ids stored in a file are already taken.
// Freed pin ids are reused smallest first (a min-heap that may hold stale entries, discarded when
// they reach the top); freed node ids oldest first. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <unordered_map>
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
    IdManager();

    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> freePinIds;
    std::map<int32_t, PinIdState> pinTable;
    std::deque<int32_t> freeNodeIds;
    int32_t nodeCounter = 1;
    bool disabled = false;  // set at process exit: nodes destroyed later return nothing
    std::unordered_map<int32_t, int32_t> pinRemap;
    std::unordered_map<int32_t, int32_t> nodeRemap;
};

}  // namespace BK

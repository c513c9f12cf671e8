// Node and pin ids.
#include "visual_scripting/IdManager.h"

namespace BK {

// The manager is built on the first call, and its constructor goes through Reset, so a new manager
// and a reset one start from the same counters.
IdManager& IdManager::Instance() {
    static IdManager manager;
    return manager;
}

IdManager::IdManager() {
    Reset();
}

IdManager::~IdManager() {
    disabled = true;
}

// With the counter back at 1, the first fresh node id is 2, because AllocateNodeId increments
// before returning.
void IdManager::Reset() {
    freePinIds = {};
    pinTable.clear();
    filledPins = 0;
    freeNodeIds.Clear();
    nodeCounter = 1;
}

// [SECTION] Free node ids -------------------------------------------------------------------------

void IdManager::FreeNodeQueue::Push(int32_t id) {
    // Every single entry in the queue has a Count here, which Pop relies on when it looks the id
    // up without checking for a miss.
    Count& count = singles[id];
    ++count.queued;
    ++count.live;
    entries.push_back({id, false, pushes++});
}

void IdManager::FreeNodeQueue::PushRange(int32_t first, int32_t last) {
    if (first > last)
        return;
    // Keyed by the last id, so that lower_bound in RemoveAll finds the one range that could
    // contain an id.
    ranges.emplace(last, first);
    entries.push_back({last, true, pushes++});
}

std::optional<int32_t> IdManager::FreeNodeQueue::Pop() {
    while (!entries.empty()) {
        const Entry entry = entries.front();
        // A range stays at the front until its last id is used up, giving out one id per call.
        if (entry.range) {
            const auto range = ranges.find(entry.id);
            int32_t& next = range->second;
            // Ids reserved out of the range are skipped and forgotten here; if one was freed
            // since, it has its own single entry further back.
            while (next <= entry.id && takenFromRanges.erase(next) > 0)
                ++next;
            if (next <= entry.id) {
                const int32_t id = next++;
                if (next > entry.id) {
                    ranges.erase(range);
                    entries.pop_front();
                }
                return id;
            }
            ranges.erase(range);
            entries.pop_front();
            continue;
        }
        entries.pop_front();
        const auto found = singles.find(entry.id);
        Count& count = found->second;
        --count.queued;
        // Push 7 (number 0), remove it (since becomes 1), push 7 again (number 1): the first entry
        // fails 0 >= 1 and is dropped, the second is returned.
        const bool live = entry.push >= count.since && count.live > 0;
        if (live)
            --count.live;
        // The count must outlive the id's last queued entry, stale or not, or `since` would be
        // lost while old entries still wait.
        if (count.queued == 0)
            singles.erase(found);
        if (live)
            return entry.id;
    }
    return std::nullopt;
}

std::size_t IdManager::FreeNodeQueue::RemoveAll(int32_t id) {
    std::size_t removed = 0;
    if (const auto found = singles.find(id); found != singles.end()) {
        removed += found->second.live;
        found->second.live = 0;
        // The next push gets exactly this number, so later entries count and all earlier ones are
        // stale.
        found->second.since = pushes;
    }
    // Ranges never overlap: the one that can hold the id is the first ending at or after it.
    if (const auto range = ranges.lower_bound(id);
        range != ranges.end() && range->second <= id && takenFromRanges.insert(id).second)
        ++removed;
    return removed;
}

// `pushes` runs on; new counts start with since = 0, so later entries are still accepted.
void IdManager::FreeNodeQueue::Clear() {
    entries.clear();
    singles.clear();
    ranges.clear();
    takenFromRanges.clear();
}

// [SECTION] Node ids -------------------------------------------------------------------------------

int32_t IdManager::AllocateNodeId() {
    if (disabled)
        return 0;
    if (const auto id = freeNodeIds.Pop())
        return *id;
    return ++nodeCounter;
}

void IdManager::FreeNodeId(int32_t id) {
    // As unsigned, a negative id exceeds any counter, so one comparison rejects both negative and
    // not yet issued ids.
    if (disabled || id == -1 || static_cast<uint32_t>(id) > static_cast<uint32_t>(nodeCounter))
        return;
    freeNodeIds.Push(id);
}

bool IdManager::ReserveNodeId(int32_t id) {
    if (disabled)
        return false;
    if (static_cast<uint32_t>(id) > static_cast<uint32_t>(nodeCounter)) {
        // A negative id compares above every counter; it is never produced by our files and
        // must not flood the queue.
        if (id < 0)
            return false;
        // With the counter at 1, reserving 5 queues 2..4 and sets the counter to 5; the next
        // allocations give 2, 3, 4, then 6. Reserving counter + 1 gives an empty range, which
        // PushRange ignores.
        freeNodeIds.PushRange(nodeCounter + 1, id - 1);
        nodeCounter = id;
        return true;
    }
    return freeNodeIds.RemoveAll(id) == 1;
}

// [SECTION] Pin ids ---------------------------------------------------------------------------------

int32_t IdManager::NewPinId(int32_t owner) {
    if (disabled)
        return 0;
    // The map is ordered, so its last key is the largest id known, free or used; going one past it
    // cannot collide.
    const int32_t id = pinTable.empty() ? 1 : pinTable.rbegin()->first + 1;
    pinTable[id] = {true, owner};
    return id;
}

int32_t IdManager::AllocatePinId(int32_t owner) {
    if (disabled)
        return 0;
    while (!freePinIds.empty()) {
        const int32_t id = freePinIds.top();
        freePinIds.pop();
        PinIdState& state = pinTable[id];
        // An id freed twice or claimed while queued is still in the heap, so the table decides
        // whether it is really free.
        if (!state.used && state.owner == -1) {
            state = {true, owner};
            return id;
        }
    }
    return NewPinId(owner);
}

void IdManager::FreePinId(int32_t id) {
    if (disabled || id < 0 || static_cast<std::size_t>(id) > pinTable.size())
        return;
    freePinIds.push(id);
    // The entry is kept and marked free rather than erased, so AllocatePinId can accept it later.
    pinTable[id] = {false, -1};
}

PinIdState IdManager::GetPinIdState(int32_t id) {
    if (disabled)
        return {false, -1};
    // Reported as used, so a negative id never looks free and never enters the table.
    if (id < 0)
        return {true, -1};
    if (static_cast<std::size_t>(id) > pinTable.size() && id - 1 > filledPins) {
        // Only the ids above the filled prefix are walked, each entered once: a load that asks
        // about its stored ids in increasing order stays linear.
        auto next = pinTable.lower_bound(filledPins + 1);
        // `next` stays at the first key not below `lower`, which makes it the right insertion
        // hint. On an empty table, asking for 4 enters and queues 1, 2 and 3; ids already present
        // keep their state.
        for (int32_t lower = filledPins + 1; lower < id; ++lower) {
            if (next != pinTable.end() && next->first == lower) {
                ++next;
                continue;
            }
            pinTable.emplace_hint(next, lower, PinIdState{});
            freePinIds.push(lower);
        }
        filledPins = id - 1;
    }
    // An id not yet in the table is entered as free but not put on the heap.
    return pinTable[id];
}

// The first owner wins: a claim on an owned pin changes nothing. The heap is left alone, and
// AllocatePinId later discards any entry for the id.
void IdManager::ClaimPinId(int32_t id, int32_t owner) {
    PinIdState& state = pinTable[id];
    if (state.owner == -1)
        state = {true, owner};
}

std::optional<int32_t> IdManager::FindPinRemap(int32_t oldId) const {
    const auto found = pinRemap.find(oldId);
    if (found == pinRemap.end())
        return std::nullopt;
    return found->second;
}

}  // namespace BK

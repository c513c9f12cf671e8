// Node and pin ids.
#include "visual_scripting/IdManager.h"

#include <algorithm>

namespace BK {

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

void IdManager::Reset() {
    freePinIds = {};
    pinTable.clear();
    freeNodeIds.clear();
    nodeCounter = 1;
}

int32_t IdManager::AllocateNodeId() {
    if (disabled)
        return 0;
    if (!freeNodeIds.empty()) {
        const int32_t id = freeNodeIds.front();
        freeNodeIds.pop_front();
        return id;
    }
    return ++nodeCounter;
}

void IdManager::FreeNodeId(int32_t id) {
    if (disabled || id == -1 || static_cast<uint32_t>(id) > static_cast<uint32_t>(nodeCounter))
        return;
    freeNodeIds.push_back(id);
}

bool IdManager::ReserveNodeId(int32_t id) {
    if (disabled)
        return false;
    if (static_cast<uint32_t>(id) > static_cast<uint32_t>(nodeCounter)) {
        // A negative id compares above every counter; it is never produced by our files and
        // must not flood the queue.
        if (id < 0)
            return false;
        for (int32_t skipped = nodeCounter + 1; skipped < id; ++skipped)
            freeNodeIds.push_back(skipped);
        nodeCounter = id;
        return true;
    }
    const auto before = freeNodeIds.size();
    freeNodeIds.erase(std::remove(freeNodeIds.begin(), freeNodeIds.end(), id), freeNodeIds.end());
    return before - freeNodeIds.size() == 1;
}

int32_t IdManager::NewPinId(int32_t owner) {
    if (disabled)
        return 0;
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
    pinTable[id] = {false, -1};
}

PinIdState IdManager::GetPinIdState(int32_t id) {
    if (disabled)
        return {false, -1};
    if (id < 0)
        return {true, -1};
    if (static_cast<std::size_t>(id) > pinTable.size()) {
        for (int32_t lower = 1; lower < id; ++lower) {
            if (pinTable.try_emplace(lower, PinIdState{}).second)
                freePinIds.push(lower);
        }
    }
    return pinTable[id];
}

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

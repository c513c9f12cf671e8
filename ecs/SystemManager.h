// Registers the systems, stores their signatures, keeps the four ordered system lists with one
// timing record per system, and keeps member sets in step with entity signature words.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BKCS {

struct SystemTiming {
    std::string name;
    float seconds = 0.0f;
};

class SystemManager {
public:
    static constexpr std::size_t ListCount = 4;

    template <class S>
    std::shared_ptr<S> RegisterSystem() {
        auto system = std::make_shared<S>();
        const std::string name = BK::TypeName<S>();
        if (systems.emplace(name, system).second) {
            members_.push_back({system.get(), name});
            RebuildEmptySignatureList();
        }
        const auto list = static_cast<std::size_t>(S::List);
        lists_[list].push_back(system);
        timings_[list].push_back({name, 0.0f});
        return system;
    }

    template <class S>
    void SetSignature(Signature signature) {
        if (!signatures.emplace(BK::TypeName<S>(), signature).second)
            return;
        for (auto& member : members_) {
            if (member.name == BK::TypeName<S>())
                member.signature = signature;
        }
        RebuildEmptySignatureList();
    }

    template <class S>
    std::shared_ptr<S> GetSystem() const {
        auto found = systems.find(BK::TypeName<S>());
        if (found == systems.end())
            return nullptr;
        return std::dynamic_pointer_cast<S>(found->second);
    }

    // Inserts the entity into every system whose signature the word satisfies, erases it elsewhere.
    void EntitySignatureChanged(Entity entity, Signature word);
    // Erases the entity from every member set that can hold it given its last active word.
    void EntityDestroyed(Entity entity, Signature lastWord);
    void ClearMemberSets();

    const std::vector<std::shared_ptr<System>>& List(SystemList list) const {
        return lists_[static_cast<std::size_t>(list)];
    }
    std::vector<SystemTiming>& Timings(SystemList list) { return timings_[static_cast<std::size_t>(list)]; }
    const std::vector<SystemTiming>& Timings(SystemList list) const { return timings_[static_cast<std::size_t>(list)]; }

    std::unordered_map<std::string, std::shared_ptr<System>> systems;
    std::unordered_map<std::string, Signature> signatures;

private:
    struct Member {
        System* system;
        std::string name;
        Signature signature{};
    };
    void RebuildEmptySignatureList();

    std::vector<Member> members_;          // each registered system once, registration order
    std::vector<System*> emptySignature_;  // systems every entity qualifies for
    std::array<std::vector<std::shared_ptr<System>>, ListCount> lists_;
    std::array<std::vector<SystemTiming>, ListCount> timings_;
};

}  // namespace BKCS

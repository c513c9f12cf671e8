// Membership bookkeeping of the system manager.
#include "ecs/SystemManager.h"

namespace BKCS {

void SystemManager::EntitySignatureChanged(Entity entity, Signature word) {
    for (auto& member : members_) {
        if ((word & member.signature) == member.signature)
            member.system->mEntities.insert(entity);
        else
            member.system->mEntities.erase(entity);
    }
}

void SystemManager::EntityDestroyed(Entity entity, Signature lastWord) {
    // Membership always follows the active word, so only systems it satisfied can hold the entity.
    if (lastWord.none()) {
        for (System* system : emptySignature_)
            system->mEntities.erase(entity);
        return;
    }
    for (auto& member : members_) {
        if ((lastWord & member.signature) == member.signature)
            member.system->mEntities.erase(entity);
    }
}

void SystemManager::ClearMemberSets() {
    for (auto& member : members_)
        member.system->mEntities.clear();
}

void SystemManager::RebuildEmptySignatureList() {
    emptySignature_.clear();
    for (auto& member : members_) {
        if (member.signature.none())
            emptySignature_.push_back(member.system);
    }
}

}  // namespace BKCS

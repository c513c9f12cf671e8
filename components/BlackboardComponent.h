// Component 4: the boards an entity carries: weak references to its board instances, which the
// board manager owns. A copy gets clones of the source's instances made for its own owner;
// replacing or destroying the references removes the instances from the manager (through
// BoardHooks), so an entity's instances never outlive its component.
//
// Moving: move assignment hands the references and the owner id over (the array's read).
// Move construction hands over only the owner id and removes the source's instances from the
// manager: the array removes a component by swapping it with the last one, which moves the
// removed component out by construction, so its instances leave the manager and both slots
// end with the right lists (the freed slot the last component's, the vacated one none).
// The scene record ("owner id", "Board Datas") names each instance's board file and variable
// values; reading it finds or loads the boards through BoardHooks and Serializer::LoadObject.
// Depends on components/hooks/BoardHooks.h, serialization/SerializarInterface.h and
// reflection/Reflection.h.
#pragma once

#include <memory>
#include <vector>

#include "components/hooks/BoardHooks.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct BlackboardComponent : Serialization::SerializarInterface {
    BlackboardComponent() = default;
    // Clones of the source's instances, made for owner 0.
    BlackboardComponent(const BlackboardComponent& other);
    BlackboardComponent& operator=(const BlackboardComponent& other);
    BlackboardComponent(BlackboardComponent&& other) noexcept;
    BlackboardComponent& operator=(BlackboardComponent&& other) noexcept;
    ~BlackboardComponent() override;

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    // Removes the component's instances from the board manager and empties the list and the
    // saved records.
    void ClearBoardData();
    // Called by the component array when the component is removed.
    void OnRemove() { ClearBoardData(); }

    bool init = false;  // the board system wrote the entity's id into every instance
    std::vector<VisualScripting::BoardInstanceRef> boardDatas;  // in the order they were added
    Entity ownerID = 0;
    // The "Board Datas" records read while there was no board manager to make instances of
    // them, kept as read; they stand for instances (copied, handed over and cleared with the
    // list) and are written back after the live instances. Never changed once read.
    std::vector<std::shared_ptr<const rapidjson::Document>> savedBoardDatas;

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::BlackboardComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::BlackboardComponent> {
    static void Register() {
        using BK::Component::BlackboardComponent;
        BK_MEMBER(BlackboardComponent, init, "init", bool);
        BK_MEMBER(BlackboardComponent, ownerID, "ownerID", unsigned long long);
    }
};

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
// Depends on visual_scripting/BoardHooks.h and serialization/SerializarInterface.h.
#pragma once

#include <vector>

#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "serialization/SerializarInterface.h"
#include "visual_scripting/BoardHooks.h"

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

    // Removes the component's instances from the board manager and empties the list.
    void ClearBoardData();

    bool init = false;  // the board system wrote the entity's id into every instance
    std::vector<VisualScripting::BoardInstanceRef> boardDatas;  // in the order they were added
    Entity ownerID = 0;
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::BlackboardComponent)

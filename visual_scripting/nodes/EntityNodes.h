// What the entity and component node bodies share: the board's world and the entity an id pin
// names. Ids arrive from pins as signed 32-bit ints (-1 for no entity); a body acts only on a
// live entity of the world and otherwise prints one line naming its node and gives its neutral
// result. Depends on ecs/World.h and the board manager.
#pragma once

#include <cstddef>
#include <string>

#include "ecs/World.h"

namespace BK::VisualScripting::Nodes {

// The world the boards run on; null, with a message naming the node, when no board manager
// or world is installed.
BKCS::World* NodeWorld(const char* node);

// The live entity `id` names; NoEntity, with a message naming the node, for a missing pin, an
// id outside 0..4999 (-1 included) or an entity that is not alive. `world` is set to the
// world when the entity is live.
BKCS::Entity LiveEntity(const int* id, const char* node, BKCS::World*& world);

// The steps "Destroy Object", "Spawn Prefab" and "Clone Entity" take, shared with the game nodes
// that spawn, copy and remove bullets.
// Prints the entity's name and queues it (with its descendants) for destruction.
void DestroyNamedEntity(BKCS::World& world, BKCS::Entity entity);
// The root of the prefab file found by that name under the resource root, loaded; NoEntity when
// there is no such file or root (without a file manager `node` reports it).
BKCS::Entity SpawnPrefabFile(const std::string& fileName, const char* node);
// A copy of the entity with its descendants; the copy's own board instances answer to the copy
// (its children's instances are left as copied). NoEntity when no entity is free.
BKCS::Entity CloneEntityTree(BKCS::World& world, BKCS::Entity source);

// A node name as a template argument, so that generated bodies can name their node.
template <std::size_t N>
struct NodeName {
    constexpr NodeName(const char (&text)[N]) {  // NOLINT: implicit from a literal by design
        for (std::size_t i = 0; i < N; ++i)
            value[i] = text[i];
    }
    char value[N]{};
};

}  // namespace BK::VisualScripting::Nodes

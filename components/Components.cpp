// Registration of the component types with a world, in the table's (id) order.
#include "components/Components.h"

#include "ecs/World.h"

namespace BK::Component {

static_assert(ComponentCount <= BKCS::MaxComponents, "more component types than a signature has bits");

void RegisterAllComponents(BKCS::World& world) {
#define BK_REGISTER_WITH_WORLD(Type, ...) world.RegisterComponent<Type>();
    BK_COMPONENT_TABLE(BK_REGISTER_WITH_WORLD)
#undef BK_REGISTER_WITH_WORLD
}

}  // namespace BK::Component

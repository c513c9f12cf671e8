// The function-node catalogue by family, one file of rows each; RegisterCoreFunctionNodes calls
// them in palette order. Depends on visual_scripting/FunctionNodes.h.
#pragma once

#include "core/MathTypes.h"
#include "visual_scripting/FunctionNodes.h"

namespace BK::Component {
struct TransformComponent;
}

namespace BK::VisualScripting::Nodes {

void RegisterBasicNodes(Manager::BlackboardManager& manager);      // values of every basic type
void RegisterVectorNodes(Manager::BlackboardManager& manager);     // vectors and quaternions
void RegisterMatrixNodes(Manager::BlackboardManager& manager);     // matrices
void RegisterEntityNodes(Manager::BlackboardManager& manager);     // entities and the hierarchy
void RegisterAudioNodes(Manager::BlackboardManager& manager);      // clips and channels
void RegisterComponentNodes(Manager::BlackboardManager& manager);  // component access, copy, break
void RegisterInputUINodes(Manager::BlackboardManager& manager);    // input, window, scene, UI, particles
void RegisterGameNodes(Manager::BlackboardManager& manager);       // the game's own nodes

// Shared by the vector node "Transform Direction" and the component node "TransformDirection":
// the direction turned by the transform's rotation; zero for a missing reference.
Math::Vec3 TransformDirection(Component::TransformComponent** transform, Math::Vec3* direction);

}  // namespace BK::VisualScripting::Nodes

// Mesh asset.
#include "assets/Mesh.h"

namespace BK::Asset {

bool Mesh::Load() {
    return false;
}

}  // namespace BK::Asset

// Post-processing: the framebuffers and bloom passes are drawn here once the renderer has them.
#include "rendering/FBOManager.h"

namespace BK::Manager {

void FBOManager::PostProcess() {}

}  // namespace BK::Manager

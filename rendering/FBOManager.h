// Off-screen framebuffers and bloom; post-processing runs once per frame after the frame list.
#pragma once

namespace BK::Manager {

class FBOManager {
public:
    void PostProcess();

    float saturationScale = 1.0f;
};

}  // namespace BK::Manager

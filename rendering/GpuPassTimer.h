// The hook through which the renderers time their GPU passes. Nothing is installed in a normal
// run, and then a mark costs one pointer test; a profiler (the frame benchmark) installs a timer,
// for instance one that issues GL timestamp queries and reads them back after its frames.
//
// A pass is marked once, when its last command is issued and while its framebuffer is still
// bound: a tiling renderer such as llvmpipe runs one framebuffer's commands as one batch, so a
// query issued inside the batch times its end, and a query between batches would cost a batch of
// its own. A pass' time is then the time from the previous mark of the frame to its own.
// Depends on core/Installed.h.
#pragma once

#include "core/Installed.h"

namespace BK::Rendering {

class GpuPassTimer : public Installed<GpuPassTimer> {
public:
    virtual ~GpuPassTimer() = default;
    // The frame's GPU work starts (before the shadow pass).
    virtual void BeginFrame() = 0;
    // `pass` is a string literal; `repeat` counts the passes of one name within a frame (the
    // blur's ping-pong), 0 for a pass that runs once.
    virtual void EndPass(const char* pass, int repeat) = 0;
};

inline void BeginGpuFrame() {
    if (GpuPassTimer* timer = GpuPassTimer::Current())
        timer->BeginFrame();
}

inline void EndGpuPass(const char* pass, int repeat = 0) {
    if (GpuPassTimer* timer = GpuPassTimer::Current())
        timer->EndPass(pass, repeat);
}

}  // namespace BK::Rendering

// The "Profiler" window: each system's last update time as a share of the step its list ran
// with, as a histogram and a numbered list. Depends on Dear ImGui and the World's timing records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Editor {

class Profiler : public ImGuiWindows {
public:
    // The entries are the world's timing records at creation, lists input, gameplay, scene, frame.
    Profiler(bool open, const std::shared_ptr<BKCS::World>& world);

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::Profiler.name; }
    void DrawSystemTimes(std::shared_ptr<BKCS::World>& world);

    // Seconds into percentages of the step (0 where the step is 0); public for the tests.
    void ComputeValues(const BKCS::World& world, float timeScale, float frameStep);
    const std::vector<float>& Values() const { return values_; }
    const std::vector<std::string>& Names() const { return names_; }

private:
    void DrawAxisNumbers() const;

    std::vector<std::string> names_;
    std::vector<float> values_;
    uint32_t count_ = 0;
};

}  // namespace BK::Editor

// The working directory as the game folder: paths stored in scenes, boards and prefabs must stay
// inside it, so a test that stores paths to its temporary files works from the folder holding
// them. The previous working directory comes back when the guard goes.
#pragma once

#include <filesystem>
#include <system_error>

namespace TestSupport {

class InGameFolder {
public:
    explicit InGameFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InGameFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    InGameFolder(const InGameFolder&) = delete;
    InGameFolder& operator=(const InGameFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace TestSupport

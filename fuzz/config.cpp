// Fuzz target of the start-up configuration reader (core/EngineConfig.cpp): any bytes as
// "config.ini". Reading must end; what it read, written back as key and value lines, must read
// back to the same configuration.
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/EngineConfig.h"

namespace {

bool Same(const BK::EngineConfigValues& a, const BK::EngineConfigValues& b) {
    return a.WindowTitle == b.WindowTitle && a.Width == b.Width && a.Height == b.Height && a.TargetFPS == b.TargetFPS &&
           a.DebugConsole == b.DebugConsole && a.Fullscreen == b.Fullscreen && a.ResourceDir == b.ResourceDir &&
           a.EditorActive == b.EditorActive && a.VSync == b.VSync && a.StartingScene == b.StartingScene;
}

// A text value goes back only as the single token it was read as.
void Text(std::ostringstream& out, const char* key, const std::string& value) {
    if (!value.empty())
        out << key << ' ' << value << '\n';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    const BK::EngineConfigValues config = BK::ParseConfig(input);

    std::ostringstream written;
    Text(written, "WindowTitle", config.WindowTitle);
    written << "Width " << config.Width << "\nHeight " << config.Height << "\nTargetFPS " << config.TargetFPS
            << "\nDebugConsole " << config.DebugConsole << "\nFullscreen " << config.Fullscreen << "\n";
    Text(written, "ResourceDir", config.ResourceDir);
    written << "EditorActive " << config.EditorActive << "\nVSync " << config.VSync << "\n";
    Text(written, "StartingScene", config.StartingScene);
    std::istringstream again(written.str());
    Fuzz::Check(Same(BK::ParseConfig(again), config), "a configuration written back reads the same");
    return 0;
}

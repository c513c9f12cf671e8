// Configuration parsing.
#include "core/EngineConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace BK {

int32_t ParseConfigInteger(const std::string& token) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str())
        return 0;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

EngineConfigValues ParseConfig(std::istream& input) {
    EngineConfigValues config;
    std::string key, value;
    while (input >> key >> value) {
        if (key == "WindowTitle")
            config.WindowTitle = value;
        else if (key == "Width")
            config.Width = ParseConfigInteger(value);
        else if (key == "Height")
            config.Height = ParseConfigInteger(value);
        else if (key == "TargetFPS")
            config.TargetFPS = ParseConfigInteger(value);
        else if (key == "DebugConsole")
            config.DebugConsole = ParseConfigInteger(value) != 0;
        else if (key == "Fullscreen")
            config.Fullscreen = ParseConfigInteger(value) != 0;
        else if (key == "ResourceDir")
            config.ResourceDir = value;
        else if (key == "EditorActive")
            config.EditorActive = ParseConfigInteger(value) != 0;
        else if (key == "VSync")
            config.VSync = ParseConfigInteger(value) != 0;
        else if (key == "StartingScene")
            config.StartingScene = value;
    }
    return config;
}

EngineConfigValues& EngineConfig() {
    static EngineConfigValues config;
    return config;
}

}  // namespace BK

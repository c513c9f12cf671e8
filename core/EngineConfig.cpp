// Configuration parsing.
#include "core/EngineConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK {

int32_t ParseConfigInteger(const std::string& token) {
    errno = 0;
    char* end = nullptr;
    // strtoll saturates at the limits of long long when a number overflows, so even a 30-digit
    // token stays outside the 32-bit range and is clamped below: "99999999999" gives 2147483647.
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
    // Pairing goes purely by position, so a value cannot contain whitespace: "WindowTitle My Game
    // Width 800" yields the pairs WindowTitle/My and Game/Width, leaving 800 to be taken as the
    // next key. An unknown key still uses up its value, which keeps the later pairs aligned.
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

bool ReadConfigFile(const std::string& storedPath, EngineConfigValues& config, std::string& failure) {
    std::string text;
    if (!Platform::ReadTextFile(Platform::NativePath(storedPath), MaxConfigFileBytes, text, failure,
                                MaxConfigLineBytes)) {
        // Supplies a reason when the read failed without giving one, so the caller has text to
        // report.
        if (failure.empty())
            failure = "No such file or directory";
        return false;
    }
    std::istringstream input(text);
    // Reached only after a successful read, and replaces the whole record: a key absent from the
    // file goes back to its default rather than keeping the caller's earlier value.
    config = ParseConfig(input);
    // The pairs hold pointers to the members, so the clear() below changes `config` itself. A
    // refused path does not fail the read.
    for (auto [key, value] :
         {std::pair{"ResourceDir", &config.ResourceDir}, std::pair{"StartingScene", &config.StartingScene}}) {
        if (!Platform::StaysInside(*value)) {
            Platform::Log(Platform::LogLevel::Error, "%s: %s \"%s\" leaves the game folder; it is not used.\n",
                          storedPath.c_str(), key, value->c_str());
            value->clear();
        }
    }
    return true;
}

EngineConfigValues& EngineConfig() {
    static EngineConfigValues config;
    return config;
}

}  // namespace BK

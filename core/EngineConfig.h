// The start-up configuration "Resources\Config\config.ini": whitespace-separated key and value
// tokens read pairwise, no sections or comments; unknown keys are skipped, the last value of a
// key wins, absent keys leave 0, false or empty. The process-wide copy is made once at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace BK {

struct EngineConfigValues {
    std::string WindowTitle;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t TargetFPS = 0;
    bool DebugConsole = false;
    bool Fullscreen = false;
    std::string ResourceDir;
    bool EditorActive = false;
    bool VSync = false;
    std::string StartingScene;
};

// Reads key/value tokens to the end of the stream; a last key without value is ignored.
EngineConfigValues ParseConfig(std::istream& input);

// The file's size and line bounds: a configuration is a few short lines.
constexpr uint64_t MaxConfigFileBytes = uint64_t{1} << 20;
constexpr std::size_t MaxConfigLineBytes = 4096;

// Reads and parses the file at storedPath through the guarded read (regular files only, within
// the bounds above, never blocking). False with `failure` saying why when it cannot be read;
// `config` is then unchanged. A ResourceDir or StartingScene that leaves the game folder is
// refused with a message and left empty, as if absent.
bool ReadConfigFile(const std::string& storedPath, EngineConfigValues& config, std::string& failure);

// Decimal conversion of a value token: optional sign and leading digits, the rest ignored
// ("60fps" is 60); no digits give 0 and values beyond 32 bits are clamped.
int32_t ParseConfigInteger(const std::string& token);

// The process-wide record; nothing writes it after start-up.
EngineConfigValues& EngineConfig();

constexpr const char* ConfigPath = "Resources\\Config\\config.ini";

}  // namespace BK

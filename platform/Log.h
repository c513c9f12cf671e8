// The engine's messages: each one goes to stdout exactly as std::printf would write it, and is
// kept with its level in a pending list until the frame loop takes it (the editor's log window
// shows what it takes). Any thread may log. While nothing takes the list it keeps the newest
// LogCapacity entries. Depends on the C and C++ standard libraries only.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Entries kept while nothing takes them; beyond that the oldest go.
inline constexpr std::size_t LogCapacity = 4096;

// Formats like std::printf and writes the same bytes to stdout; keeps the text with its level.
void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text std::vprintf would write, of any length (empty when the format cannot be applied).
std::string FormatText(const char* format, va_list args);
// The text as it stands, no formatting.
void LogText(LogLevel level, std::string_view text);

// The entries logged since the last call, oldest first. When entries were dropped in between, the
// first one is a warning that says how many.
std::vector<LogEntry> TakeLog();

}  // namespace Platform

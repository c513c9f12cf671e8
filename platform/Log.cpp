// The engine's log: formatted once, written to stdout and kept in a bounded list under one lock.
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace Platform {

namespace {

struct PendingLog {
    std::mutex mutex;
    std::deque<LogEntry> entries;
    std::size_t dropped = 0;
};

// Never destroyed: threads and static destructors may still log while the process ends.
PendingLog& Pending() {
    static PendingLog* pending = new PendingLog;
    return *pending;
}

}  // namespace

void LogText(LogLevel level, std::string_view text) {
    if (text.empty())
        return;
    PendingLog& pending = Pending();
    // One lock for both, so that the list keeps the order in which stdout got the texts.
    std::lock_guard<std::mutex> lock(pending.mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (pending.entries.size() >= LogCapacity) {
        pending.entries.pop_front();
        ++pending.dropped;
    }
    pending.entries.push_back(LogEntry{level, std::string(text)});
}

std::string FormatText(const char* format, va_list args) {
    char buffer[1024];
    va_list retry;
    va_copy(retry, args);
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string text;
    if (needed >= 0 && static_cast<std::size_t>(needed) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(needed));
    } else if (needed >= 0) {
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, retry);
        text.pop_back();
    }
    va_end(retry);
    return text;
}

void Log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    LogText(level, text);
}

std::vector<LogEntry> TakeLog() {
    PendingLog& pending = Pending();
    std::deque<LogEntry> taken;
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(pending.mutex);
        taken.swap(pending.entries);
        std::swap(dropped, pending.dropped);
    }
    std::vector<LogEntry> result;
    result.reserve(taken.size() + (dropped ? 1 : 0));
    if (dropped) {
        result.push_back(LogEntry{LogLevel::Warning,
                                  std::to_string(dropped) + " older messages were dropped: nobody read the log.\n"});
    }
    for (LogEntry& entry : taken)
        result.push_back(std::move(entry));
    return result;
}

}  // namespace Platform

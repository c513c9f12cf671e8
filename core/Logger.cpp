// vesk::logger: bounded printf-style formatting into the collected text; Flush to the engine's log.
#include "core/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Log.h"

namespace vesk {

void logger::Log(const char* format, ...) {
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);

    va_list args;
    va_start(args, format);
    va_list retry;
    va_copy(retry, args);
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    if (needed >= static_cast<int>(sizeof buffer)) {
        std::vector<char> large(static_cast<std::size_t>(needed) + 1, '\0');
        std::vsnprintf(large.data(), large.size(), format, retry);
        text_.append(large.data(), strnlen(large.data(), large.size()));
    } else {
        text_.append(buffer, strnlen(buffer, sizeof buffer));
    }
    va_end(retry);
}

void logger::Flush() {
    if (text_.empty()) {
        return;
    }
    Platform::LogText(Platform::LogLevel::Info, text_);
    std::fflush(stdout);
    text_.clear();
}

}  // namespace vesk

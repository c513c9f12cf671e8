// vesk::logger: printf-style formatting into the collected text; Flush to the engine's log.
#include "core/Logger.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Log.h"

namespace vesk {

void logger::Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Platform::FormatText(format, args);
    va_end(args);
    text_.append(text.c_str());  // up to an embedded NUL, as the collected text always kept it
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

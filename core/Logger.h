// A minimal text logger: collects printf-style messages in one string and writes it to stdout on
// Flush, through the engine's log (an information message). Base of the editor's log window.
// Depends on platform/Log.h.
#pragma once

#include <string>

namespace vesk {

class logger {
public:
    virtual ~logger() = default;

    // Formats the message and appends it up to its first zero byte; no newline is added. A message
    // longer than the 1024-byte format buffer is formatted again at its full size, so it is kept whole.
    virtual void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Logs the collected text, so stdout gets it exactly as it stands, then empties it; logs nothing
    // while the text is empty.
    virtual void Flush();

    const std::string& Text() const { return text_; }

protected:
    std::string text_;
};

}  // namespace vesk

// vesk::logger: collection, zero-byte cut, messages longer than the format buffer, Flush output.
#include <gtest/gtest.h>

#include <string>

#include "core/Logger.h"

namespace {

// Redirects stdout only around Flush, so the returned string is exactly what that call wrote.
std::string FlushCaptured(vesk::logger& log) {
    testing::internal::CaptureStdout();
    log.Flush();
    return testing::internal::GetCapturedStdout();
}

TEST(LoggerTest, FlushWritesMessagesAsCollectedThenNothing) {
    vesk::logger log;
    EXPECT_EQ(FlushCaptured(log), "");
    log.Log("%c", 'a');
    log.Log("%s", "b");
    EXPECT_EQ(log.Text(), "ab");
    EXPECT_EQ(FlushCaptured(log), "ab");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(FlushCaptured(log), "");
    log.Log("%d-%.2f\n", 7, 0.5);
    EXPECT_EQ(FlushCaptured(log), "7-0.50\n");
}

TEST(LoggerTest, MessageIsCutAtItsFirstZeroByte) {
    vesk::logger log;
    // The %c argument 0 puts a zero byte after the x, so the y is dropped and the next message
    // follows the x directly.
    log.Log("x%cy", 0);
    log.Log("z");
    EXPECT_EQ(log.Text(), "xz");

    // The same cut must hold when the zero byte comes only after 3000 characters.
    const std::string longPart(3000, 'q');
    log.Log("%s%ctail", longPart.c_str(), 0);
    EXPECT_EQ(log.Text(), "xz" + longPart);
}

TEST(LoggerTest, MessagesLongerThanTheFormatBufferAreKeptWhole) {
    for (std::size_t length : {1023u, 1024u, 1025u, 5000u}) {
        SCOPED_TRACE(length);
        vesk::logger log;
        // The closing E differs from the filler, so a lost last character shows. The brackets add
        // two: 1023 formats to 1025 characters.
        std::string message(length - 1, 'm');
        message += 'E';
        log.Log("<%s>", message.c_str());
        EXPECT_EQ(log.Text(), "<" + message + ">");
        EXPECT_EQ(FlushCaptured(log), "<" + message + ">");
    }
}

}  // namespace

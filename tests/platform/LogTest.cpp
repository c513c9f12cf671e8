// The engine's log: stdout gets what std::printf would write, the pending list keeps each text
// with its level for the next take, from any thread, and stays bounded when nothing takes it.
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::LogLevel;

// Each test compares two records of the same messages: the text captured from stdout and the
// entries from TakeLog. Stdout runs a callable under GoogleTest's capture, so the expected text
// can come from a real printf call. The pending list outlives a single test, so each one starts
// with a TakeLog whose result is thrown away. Only one capture can be active at a time, so a
// callable given to Stdout must not call Stdout itself.
std::string Stdout(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

TEST(Log, WritesWhatPrintfWritesAndKeepsTheTextWithItsLevel) {
    Platform::TakeLog();
    const std::string longName(3000, 'n');
    struct Case {
        LogLevel level;
        std::function<void()> printf;
        std::function<void()> log;
    };
    // In the last case %c with 0 gives four bytes, 'a', NUL, 'b' and newline. A log that handled
    // the text as a C string would stop after the 'a'.
    const Case cases[] = {
        {LogLevel::Info, [] { std::printf("Saved Board\n"); }, [] { Platform::Log(LogLevel::Info, "Saved Board\n"); }},
        {LogLevel::Error, [] { std::printf("Could not load \"%s\": %s. 100%%\n", "a.scene", "bad"); },
         [] { Platform::Log(LogLevel::Error, "Could not load \"%s\": %s. 100%%\n", "a.scene", "bad"); }},
        {LogLevel::Warning, [] { std::printf("Warning: %d %.3f %lld %zu", -7, 0.5, 1LL << 40, std::size_t{9}); },
         [] { Platform::Log(LogLevel::Warning, "Warning: %d %.3f %lld %zu", -7, 0.5, 1LL << 40, std::size_t{9}); }},
        {LogLevel::Info, [&] { std::printf("longer than the format buffer: %s|\n", longName.c_str()); },
         [&] { Platform::Log(LogLevel::Info, "longer than the format buffer: %s|\n", longName.c_str()); }},
        {LogLevel::Info, [] { std::printf("a%cb\n", 0); }, [] { Platform::Log(LogLevel::Info, "a%cb\n", 0); }},
    };
    for (const Case& c : cases) {
        const std::string printed = Stdout(c.printf);
        // Without this, a capture that caught nothing would make the comparison below hold for two
        // empty strings.
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(Stdout(c.log), printed);
        const auto entries = Platform::TakeLog();
        ASSERT_EQ(entries.size(), 1u) << printed;
        EXPECT_EQ(entries[0].text, printed);
        EXPECT_EQ(entries[0].level, c.level) << printed;
    }

    // LogText takes no format, so "%d" has to come out as written.
    EXPECT_EQ(Stdout([] { Platform::LogText(LogLevel::Error, "as it is: %d\n"); }), "as it is: %d\n");
    EXPECT_EQ(Stdout([] { Platform::Log(LogLevel::Info, "%s", ""); }), "");
    // No take happened between the two calls above, so a kept empty message would show up here as
    // a second entry.
    const auto entries = Platform::TakeLog();
    ASSERT_EQ(entries.size(), 1u) << "an empty message is not kept";
    EXPECT_EQ(entries[0].text, "as it is: %d\n");
    EXPECT_TRUE(Platform::TakeLog().empty()) << "a take empties the list";
}

TEST(Log, MessagesOfOtherThreadsArriveAtTheNextTakeInTheOrderOfStdout) {
    Platform::TakeLog();
    // 800 messages in all. The product has to stay within LogCapacity, or the oldest entries would
    // be dropped and the size check below would fail.
    constexpr int Threads = 4, Each = 200;
    std::string printed = Stdout([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < Each; ++i)
                    Platform::Log(t % 2 ? LogLevel::Warning : LogLevel::Info, "thread %d message %d\n", t, i);
            });
        }
        // Joined inside the callable, because output printed after the capture ends would be
        // absent from printed.
        for (auto& thread : threads)
            thread.join();
    });
    const auto entries = Platform::TakeLog();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(Threads * Each));
    std::string joined;
    // For each thread, the message number expected next.
    std::vector<int> next(Threads, 0);
    for (const auto& entry : entries) {
        joined += entry.text;
        int t = -1, i = -1;
        // The parsed t is used as an index into next, so a text that does not parse has to stop
        // the test here.
        ASSERT_EQ(std::sscanf(entry.text.c_str(), "thread %d message %d", &t, &i), 2) << entry.text;
        EXPECT_EQ(i, next[t]++) << "each thread's messages keep their order";
        EXPECT_EQ(entry.level, t % 2 ? LogLevel::Warning : LogLevel::Info);
    }
    // Holds only if writing to stdout and adding to the list happen as one step; otherwise two
    // threads could print in one order and be listed in the other.
    EXPECT_EQ(joined, printed) << "the list holds the texts in the order stdout got them";
}

TEST(Log, KeepsTheNewestEntriesAndSaysOnceHowManyWereDropped) {
    Platform::TakeLog();
    constexpr std::size_t Extra = 25;
    const std::string printed = Stdout([] {
        for (std::size_t i = 0; i < Platform::LogCapacity + Extra; ++i)
            Platform::Log(LogLevel::Info, "%zu\n", i);
    });
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), static_cast<long>(Platform::LogCapacity + Extra))
        << "stdout gets every message";
    const auto entries = Platform::TakeLog();
    // The notice comes on top of a full list and costs no entry. With 25 extra messages, numbers 0
    // to 24 are gone, entry 1 is "25" and the last is LogCapacity + 24.
    ASSERT_EQ(entries.size(), Platform::LogCapacity + 1);
    EXPECT_EQ(entries[0].level, LogLevel::Warning);
    EXPECT_EQ(entries[0].text, "25 older messages were dropped: nobody read the log.\n");
    EXPECT_EQ(entries[1].text, std::to_string(Extra) + "\n");
    EXPECT_EQ(entries.back().text, std::to_string(Platform::LogCapacity + Extra - 1) + "\n");

    // The take above must also have reset the drop count, or the notice would appear again before
    // this message.
    Stdout([] { Platform::Log(LogLevel::Info, "after\n"); });
    const auto later = Platform::TakeLog();
    ASSERT_EQ(later.size(), 1u) << "the drop is reported once";
    EXPECT_EQ(later[0].text, "after\n");
}

}  // namespace

// The whole-file JSON reader and writer: doubles that the default parse would round read back
// bit for bit, and nesting past MaxJsonDepth refused with a message instead of exhausting the stack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "SerializationFixture.h"
#include "serialization/JsonFile.h"

using namespace SerializationTest;
using testing::HasSubstr;

namespace {

class JsonFileTest : public SerializationFixture {};

}  // namespace

TEST_F(JsonFileTest, DoublesReadBackBitForBitAndASecondSaveWritesTheSameFile) {
    // The first ones are rounded to a neighbour by the default parse; then the extremes.
    const double values[] = {0.1 + 0.2,
                             1.2345678901234567e-300,
                             5.409760742964738e124,
                             1.3927926388013963e-143,
                             -6.255596396381198e-142,
                             1.917377330098547e208,
                             5e-324,
                             2.2250738585072014e-308,
                             1.7976931348623157e308,
                             -0.0,
                             1.0 / 3.0};
    rapidjson::Document document;
    document.SetObject();
    rapidjson::Value list(rapidjson::kArrayType);
    for (const double value : values)
        list.PushBack(value, document.GetAllocator());
    document.AddMember("values", list, document.GetAllocator());
    const std::string first = File("first.json");
    ASSERT_TRUE(Serialization::WriteJsonFile(first, document));

    rapidjson::Document loaded;
    ASSERT_TRUE(Serialization::ReadJsonFile(first, loaded));
    const rapidjson::Value& read = loaded["values"];
    ASSERT_EQ(read.Size(), std::size(values));
    for (rapidjson::SizeType i = 0; i < read.Size(); ++i) {
        const double back = read[i].GetDouble();
        EXPECT_EQ(std::memcmp(&back, &values[i], sizeof back), 0)
            << std::hexfloat << values[i] << " came back as " << back;
    }

    const std::string second = File("second.json");
    ASSERT_TRUE(Serialization::WriteJsonFile(second, loaded));
    EXPECT_EQ(ReadText(second), ReadText(first));
}

TEST_F(JsonFileTest, NestingPastTheLimitIsRefusedWithAMessage) {
    auto nested = [](unsigned levels) {  // levels counts the root object
        std::string text = "{\"a\":";
        for (unsigned i = 1; i < levels; ++i)
            text += i % 2 ? "[" : "{\"b\":";
        text += "0";
        for (unsigned i = levels - 1; i >= 1; --i)
            text += i % 2 ? "]" : "}";
        return text + "}";
    };
    const struct {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"a million unclosed brackets", std::string(1000000, '['), false},
        {"a million unclosed objects",
         std::string("{") +
             [] {
                 std::string s;
                 for (int i = 0; i < 200000; ++i)
                     s += "\"k\":{";
                 return s;
             }(),
         false},
        {"one level past the limit, closed", nested(Serialization::MaxJsonDepth + 1), false},
        {"at the limit", nested(Serialization::MaxJsonDepth), true},
    };
    const std::string file = File("deep.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(file, c.text);
        rapidjson::Document document;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Serialization::ReadJsonFile(file, document), c.read);
        const std::string output = testing::internal::GetCapturedStdout();
        if (c.read) {
            EXPECT_EQ(output, "");
            EXPECT_TRUE(document.HasMember("a"));
        } else {
            EXPECT_EQ(output, "Could not load \"" + file + "\": arrays and objects nest deeper than 256 levels.\n");
            EXPECT_TRUE(document.IsObject());
            EXPECT_EQ(document.MemberCount(), 0u);
        }
    }
}

TEST_F(JsonFileTest, OnlyARegularFileIsRead) {
    const std::string pipe = File("pipe.scene");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = File("folder.scene");
    std::filesystem::create_directories(folder);
    for (const std::string& path : {std::string("/dev/zero"), pipe, folder}) {
        rapidjson::Document document;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Serialization::ReadJsonFile(path, document)) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not load \"" + path + "\": not a regular file.\n");
        EXPECT_TRUE(document.IsObject());
    }
}

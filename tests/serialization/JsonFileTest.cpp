// The whole-file JSON reader and writer: doubles that the default parse would round read back
// bit for bit, and nesting past MaxJsonDepth refused with a message instead of exhausting the stack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sys/stat.h>

#include <rapidjson/error/en.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "SerializationFixture.h"
#include "serialization/JsonFile.h"

using namespace SerializationTest;
using testing::HasSubstr;

namespace {

// Feeds texts and files to the Serialization readers and writer and judges the outcome by value,
// by printed message and by file bytes. Expected results come from independent sources where there
// are many inputs: std::from_chars for decimals, RapidJSON's own parse for strings and its
// PrettyWriter for the saved text. Load errors are printed to stdout, so most refusal tests
// capture stdout around the read and compare what was printed. A refused text or file is expected
// to leave the document as an empty object, while a successful read prints nothing. The class adds
// nothing to its fixture; it gives the tests below their suite name.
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
    // Must hold before the loop, which indexes values by read.Size() and would run past the array
    // if the file held more elements.
    ASSERT_EQ(read.Size(), std::size(values));
    for (rapidjson::SizeType i = 0; i < read.Size(); ++i) {
        const double back = read[i].GetDouble();
        // Comparing bytes instead of using == tells -0.0 from 0.0, which compare equal as doubles.
        EXPECT_EQ(std::memcmp(&back, &values[i], sizeof back), 0)
            << std::hexfloat << values[i] << " came back as " << back;
    }

    // Saves the document that was loaded, not the original one, so equal files show that a load
    // followed by a save changes no byte.
    const std::string second = File("second.json");
    ASSERT_TRUE(Serialization::WriteJsonFile(second, loaded));
    EXPECT_EQ(ReadText(second), ReadText(first));
}

TEST_F(JsonFileTest, NestingPastTheLimitIsRefusedWithAMessage) {
    // Opens levels - 1 containers inside the root, arrays for odd i and objects for even i, then
    // closes them in reverse: nested(3) gives {"a":[{"b":0}]}. levels must be at least 1, since
    // levels - 1 is unsigned and would wrap at 0.
    auto nested = [](unsigned levels) {  // levels counts the root object
        std::string text = "{\"a\":";
        for (unsigned i = 1; i < levels; ++i)
            text += i % 2 ? "[" : "{\"b\":";
        text += "0";
        for (unsigned i = levels - 1; i >= 1; --i)
            text += i % 2 ? "]" : "}";
        return text + "}";
    };
    // The first two texts are also malformed because nothing is closed, yet the depth message is
    // expected for them too, so the limit has to act while descending and not after the whole text
    // has been parsed. The last two are well formed and differ by one level, which pins the exact
    // boundary: MaxJsonDepth itself is still read.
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
            // The 256 is spelled out here while the cases are built from MaxJsonDepth, so changing
            // the constant means changing this text as well.
            EXPECT_EQ(output, "Could not load \"" + file + "\": arrays and objects nest deeper than 256 levels.\n");
            EXPECT_TRUE(document.IsObject());
            EXPECT_EQ(document.MemberCount(), 0u);
        }
    }
}

TEST_F(JsonFileTest, OnlyARegularFileIsRead) {
    const std::string pipe = File("pipe.scene");
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that simply opened the path would hang the test. mkfifo fails if the path
    // already exists, so no earlier pipe may be left at this name.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = File("folder.scene");
    std::filesystem::create_directories(folder);
    // /dev/zero opens without trouble but never reaches an end, so reading it whole would not
    // finish. The folder is the case that exists under a scene name but holds no bytes to read.
    for (const std::string& path : {std::string("/dev/zero"), pipe, folder}) {
        rapidjson::Document document;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Serialization::ReadJsonFile(path, document)) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not load \"" + path + "\": not a regular file.\n");
        EXPECT_TRUE(document.IsObject());
    }
}

TEST_F(JsonFileTest, NumbersReadAsWrittenWithTheKindTheirTextGives) {
    // One bit for each type query, because an integer can satisfy several at once: 2147483647 fits
    // all four integer kinds, while 2147483648 is too large for Int and keeps the other three.
    constexpr unsigned Int = 1, Uint = 2, Int64 = 4, Uint64 = 8, Double = 16;   // the Is...() that hold
    // 17 digits followed by 292 zeros make 309 digits, which is 1.7976931348623157e308 written
    // without a point or an exponent. It is far beyond Uint64, so it has to become a double.
    const std::string maxDouble = "17976931348623157" + std::string(292, '0');  // an integer text
    // A row is either an integer or a double, and integer decides which: when it is set, value is
    // ignored. That is why "-0" carries "0" there: it reads as the integer zero and loses its
    // sign, whereas "-0.0" is a double and keeps it.
    const struct {
        std::string text;
        unsigned kinds;
        double value;                   // for a double
        const char* integer = nullptr;  // for an integer: its value as it reads back
    } cases[] = {
        // Misread or refused by RapidJSON's full-precision parse.
        {"0e99", Double, 0.0},
        {"0e-40", Double, 0.0},
        {"0.0000000000000000000000000", Double, 0.0},
        {"1844674407370955161579071", Double, 1844674407370955161579071.0},
        {"0e499", Double, 0.0},
        {maxDouble, Double, 1.7976931348623157e308},
        {"123456789012345678901234567890e-10", Double, 123456789012345678901234567890e-10},
        // Signs, the ends of the double range and rounding there.
        {"-0", Int | Uint | Int64 | Uint64, 0, "0"},
        {"-0.0", Double, -0.0},
        {"1e-400", Double, 0.0},
        {"-1e-400", Double, -0.0},
        {"4.9406564584124654e-324", Double, 4.9406564584124654e-324},
        {"2.4703282292062328e-324", Double, 4.9406564584124654e-324},  // just above half the least
        {"2.4703282292062327e-324", Double, 0.0},                      // just below
        {"2.2250738585072011e-308", Double, 2.2250738585072011e-308},
        {"1.7976931348623157e308", Double, 1.7976931348623157e308},
        {"1.7976931348623158e308", Double, 1.7976931348623157e308},
        {"0.30000001192092898", Double, 0.30000001192092898},
        // At the edges of the one-division read: digits up to 2^53, up to 22 of them after the point.
        {"9007199254740992.0", Double, 9007199254740992.0},
        {"9007199254740993.0", Double, 9007199254740992.0},
        {"0.0000000000000000000001", Double, 1e-22},
        {"0.00000000000000000000001", Double, 1e-23},
        {"-7.25", Double, -7.25},
        {"1E5", Double, 1e5},
        {"1e+5", Double, 1e5},
        {"2.5", Double, 2.5},
        // Integer kinds at the edges of their ranges.
        {"2147483647", Int | Uint | Int64 | Uint64, 0, "2147483647"},
        {"2147483648", Uint | Int64 | Uint64, 0, "2147483648"},
        {"-2147483648", Int | Int64, 0, "-2147483648"},
        {"-2147483649", Int64, 0, "-2147483649"},
        {"4294967295", Uint | Int64 | Uint64, 0, "4294967295"},
        {"4294967296", Int64 | Uint64, 0, "4294967296"},
        {"9223372036854775807", Int64 | Uint64, 0, "9223372036854775807"},
        {"9223372036854775808", Uint64, 0, "9223372036854775808"},
        {"-9223372036854775808", Int64, 0, "-9223372036854775808"},
        {"-9223372036854775809", Double, -9223372036854775809.0},
        {"18446744073709551615", Uint64, 0, "18446744073709551615"},
        {"18446744073709551616", Double, 18446744073709551616.0},
    };
    std::string all = "{\"n\": [";
    for (const auto& c : cases) {
        // Cut to 40 characters because maxDouble alone has 309.
        SCOPED_TRACE(c.text.substr(0, 40));
        rapidjson::Document document;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Serialization::ParseJsonText("numbers.json", "{\"n\": " + c.text + "}", document));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const rapidjson::Value& n = document["n"];
        const unsigned kinds = (n.IsInt() ? Int : 0) | (n.IsUint() ? Uint : 0) | (n.IsInt64() ? Int64 : 0) |
                               (n.IsUint64() ? Uint64 : 0) | (n.IsDouble() ? Double : 0);
        // Equality and not a mask test, so a kind that holds unexpectedly fails as well as one
        // that is missing.
        EXPECT_EQ(kinds, c.kinds);
        if (c.integer) {
            // Values above the Int64 maximum, such as 9223372036854775808, can only be fetched as
            // Uint64; the others, negative ones included, go through Int64.
            EXPECT_EQ(n.IsInt64() ? std::to_string(n.GetInt64()) : std::to_string(n.GetUint64()), c.integer);
        } else {
            const double read = n.GetDouble();
            EXPECT_EQ(std::memcmp(&read, &c.value, sizeof read), 0)
                << std::hexfloat << c.value << " expected, read " << read;
        }
        all += c.text + ", ";
    }
    // The extra 0 follows the comma left by the last case, since JSON allows no trailing comma.
    all += "0]}";

    // Written and read again, they come back the same and a second save writes the same text.
    rapidjson::Document document;
    ASSERT_TRUE(Serialization::ParseJsonText("numbers.json", all, document));
    ASSERT_TRUE(Serialization::WriteJsonFile(File("first.json"), document));
    rapidjson::Document again;
    ASSERT_TRUE(Serialization::ReadJsonFile(File("first.json"), again));
    // This compares doubles by value, so 0.0 and -0.0 count as equal; a sign lost in reading shows
    // up in the comparison of the two files below.
    EXPECT_TRUE(again == document);
    ASSERT_TRUE(Serialization::WriteJsonFile(File("second.json"), again));
    EXPECT_EQ(ReadText(File("second.json")), ReadText(File("first.json")));
}

TEST_F(JsonFileTest, DecimalsReadAsFromCharsReadsThem) {
    // Short decimals, the texts scene files hold most, of every length and point position.
    std::mt19937_64 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        const int integerDigits = 1 + static_cast<int>(random() % 17);
        const int fractionDigits = 1 + static_cast<int>(random() % 24);
        text += random() % 4 == 0 ? '0' : static_cast<char>('1' + random() % 9);
        // Stops at the first 0, which keeps the text valid JSON: a leading 0 may not be followed
        // by another digit. It also ends the integer part at a later 0, so integerDigits is an
        // upper limit: with 5 wanted and the digits 3 and 0 drawn, the part is 30.
        for (int d = 1; d < integerDigits && text.back() != '0'; ++d)
            text += static_cast<char>('0' + random() % 10);
        text += '.';
        for (int d = 0; d < fractionDigits; ++d)
            text += static_cast<char>('0' + random() % 10);
        texts.push_back(text);
    }
    std::string all = "{\"n\": [";
    for (const std::string& text : texts)
        all += text + ",";
    // Overwrites the comma after the last number, so the array closes without a trailing one.
    all.back() = ']';
    all += '}';
    rapidjson::Document document;
    ASSERT_TRUE(Serialization::ParseJsonText("decimals.json", all, document));
    const rapidjson::Value& read = document["n"];
    ASSERT_EQ(read.Size(), texts.size());
    for (rapidjson::SizeType i = 0; i < read.Size(); ++i) {
        double expected = 0.0;
        // from_chars takes a leading minus, ignores the locale and yields the nearest double,
        // which makes it a fair reference for the reader.
        std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
        const double value = read[i].GetDouble();
        // ASSERT stops at the first mismatch, where EXPECT could report up to 20000 of them.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << texts[i] << " read as " << std::hexfloat << value;
    }
}

TEST_F(JsonFileTest, StringsAndTheirErrorsReadAsRapidJsonReadsThem) {
    const std::string plain(40, 'p');
    // In the raw literals the backslashes reach the parser as written, so it has to decode them;
    // in the ordinary ones, \xc3, \x7f, \t and \n become actual bytes in the text. The byte 0x7f
    // is read because JSON bars only control characters below 0x20 from strings.
    const std::string cases[] = {
        // Read: keys and values without escapes, with escapes first, inside and last, long runs.
        R"("")",
        R"("a")",
        "\"" + plain + "\"",
        R"("\n")",
        R"("Resources\\Models\\crate0.bkm")",
        "\"" + plain + "\\\"" + plain + "\\\\\"",
        R"("\u00e9 \u0000 after NUL \ud83d\ude00")",
        "\"\xc3\xa9 \x7f\"",
        // Refused: the text ends inside, a control byte, a bad escape or surrogate.
        R"("unterminated)",
        "\"" + plain,
        "\"tab\there\"",
        R"("\x")",
        R"("\u12")",
        R"("\ud83d")",
        "\"" + plain + "\nline\"",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        for (const bool asKey : {false, true}) {
            const std::string json = asKey ? "{\n" + text + ": 1}" : "{\"s\":\n " + text + "}";
            rapidjson::Document stock;
            // The stock parse of the same text is the reference for acceptance, error offset,
            // error wording and decoded content, so none of these is spelled out per case.
            stock.Parse(json.c_str(), json.size());
            rapidjson::Document document;
            testing::internal::CaptureStdout();
            const bool read = Serialization::ParseJsonText("strings.json", json, document);
            const std::string output = testing::internal::GetCapturedStdout();
            ASSERT_EQ(read, !stock.HasParseError());
            if (!read) {
                EXPECT_EQ(output, "Could not load \"strings.json\": JSON error on line 2 (offset " +
                                      std::to_string(stock.GetErrorOffset()) +
                                      "): " + rapidjson::GetParseError_En(stock.GetParseError()) + "\n");
                // A refused text leaves no member to look at in either document.
                continue;
            }
            const rapidjson::Value& expected = asKey ? stock.MemberBegin()->name : stock["s"];
            const rapidjson::Value& value = asKey ? document.MemberBegin()->name : document["s"];
            EXPECT_EQ(std::string(value.GetString(), value.GetStringLength()),
                      std::string(expected.GetString(), expected.GetStringLength()));
        }
    }
}

TEST_F(JsonFileTest, NumbersOutsideTheGrammarOrBeyondTheLargestDoubleAreRefused) {
    // 1.7976931348623159e308 is refused because it rounds past the largest double, unlike the same
    // number ending in 8, which still rounds down to it. In 01 the number ends after the 0, so the
    // error is about the 1 standing where a comma or brace belongs.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1e309", "Number too big to be stored in double."},
        {"-1e309", "Number too big to be stored in double."},
        {"1.7976931348623159e308", "Number too big to be stored in double."},
        {"0.001e99999999999999999999", "Number too big to be stored in double."},
        {"1.", "Miss fraction part in number."},
        {"1e", "Miss exponent in number."},
        {"1e+", "Miss exponent in number."},
        {"-", "Invalid value."},
        {".5", "Invalid value."},
        {"+1", "Invalid value."},
        {"01", "Missing a comma or '}' after an object member."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document document;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Serialization::ParseJsonText("numbers.json", std::string("{\"n\": ") + c.text + "}", document));
        const std::string output = testing::internal::GetCapturedStdout();
        // The offset is left out of the match because it differs from case to case; only the line
        // and the reason are checked.
        EXPECT_THAT(output, HasSubstr("Could not load \"numbers.json\": JSON error on line 1 (offset "));
        EXPECT_THAT(output, HasSubstr(c.error));
        EXPECT_EQ(document.MemberCount(), 0u);
    }
}

TEST_F(JsonFileTest, TheWrittenTextIsRapidJsonsPrettyText) {
    rapidjson::Document document;
    document.SetObject();
    auto& allocator = document.GetAllocator();
    // RapidJSON values cannot be copied, so value is taken over from a temporary or a std::move,
    // and AddMember then moves it on into the object. The key is copied into the document's
    // allocator, so it need not outlive the call.
    auto add = [&](rapidjson::Value& object, const char* key, rapidjson::Value value) {
        object.AddMember(rapidjson::Value(key, allocator), value, allocator);
    };
    rapidjson::Value numbers(rapidjson::kArrayType);
    for (const double d : {0.0, -0.0, 1.0, 0.1, 1e-7, 1e21, 1e22, 123456789.0, 5e-324, 1.7976931348623157e308,
                           -2.5e-300, 0.30000001192092896})
        numbers.PushBack(d, allocator);
    // The extremes of the four integer types make the writer go through its signed and unsigned,
    // 32-bit and 64-bit output.
    numbers.PushBack(std::numeric_limits<int>::min(), allocator);
    numbers.PushBack(std::numeric_limits<unsigned>::max(), allocator);
    numbers.PushBack(std::numeric_limits<int64_t>::min(), allocator);
    numbers.PushBack(std::numeric_limits<uint64_t>::max(), allocator);
    numbers.PushBack(-128, allocator);
    add(document, "numbers", std::move(numbers));
    // Mixes characters that need an escape with ones that do not: the slash, 0x7f and the two
    // UTF-8 bytes stay as they are. The last byte, 0xff, is not valid UTF-8, and PrettyWriter
    // copies it unchanged because it does not validate by default.
    std::string awkward = "quote \" backslash \\ slash / tab \t line \n end \x7f \xc3\xa9 \xff";
    for (char c = 1; c < 0x20; ++c)
        awkward += c;
    awkward += '\0';
    awkward += "after NUL";
    // The key is taken as a C string and ends before the NUL, while the value is given its size
    // and keeps the NUL and the text after it.
    add(document, awkward.c_str(),
        rapidjson::Value(awkward.c_str(), static_cast<rapidjson::SizeType>(awkward.size()), allocator));
    // Two long runs with nothing to escape, with a single newline between them that does need it,
    // so the writer has to switch from plain copying to escaping and back.
    const std::string longText(200000, 'x');
    add(document, "long", rapidjson::Value((longText + "\n" + longText).c_str(), allocator));
    rapidjson::Value empties(rapidjson::kObjectType);
    add(empties, "object", rapidjson::Value(rapidjson::kObjectType));
    add(empties, "array", rapidjson::Value(rapidjson::kArrayType));
    add(empties, "", rapidjson::Value(""));
    add(empties, "null", rapidjson::Value());
    add(empties, "true", rapidjson::Value(true));
    add(empties, "false", rapidjson::Value(false));
    add(document, "empties", std::move(empties));
    rapidjson::Value deep(rapidjson::kArrayType);  // indents of thousands of blanks
    // Each round wraps the previous array as [level, previous], giving 1101 nested arrays with the
    // empty one innermost. The elements of the deepest non-empty array are indented by 4404
    // blanks. This is deeper than ReadJsonFile accepts, so the result is compared as text and not
    // loaded again.
    for (int level = 0; level < 1100; ++level) {
        rapidjson::Value outer(rapidjson::kArrayType);
        outer.PushBack(level, allocator);
        outer.PushBack(deep, allocator);
        deep = std::move(outer);
    }
    add(document, "deep", std::move(deep));

    rapidjson::StringBuffer expected;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(expected);
    writer.SetIndent(' ', 4);
    ASSERT_TRUE(document.Accept(writer));
    ASSERT_TRUE(Serialization::WriteJsonFile(File("pretty.json"), document));
    const std::string written = ReadText(File("pretty.json"));
    EXPECT_EQ(written.size(), expected.GetSize());
    // EXPECT_TRUE on the comparison keeps a mismatch from printing both texts, which run to
    // several megabytes; the size check before it gives a first hint.
    EXPECT_TRUE(written == std::string(expected.GetString(), expected.GetSize()));
}

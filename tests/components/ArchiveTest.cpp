// The archive's reading side on records it describes once: an array read into new items (only
// its object elements, the index counting the items kept) or into the items already there (every
// element, surplus ones ignored), and the standalone read rules, which leave a value the file
// does not give. The writing side and the scene rules are pinned by the golden, round-trip and
// forgiving-read tests of tests/persistence and tests/visual_scripting.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "components/Archive.h"

namespace {

using namespace BK::Component;
using StandaloneArchive = Archive<ReadPolicy<ReadRules::Standalone>>;

struct Part {
    std::string name;
    int64_t index = -1;  // the element's index as Array gave it
    bool on = false;
};

rapidjson::Document Parse(const char* json) {
    rapidjson::Document document;
    document.Parse(json);
    EXPECT_FALSE(document.HasParseError()) << json;
    return document;
}

// Reads "parts" into new parts (one without a name is not kept), then "flags" into the parts read.
std::vector<Part> ReadParts(const char* json) {
    const rapidjson::Document document = Parse(json);
    StandaloneArchive archive(document);
    std::vector<Part> parts;
    archive.Array("parts", parts, [](auto& element, std::size_t index, Part& part) {
        part.index = static_cast<int64_t>(index);
        return element.Direct("name", part.name);
    });
    std::span<Part> placed(parts);
    archive.Array(
        "flags", placed,
        [](auto& element, std::size_t, Part& part) {
            element.Direct("on", part.on);
            return true;
        },
        Walk::Every);
    return parts;
}

TEST(Archive, ArrayReadsNewItemsFromObjectsAndKnownItemsFromEveryElement) {
    const std::vector<Part> parts =
        ReadParts(R"({"parts": [{"name": "a"}, 3, {"other": 1}, {"name": "b"}, [], {"name": "c"}],)"
                  R"( "flags": [{"on": true}, 7, {"on": true}, {"on": true}]})");
    ASSERT_EQ(parts.size(), 3u);
    const char* names[] = {"a", "b", "c"};
    const bool on[] = {true, false, true};  // 7 holds no "on"; the fourth flag has no part
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].name, names[i]);
        EXPECT_EQ(parts[i].index, static_cast<int64_t>(i)) << "the index counts the parts kept";
        EXPECT_EQ(parts[i].on, on[i]) << names[i];
    }
}

TEST(Archive, ArrayWithoutAnArrayUnderItsKeyReadsNothing) {
    for (const char* json : {R"({})", R"({"parts": {"name": "a"}})", R"({"parts": "a"})", R"([1, 2])"}) {
        const rapidjson::Document document = Parse(json);
        StandaloneArchive archive(document);
        std::vector<Part> parts;
        bool called = false;
        EXPECT_FALSE(archive.Array("parts", parts, [&](auto&, std::size_t, Part&) { return called = true; })) << json;
        EXPECT_FALSE(called) << json;
        EXPECT_TRUE(parts.empty()) << json;
    }
}

// Each read starts from true, 7 and "kept".
TEST(Archive, StandaloneReadsLeaveWhatTheFileDoesNotGive) {
    struct Case {
        const char* json;
        bool flag;
        int64_t number;
        const char* text;
        bool flagRead, numberRead, textRead;
    } cases[] = {
        {R"({"flag": false, "number": -3, "text": "t"})", false, -3, "t", true, true, true},
        {R"({})", true, 7, "kept", false, false, false},
        {R"([])", true, 7, "kept", false, false, false},
        // A present flag of another kind reads false; a number or text of another kind is left.
        {R"({"flag": 1, "number": 2.5, "text": 4})", false, 7, "kept", false, false, false},
        {R"({"flag": "true", "number": "2", "text": null})", false, 7, "kept", false, false, false},
        {R"({"number": 9007199254740993})", true, 9007199254740993, "kept", false, true, false},
    };
    for (const Case& c : cases) {
        const rapidjson::Document document = Parse(c.json);
        StandaloneArchive archive(document);
        bool flag = true;
        int64_t number = 7;
        std::string text = "kept";
        EXPECT_EQ(archive.Direct("flag", flag), c.flagRead) << c.json;
        EXPECT_EQ(archive.Direct("number", number), c.numberRead) << c.json;
        EXPECT_EQ(archive.Direct("text", text), c.textRead) << c.json;
        EXPECT_EQ(flag, c.flag) << c.json;
        EXPECT_EQ(number, c.number) << c.json;
        EXPECT_EQ(text, c.text) << c.json;
    }
}

}  // namespace

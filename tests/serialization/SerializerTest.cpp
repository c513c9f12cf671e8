// The serializer's cursor, member writes, kind-checked reads, its file output (temporary file and
// rename, non-finite numbers) and the single-object file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>

#include "SerializationFixture.h"
#include "platform/AtomicFile.h"

using namespace SerializationTest;
using testing::HasSubstr;

namespace {

// Checks the serializer mostly through real files: a callback runs inside SaveObject or
// LoadObject, and the test compares the resulting text or the variables read. The detour is needed
// because cursor calls, writes and checked reads have no effect outside a file operation, which
// one test here confirms. SaveObject stores the object as a member named by the file's own path,
// and LoadObject looks for that same name. The failed-save tests start from a file saved
// successfully and then block the next save in different ways.
Serializer& S() {
    return Serializer::Instance();
}

class SerializerTest : public SerializationFixture {
protected:
    // Saves an object whose Serialize runs write; the compact JSON of the object's member.
    std::string Written(const std::function<void()>& write) {
        CallbackObject object;
        object.write = write;
        const std::string path = File("object.json");
        // The path serves twice, as the place of the file and as the name of the member looked up
        // below.
        EXPECT_TRUE(S().SaveObject(path, &object));
        rapidjson::Document parsed;
        parsed.Parse(ReadText(path).c_str());
        EXPECT_TRUE(parsed.IsObject() && parsed.HasMember(path.c_str()));
        // EXPECT_TRUE does not stop the function, so the condition is tested again: indexing a
        // missing member would assert. An empty string then makes the caller's comparison fail as
        // well.
        return parsed.IsObject() && parsed.HasMember(path.c_str()) ? Compact(parsed[path.c_str()]) : "";
    }

    // Loads a single-object file holding json under its path and runs read on the member.
    void Read(const std::string& json, const std::function<void(const Value&)>& read) {
        const std::string path = File("object.json");
        // The path goes into the JSON text unescaped, which works as long as it holds no quote or
        // backslash.
        WriteText(path, "{\"" + path + "\": " + json + "}");
        CallbackObject object;
        object.read = read;
        // A fatal failure here leaves just this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(S().LoadObject(path, &object));
    }
};

// The calls run while an object is being saved; expected is the compact JSON of that object's
// member, and name labels a failure.
struct CursorCase {
    const char* name;
    std::function<void()> calls;
    const char* expected;
};

TEST_F(SerializerTest, CursorSequencesBuildTheExpectedObject) {
    // The write methods take addresses, so the values are named variables that the lambdas capture
    // by reference.
    const int one = 1, two = 2, three = 3;
    const uint64_t seven = 7;
    const float half = 0.5f;
    const CursorCase cases[] = {
        {"worked sequence",
         [&] {
             // BeginArray also opens the first element, so id lands in element 0 without a further
             // call. NextArrayElement closes Color, stores the element and opens an empty one,
             // which EndArray drops. That is why the result has one element and not two.
             S().BeginArray("Entities");
             S().WriteUInt64("id", &seven);
             S().BeginObject("Color");
             S().WriteFloat("alpha", &half);
             S().NextArrayElement();
             S().EndArray();
         },
         R"({"Entities":[{"id":7,"Color":{"alpha":0.5}}]})"},
        {"element with nothing written is dropped",
         [&] {
             // Neither the element that NextArrayElement leaves nor the one EndArray finds has
             // content, so the array itself stays, with no {} inside.
             S().BeginArray("a");
             S().NextArrayElement();
             S().EndArray();
         },
         R"({"a":[]})"},
        {"empty object pair is written as {}",
         [&] {
             // Unlike an empty array element, an object that was opened and closed by name is
             // kept.
             S().BeginObject("o");
             S().EndObject();
         },
         R"({"o":{}})"},
        {"EndArray is refused while the element holds content",
         [&] {
             S().BeginArray("a");
             S().WriteInt("x", &one);
             S().EndArray();  // refused: the element is still open
             // Lands beside x in the same element, which shows that the refused call closed
             // nothing. The later EndArray succeeds because NextArrayElement has finished the
             // element by then.
             S().WriteInt("y", &two);
             S().NextArrayElement();
             S().EndArray();
         },
         R"({"a":[{"x":1,"y":2}]})"},
        {"NextArrayElement closes objects left open in the element",
         [&] {
             S().BeginArray("a");
             S().BeginObject("o");
             S().BeginObject("p");
             S().WriteInt("x", &one);
             // Two objects, p inside o, are still open here; one call closes both and then stores
             // the element.
             S().NextArrayElement();
             S().EndArray();
         },
         R"({"a":[{"o":{"p":{"x":1}}}]})"},
        {"unsupported member still counts as content",
         [&] {
             S().BeginArray("a");
             // Adds no member but marks the element as used, so it is kept as {} where an
             // untouched element would be dropped.
             S().WriteUnsupported("wide");
             S().NextArrayElement();
             S().EndArray();
         },
         R"({"a":[{}]})"},
        {"array inside an object with content leaves the object open",
         [&] {
             S().WriteInt("before", &one);
             S().BeginArray("a");
             S().WriteInt("x", &two);
             S().NextArrayElement();
             S().EndArray();
             // EndArray returns to the object that held the array, so this member follows a on the
             // same level as before.
             S().WriteInt("after", &three);
         },
         R"({"before":1,"a":[{"x":2}],"after":3})"},
        {"array nested in an element",
         [&] {
             S().BeginArray("outer");
             S().WriteInt("i", &one);
             S().BeginArray("inner");
             S().WriteInt("j", &two);
             S().NextArrayElement();
             S().WriteInt("k", &three);
             S().NextArrayElement();
             // Closes inner and goes back to the outer element that already holds i; the following
             // NextArrayElement stores that element with both members. Without it the last
             // EndArray would be refused.
             S().EndArray();
             S().NextArrayElement();
             S().EndArray();
         },
         R"({"outer":[{"i":1,"inner":[{"j":2},{"k":3}]}]})"},
        {"NextArrayElement and EndObject with nothing open do nothing",
         [&] {
             // These three calls come before anything was opened; x must still end up directly in
             // the saved object.
             S().NextArrayElement();
             S().EndObject();
             S().EndArray();
             S().WriteInt("x", &one);
         },
         R"({"x":1})"},
        {"EndObject does not close an array level",
         [&] {
             S().BeginArray("a");
             S().WriteInt("x", &one);
             // The innermost open level is an array element and not a named object, so the call
             // has no effect and x waits for NextArrayElement.
             S().EndObject();
             S().NextArrayElement();
             S().EndArray();
         },
         R"({"a":[{"x":1}]})"},
    };
    for (const CursorCase& c : cases) {
        // Keeps the messages that some cases print out of the test log. GoogleTest allows one
        // capture at a time, so it has to end within each round of the loop.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Written(c.calls), c.expected) << c.name;
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(SerializerTest, ScalarWritesHaveTheirJsonFormsInFourBlankPrettyText) {
    CallbackObject object;
    object.write = [] {
        const bool yes = true;
        // Written as the number -1, not as a one-character string.
        const char minus = -1;
        const short negative = -2;
        const unsigned char byte = 255;
        const unsigned short word = 65535;
        // The lowest int. Its magnitude 2147483648 does not fit an int literal, so it is reached
        // by subtraction.
        const int integer = -2147483647 - 1;
        const unsigned int unsignedInt = 4294967295u;
        const int64_t wide = -5;
        // The largest 64-bit unsigned value; a detour through a signed type or a double would
        // change its digits.
        const uint64_t unsignedWide = 18446744073709551615ull;
        // The float nearest to 0.1 becomes 0.10000000149011612 when widened to double, and that is
        // what the file shows. The double below keeps the short form 0.1. The whole number keeps
        // its .0 and so stays recognizable as a floating-point value.
        const float tenth = 0.1f, whole = 1.0f;
        const double precise = 0.1;
        // The explicit length 5 puts the NUL and the two letters after it into the string; the
        // file gets just the part before the NUL, "ab".
        const std::string text("ab\0cd", 5);
        const std::vector<int> list{1, -2};
        S().WriteBool("bool", &yes);
        S().WriteChar("char", &minus);
        S().Write<short>("short", &negative);
        S().Write<unsigned char>("uchar", &byte);
        S().Write<unsigned short>("ushort", &word);
        S().WriteInt("int", &integer);
        S().WriteUInt("uint", &unsignedInt);
        S().WriteInt64("int64", &wide);
        S().WriteUInt64("uint64", &unsignedWide);
        S().WriteFloat("float", &tenth);
        S().WriteFloat("whole", &whole);
        S().WriteDouble("double", &precise);
        S().WriteString("string", &text);
        S().WriteString(std::string("key\0cut off", 11), &text);  // a name, too, ends at a NUL
        S().WriteIntArray("ints", &list);
        S().BeginObject("empty");
        S().EndObject();
    };
    const std::string path = File("scalars.json");
    ASSERT_TRUE(S().SaveObject(path, &object));
    // Compares the whole text, so indentation, the order of members and the missing line end after
    // the last brace all count.
    EXPECT_EQ(ReadText(path), "{\n    \"" + path +
                                  "\": {\n"
                                  "        \"bool\": true,\n"
                                  "        \"char\": -1,\n"
                                  "        \"short\": -2,\n"
                                  "        \"uchar\": 255,\n"
                                  "        \"ushort\": 65535,\n"
                                  "        \"int\": -2147483648,\n"
                                  "        \"uint\": 4294967295,\n"
                                  "        \"int64\": -5,\n"
                                  "        \"uint64\": 18446744073709551615,\n"
                                  "        \"float\": 0.10000000149011612,\n"
                                  "        \"whole\": 1.0,\n"
                                  "        \"double\": 0.1,\n"
                                  "        \"string\": \"ab\",\n"
                                  "        \"key\": \"ab\",\n"
                                  "        \"ints\": [\n"
                                  "            1,\n"
                                  "            -2\n"
                                  "        ],\n"
                                  "        \"empty\": {}\n"
                                  "    }\n"
                                  "}");
}

TEST_F(SerializerTest, UnsupportedMemberPrintsItsNameAndAddsNothing) {
    // The capture has to start before the save, since the message is printed while the object is
    // being written.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Written([] { S().WriteUnsupported("distance"); }), "{}");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("distance is an error.\n"));
}

TEST_F(SerializerTest, OutsideFileOperationsWritesCursorAndReadsChangeNothing) {
    // Gives the serializer's document known content, so a stray write would show up in the
    // comparison after the cursor calls.
    S().GetDocument().SetObject();
    S().GetDocument().AddMember("kept", 1, S().GetDocument().GetAllocator());
    const std::string before = Compact(S().GetDocument());
    const int number = 4;
    const std::string text = "x";
    S().BeginArray("a");
    S().WriteInt("i", &number);
    S().WriteString("s", &text);
    S().BeginObject("o");
    S().EndObject();
    S().NextArrayElement();
    S().EndArray();
    EXPECT_EQ(Compact(S().GetDocument()), before);

    // A separate document, so that parsing the input leaves the serializer's own one alone.
    rapidjson::Document values;
    values.Parse(R"({"i": 9, "s": "new", "b": true, "f": 2.5})");
    // Each start value differs from the one in the JSON, so a read that took effect would be
    // noticed.
    int i = 1;
    std::string s = "old";
    bool b = false;
    float f = 1.0f;
    double d = 1.0;
    S().ReadInt(values["i"], &i);
    S().ReadString(values["s"], &s);
    S().ReadBool(values["b"], &b);
    S().ReadFloat(values["f"], &f);
    S().ReadDouble(values["f"], &d);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(s, "old");
    EXPECT_FALSE(b);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
    S().ReadStringAlways(values["s"], &s);  // the board reader's read works without the reading state
    EXPECT_EQ(s, "new");
}

TEST_F(SerializerTest, ReadsCheckTheValueKind) {
    // intHuge is 2 to the power of 40, a valid JSON integer but too large for int; floatUint64 is
    // the largest unsigned 64-bit value.
    Read(R"({"int": 3, "intString": "3", "intDouble": 3.5, "intHuge": 1099511627776, "intBool": true,
             "float": 2.5, "floatUint64": 18446744073709551615, "floatString": "1", "floatNull": null,
             "double": -4, "doubleArray": [1],
             "string": "text", "stringNumber": 12, "stringObject": {},
             "boolTrue": true, "boolOne": 1, "boolFalse": false})",
         [](const Value& v) {
             int i = -1;
             S().ReadInt(v["int"], &i);
             EXPECT_EQ(i, 3);
             // A string, a fraction, an integer out of range and a bool are each refused without
             // conversion, and the target keeps its -1.
             for (const char* key : {"intString", "intDouble", "intHuge", "intBool"}) {
                 int unchanged = -1;
                 S().ReadInt(v[key], &unchanged);
                 EXPECT_EQ(unchanged, -1) << key;
             }
             float f = -1;
             S().ReadFloat(v["float"], &f);
             EXPECT_EQ(f, 2.5f);
             // Integers count as numbers for a float read, even beyond the signed 64-bit range. A
             // float cannot hold 18446744073709551615 exactly; the value and the literal below
             // both round to 2 to the power of 64.
             S().ReadFloat(v["floatUint64"], &f);
             EXPECT_EQ(f, 18446744073709551615.0f);
             for (const char* key : {"floatString", "floatNull"}) {
                 float unchanged = -1;
                 S().ReadFloat(v[key], &unchanged);
                 EXPECT_EQ(unchanged, -1) << key;
             }
             double d = 0;
             S().ReadDouble(v["double"], &d);
             EXPECT_EQ(d, -4.0);
             // The array is refused, so d still holds the -4 from the read before.
             S().ReadDouble(v["doubleArray"], &d);
             EXPECT_EQ(d, -4.0);
             std::string s;
             S().ReadString(v["string"], &s);
             EXPECT_EQ(s, "text");
             S().ReadString(v["stringNumber"], &s);
             S().ReadString(v["stringObject"], &s);
             EXPECT_EQ(s, "text");
             bool b = false;
             S().ReadBool(v["boolTrue"], &b);
             EXPECT_TRUE(b);
             // A bool read differs from the other reads: a value of the wrong kind does not leave
             // the target alone but sets it to false. Here b goes from true to false on the number
             // 1.
             S().ReadBool(v["boolOne"], &b);  // only JSON true reads as true
             EXPECT_FALSE(b);
             // Set back to true so that reading JSON false makes a visible change.
             b = true;
             S().ReadBool(v["boolFalse"], &b);
             EXPECT_FALSE(b);
         });
}

TEST_F(SerializerTest, NonFiniteNumbersAreWrittenAsZeroAndTheFileParses) {
    CallbackObject object;
    object.write = [] {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Negative on purpose of the check: the message expected below says "infinite" for either
        // sign's sake of wording, and the file gets a plain 0.0.
        const double inf = -std::numeric_limits<double>::infinity();
        // An ordinary member after the two replaced ones shows that the save carries on past them.
        const int after = 5;
        S().WriteFloat("speed", &nan);
        S().WriteDouble("depth", &inf);
        S().WriteInt("after", &after);
    };
    const std::string path = File("nan.json");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(S().SaveObject(path, &object));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("\"speed\" in " + path + " is NaN"));
    EXPECT_THAT(output, HasSubstr("\"depth\" in " + path + " is infinite"));
    rapidjson::Document parsed;
    parsed.Parse(ReadText(path).c_str());
    // JSON has no form for NaN or infinity, so writing them as they are would give a file that a
    // standard parser rejects.
    ASSERT_FALSE(parsed.HasParseError());
    EXPECT_EQ(Compact(parsed[path.c_str()]), R"({"speed":0.0,"depth":0.0,"after":5})");
}

// A save that fails leaves the previous file as it was, removes its temporary file and says so.
class FailedSaveTest : public SerializerTest {
protected:
    void SetUp() override {
        // The base class creates the folder and resets the serializer, so it must run before the
        // first save.
        SerializerTest::SetUp();
        target = File("board.json");
        // The callback reads content at the moment of the save, so changing the string later
        // changes what the next save would write.
        object.write = [this] { S().WriteString("text", &content); };
        content = "old";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its old file.
        ASSERT_TRUE(S().SaveObject(target, &object));
        before = ReadText(target);
        // Differs from the saved text; if a failing save did replace the file, the comparison with
        // before would catch it.
        content = "new";
    }
    void ExpectOldFileKept(const std::string& output) {
        EXPECT_THAT(output, HasSubstr("Could not save \"" + target + "\""));
        EXPECT_EQ(ReadText(target), before);
        // Asks for a regular file and not for mere existence, because one test puts a folder at
        // this very path and that folder stays.
        EXPECT_FALSE(std::filesystem::is_regular_file(Platform::TemporaryPathFor(target)));
    }
    std::string target, content, before;
    CallbackObject object;
};

TEST_F(FailedSaveTest, TemporaryFileCannotBeCreated) {
    // Works because TemporaryPathFor gives the same path here as during the save.
    std::filesystem::create_directory(Platform::TemporaryPathFor(target));  // blocks the temporary file, also for root
    testing::internal::CaptureStdout();
    EXPECT_FALSE(S().SaveObject(target, &object));
    ExpectOldFileKept(testing::internal::GetCapturedStdout());
}

TEST_F(FailedSaveTest, ReadOnlyFolder) {
    // Root is not held back by permission bits, so the save would succeed and the test would fail
    // for the wrong reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // Without an option argument the permissions are replaced, which takes the write bit away.
    // Read and execute remain, so the old file can still be opened for the comparison; TearDown
    // adds the write bit again.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(S().SaveObject(target, &object));
    ExpectOldFileKept(testing::internal::GetCapturedStdout());
}

TEST_F(FailedSaveTest, TargetIsAFolder) {
    const std::string directory = File("scenes");
    std::filesystem::create_directory(directory);
    testing::internal::CaptureStdout();
    // A regular file cannot be renamed over a folder, so the save has to fail and must also clean
    // up its temporary file.
    EXPECT_FALSE(S().SaveObject(directory, &object));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Could not save \"" + directory + "\""));
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    EXPECT_FALSE(std::filesystem::exists(Platform::TemporaryPathFor(directory)));
}

TEST_F(FailedSaveTest, FolderDoesNotExist) {
    testing::internal::CaptureStdout();
    // The parent folder "missing" is never made by the test, and saving does not create it either.
    EXPECT_FALSE(S().SaveObject(File("missing/board.json"), &object));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Could not save"));
}

TEST_F(FailedSaveTest, DiskFullHalfwayThroughTheFile) {
    // The file-size limit makes the write itself fail after a few bytes.
    content.assign(100000, 'x');
    // Meant for the child process of EXPECT_EXIT: the signal setting and the limit end with that
    // process. A lowered hard limit could not be raised again by an ordinary user, so setting it
    // in the test process would affect later tests.
    auto saveWithSmallFileLimit = [this] {
        // The default action of SIGXFSZ ends the process; when it is ignored, the write returns an
        // error that the serializer can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        // 64 bytes are far less than the 100000 characters of content, so the write cannot
        // complete.
        limit.rlim_cur = limit.rlim_max = 64;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code is turned round: 0 means that the save reported failure, which is the
        // result wanted here.
        std::exit(S().SaveObject(target, &object) ? 1 : 0);
    };
    EXPECT_EXIT(saveWithSmallFileLimit(), testing::ExitedWithCode(0), "");
    // The child shares the file system but not its memory, so the parent judges the outcome by the
    // files left behind.
    EXPECT_EQ(ReadText(target), before);
    EXPECT_FALSE(std::filesystem::exists(Platform::TemporaryPathFor(target)));
}

TEST_F(SerializerTest, SavedFileUsesLineFeedsAndNoTrailingNewline) {
    CallbackObject object;
    object.write = [] {
        const int one = 1;
        S().WriteInt("a", &one);
    };
    const std::string path = File("lf.json");
    ASSERT_TRUE(S().SaveObject(path, &object));
    // ReadText opens the file in binary mode, so a carriage return or an extra line end would
    // break this comparison.
    EXPECT_EQ(ReadText(path), "{\n    \"" + path + "\": {\n        \"a\": 1\n    }\n}");
}

// [SECTION] Single-object file ---------------------------------------------------------------

TEST_F(SerializerTest, ObjectReadsBackUnderExactlyItsPath) {
    const std::string path = File("Resources/Boards/Door.json");
    // Saving does not create folders, so the path must exist first.
    std::filesystem::create_directories(File("Resources/Boards"));
    int saved = 42;
    CallbackObject object;
    object.write = [&] { S().WriteInt("value", &saved); };
    int loaded = 0;
    object.read = [&](const Value& v) {
        // The reading state is on while the callback runs, and the check after the load shows that
        // it is off again.
        EXPECT_TRUE(S().IsReading());
        S().ReadInt(v["value"], &loaded);
    };
    ASSERT_TRUE(S().SaveObject(path, &object));
    EXPECT_TRUE(S().LoadObject(path, &object));
    EXPECT_EQ(loaded, 42);
    EXPECT_FALSE(S().IsReading());

    // The same file under its backslash spelling: opened, but no member of that name.
    std::string backslashed = path;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // Cleared because the first load left 42 here; it staying 0 shows that the callback read
    // nothing.
    loaded = 0;
    // The load still counts as successful: the file was opened and parsed, and a missing member is
    // not an error. The key comparison uses the name exactly as given, although the file itself
    // was found.
    EXPECT_TRUE(S().LoadObject(backslashed, &object));
    EXPECT_EQ(loaded, 0);
}

TEST_F(SerializerTest, ObjectLoadRefusesMissingAndMalformedFiles) {
    const struct {
        const char* name;
        const char* text;  // null: no file
    } cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"blanks and line ends only", " \r\n\t\n"},
        {"unterminated object", "{\"a\": {"},
        {"trailing comma", "{\"a\": 1,}"},
        {"root is an array", "[1, 2]"},
    };
    for (const auto& c : cases) {
        const std::string path = File("case.json");
        // Removes the file of the previous round, so that a null text really means a missing file.
        std::filesystem::remove(path);
        if (c.text)
            WriteText(path, c.text);
        // A rejected file must not reach the object at all, not even with the part before the
        // syntax error.
        bool called = false;
        CallbackObject object;
        object.read = [&](const Value&) { called = true; };
        testing::internal::CaptureStdout();
        EXPECT_FALSE(S().LoadObject(path, &object)) << c.name;
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Could not load \"" + path + "\"")) << c.name;
        EXPECT_FALSE(called) << c.name;
        // A failed load must not leave the reading state on, or later checked reads outside a load
        // would take effect.
        EXPECT_FALSE(S().IsReading());
    }
}

TEST_F(SerializerTest, ObjectFileWithCrLfLineEndsIsRead) {
    const std::string path = File("crlf.json");
    // Carriage returns count as blanks in JSON, between members as well as after the closing
    // brace.
    WriteText(path, "{\r\n    \"" + path + "\": {\r\n        \"value\": 7\r\n    }\r\n}\r\n");
    int loaded = 0;
    CallbackObject object;
    object.read = [&](const Value& v) { S().ReadInt(v["value"], &loaded); };
    EXPECT_TRUE(S().LoadObject(path, &object));
    EXPECT_EQ(loaded, 7);
}

TEST_F(SerializerTest, NestedObjectLoadKeepsTheReadingStateAndTheDocument) {
    const std::string inner = File("inner.json");
    const std::string outer = File("outer.json");
    WriteText(inner, "{\"" + inner + "\": {\"value\": 1}}");
    WriteText(outer, "{\"" + outer + "\": {\"value\": 2}}");
    // Stands for a loaded scene; the last comparison shows that neither object load replaced it.
    S().GetDocument().SetObject();
    S().GetDocument().AddMember("scene", 1, S().GetDocument().GetAllocator());

    // Has no callbacks, so the inner load parses its file and succeeds without reading a value.
    CallbackObject innerObject;
    CallbackObject outerObject;
    int outerValue = 0;
    outerObject.read = [&](const Value& v) {
        EXPECT_TRUE(S().LoadObject(inner, &innerObject));
        // The inner load has to restore the earlier state and not simply switch reading off;
        // otherwise the ReadInt below would do nothing and outerValue would stay 0.
        EXPECT_TRUE(S().IsReading());
        S().ReadInt(v["value"], &outerValue);  // the outer value is still valid
    };
    EXPECT_TRUE(S().LoadObject(outer, &outerObject));
    EXPECT_EQ(outerValue, 2);
    EXPECT_EQ(Compact(S().GetDocument()), R"({"scene":1})");
}

}  // namespace

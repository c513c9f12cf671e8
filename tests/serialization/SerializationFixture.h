// Shared helpers of the serializer tests: three small component types written and read through
// the tests' own component I/O hooks, two scene sections, a fresh World per test given to the
// serializer, and a temporary folder under /tmp.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/TypeName.h"
#include "ecs/ComponentIO.h"
#include "ecs/World.h"
#include "serialization/Serializer.h"

namespace SerializationTest {

// Puts the serializer singleton into a known state before a test and detaches it afterwards. SetUp
// installs the two component hooks, hands over a new world, resets the cursor, registers the
// section objects and creates the scratch folder; TearDown deletes the folder and clears the world
// pointer and the hooks. The hooks choose the component type by its lower-case name and go through
// the same singleton, so they depend on the file operation it is running. The text helpers turn
// files and JSON values into strings that tests can compare.
struct NameComponent {
    std::string name = "Object";
};
struct PointComponent {
    int count = 0;
    float x = 0, y = 0;
};
struct FlagComponent {
    bool on = false;
};

}  // namespace SerializationTest

// The hooks below compare against the short lower-case form of these names, such as
// pointcomponent, without the namespace.
BK_TYPE_NAME(SerializationTest::NameComponent)
BK_TYPE_NAME(SerializationTest::PointComponent)
BK_TYPE_NAME(SerializationTest::FlagComponent)

namespace SerializationTest {

using Value = rapidjson::Value;

// Member-wise writes in ascending key order, as the reflection layer writes components.
inline void WriteComponent(const std::string& name, const void* component) {
    Serializer& s = Serializer::Instance();
    // Opened before the name is checked, so a name that matches no branch still leaves an empty
    // object in the output.
    s.BeginObject(name);
    if (name == "namecomponent") {
        // The name is the sole type information behind the void pointer; a name paired with
        // another component's address would make this cast read the wrong memory.
        s.WriteString("name", &static_cast<const NameComponent*>(component)->name);
    } else if (name == "pointcomponent") {
        const auto* point = static_cast<const PointComponent*>(component);
        s.WriteInt("count", &point->count);
        s.WriteFloat("x", &point->x);
        s.WriteFloat("y", &point->y);
    } else if (name == "flagcomponent") {
        s.WriteBool("on", &static_cast<const FlagComponent*>(component)->on);
    }
    s.EndObject();
}

// Members are looked up by key, so their order in the file does not matter, and an absent key
// leaves the field as it was.
inline void ReadComponent(const std::string& name, const Value& value, void* component) {
    Serializer& s = Serializer::Instance();
    // RapidJSON asserts when FindMember is called on a value that is not an object.
    if (!value.IsObject())
        return;
    // The returned pointer refers into value itself and copies nothing, so it is good just as long
    // as value is left unchanged.
    auto member = [&](const char* key) -> const Value* {
        const auto found = value.FindMember(key);
        return found == value.MemberEnd() ? nullptr : &found->value;
    };
    if (name == "namecomponent") {
        if (const Value* v = member("name"))
            s.ReadString(*v, &static_cast<NameComponent*>(component)->name);
    } else if (name == "pointcomponent") {
        auto* point = static_cast<PointComponent*>(component);
        if (const Value* v = member("count"))
            s.ReadInt(*v, &point->count);
        if (const Value* v = member("x"))
            s.ReadFloat(*v, &point->x);
        if (const Value* v = member("y"))
            s.ReadFloat(*v, &point->y);
    } else if (name == "flagcomponent") {
        if (const Value* v = member("on"))
            s.ReadBool(*v, &static_cast<FlagComponent*>(component)->on);
    }
}

// Runs callbacks as the Serialize and Deserialize of a saved or loaded object.
class CallbackObject : public Serialization::SerializarInterface {
public:
    // Either callback may stay empty; calling an empty std::function would throw, hence the checks
    // below.
    std::function<void()> write;
    std::function<void(const Value&)> read;
    void Serialize() override {
        if (write)
            write();
    }
    void Deserialize(const Value& value) override {
        if (read)
            read(value);
    }
};

// The "Renderer" stand-in: two fog settings; counts its reads.
class FogSection : public Serialization::SerializarInterface {
public:
    bool fogEnable = true;
    float fogStart = 2.5f;
    // Counts calls, not members found: it goes up even when the section holds neither setting.
    int reads = 0;
    void Serialize() override {
        Serializer::Instance().WriteBool("FogEnable", &fogEnable);
        Serializer::Instance().WriteFloat("FogStart", &fogStart);
    }
    void Deserialize(const Value& value) override {
        ++reads;
        // Indexing a RapidJSON object by a missing name asserts, so presence is checked first and
        // the current setting survives an absent key.
        if (value.HasMember("FogEnable"))
            Serializer::Instance().ReadBool(value["FogEnable"], &fogEnable);
        if (value.HasMember("FogStart"))
            Serializer::Instance().ReadFloat(value["FogStart"], &fogStart);
    }
};

// The "BB" stand-in: writes nothing.
class EmptySection : public Serialization::SerializarInterface {
public:
    int reads = 0;
    void Serialize() override {}
    void Deserialize(const Value&) override { ++reads; }
};

// JSON without blanks or line ends, for comparing with a literal. Member order is kept, so
// {"a":1,"b":2} and {"b":2,"a":1} compare as different.
inline std::string Compact(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// Binary mode keeps carriage returns visible to the tests. A file that cannot be opened gives the
// same empty string as an empty file.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content. The temporary stream is destroyed at the end of the statement, so the
// text is flushed and the file closed before a loader opens it.
inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SerializationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BKCS::GetComponentIO() = {WriteComponent, ReadComponent};
        world = NewWorld();
        Serializer::Instance().SetWorld(world.get());
        // The singleton outlives a single test, so a cursor position left by an earlier one has to
        // be cleared here.
        Serializer::Instance().ResetCursor();
        renderer = {};
        board = {};
        // The singleton receives addresses of fixture members, which are new objects for each
        // test, so registration is repeated here.
        Serializer::Instance().RegisterObject("Renderer", &renderer);
        Serializer::Instance().RegisterObject("BB", &board);
        // Process id and test name together keep test processes running side by side out of each
        // other's files.
        folder =
            std::filesystem::temp_directory_path() / ("brask_serialization_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an aborted run could carry the same name.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    void TearDown() override {
        // Gives back the write permission that a test may have taken from the folder; without it,
        // a user other than root could not delete the entries inside.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(folder);
        // The fixture destroys its world after TearDown, so the serializer must drop its raw
        // pointer first.
        Serializer::Instance().SetWorld(nullptr);
        BKCS::GetComponentIO() = {};
    }

    // The type numbers follow the order of registration, so a new component belongs at the end.
    static std::unique_ptr<BKCS::World> NewWorld() {
        auto created = std::make_unique<BKCS::World>();
        created->RegisterComponent<NameComponent>();   // type 0
        created->RegisterComponent<PointComponent>();  // type 1
        created->RegisterComponent<FlagComponent>();   // type 2
        return created;
    }

    // The name may contain subfolders, but they are not created here.
    std::string File(const std::string& name) const { return (folder / name).string(); }

    // Saves the serializer's world to a scratch file and returns the text: a full picture of the world.
    std::string SceneText() {
        // The serializer's current file stays set to this scratch file afterwards.
        const std::string scratch = File("snapshot.scene");
        Serializer::Instance().SetFile(scratch);
        EXPECT_TRUE(Serializer::Instance().SaveScene());
        return ReadText(scratch);
    }

    bool LoadSceneText(const std::string& text) {
        const std::string file = File("input.scene");
        WriteText(file, text);
        Serializer::Instance().SetFile(file);
        return Serializer::Instance().LoadScene();
    }

    // A copy, so a test can hold on to the list while it changes the world.
    std::vector<Entity> Live() const { return {world->LiveEntities().begin(), world->LiveEntities().end()}; }

    std::unique_ptr<BKCS::World> world;
    FogSection renderer;
    EmptySection board;
    std::filesystem::path folder;
};

}  // namespace SerializationTest

// Shared pieces of the component persistence tests: a World with all 23 component types and
// the registry filled, saves and loads through real scene files in a temporary folder, and
// stand-ins for the services the self-persisting components call: an audio system that
// answers LoadEmitterClip, a C# runtime whose script objects hold four variables, and a board
// manager with boards read from single-object files.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/Components.h"
#include "components/hooks/AudioHooks.h"
#include "components/hooks/BoardHooks.h"
#include "components/hooks/ScriptHooks.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/AudioEvents.h"
#include "reflection/Reflection.h"
#include "reflection/TypedSerialization.h"
#include "serialization/Serializer.h"

namespace PersistenceTest {

using namespace BK::Component;
using Value = rapidjson::Value;

// [SECTION] Audio system stand-in -----------------------------------------------------------

struct FakeClip {
    std::string name;
    // These three settings are copied from the load event and handed back through the clipSettings
    // hook, so a save can be checked against what was asked for on load.
    int loadType = 0;
    int modeTags = 0;
    int settingType = 0;
};

// The name sits in a fixed buffer, so the profileName hook can return a pointer into it that stays
// valid as long as the profile is in FakeAudio.
struct FakeProfile {
    char name[128] = {};
};

struct FakeAudio {
    // Held through unique_ptr because emitters keep raw pointers to the clips and profiles. The
    // objects stay at their address when the vectors grow.
    std::vector<std::unique_ptr<FakeClip>> clips;
    std::vector<std::unique_ptr<FakeProfile>> profiles;
    std::vector<LoadEmitterClip> events;  // every event received, in order

    // Registers a profile under a name so that later load events can find it. snprintf cuts the
    // name to 127 characters plus the terminator, and a name cut that way no longer matches the
    // full one in an event. The cast only carries the address through the engine's type; the
    // object remains a FakeProfile.
    BK::Audio::DSPProfile* Profile(const char* name) {
        profiles.push_back(std::make_unique<FakeProfile>());
        std::snprintf(profiles.back()->name, sizeof profiles.back()->name, "%s", name);
        return reinterpret_cast<BK::Audio::DSPProfile*>(profiles.back().get());
    }
};

// One instance shared by the event handler, the hooks and the tests. The hook lambdas capture
// nothing, so they reach their state through this function.
inline FakeAudio& Audio() {
    static FakeAudio audio;
    return audio;
}

// Valid only for pointers that HandleLoadEmitterClip put into an emitter, because the cast assumes
// a FakeClip behind the opaque type.
inline const FakeClip& Clip(const BK::Asset::AudioClip* clip) {
    return *reinterpret_cast<const FakeClip*>(clip);
}

// Records the event first and decides afterwards whether to load, so repeated events and events
// without an emitter also show up in events. It returns true on both paths.
inline bool HandleLoadEmitterClip(const LoadEmitterClip* load) {
    FakeAudio& audio = Audio();
    audio.events.push_back(*load);
    // A clip name the emitter already has keeps its existing entry, and no second FakeClip is made
    // for it.
    if (!load->emitter || load->emitter->clips.contains(load->clipName))
        return true;
    audio.clips.push_back(
        std::make_unique<FakeClip>(FakeClip{load->clipName, load->loadType, load->modeTags, load->settingType}));
    // Stays null when no registered profile has the requested name. The search runs to the end, so
    // of two profiles with the same name the later one is used.
    BK::Audio::DSPProfile* profile = nullptr;
    for (const auto& candidate : audio.profiles) {
        if (load->profileName == candidate->name)
            profile = reinterpret_cast<BK::Audio::DSPProfile*>(candidate.get());
    }
    load->emitter->clips[load->clipName] = {reinterpret_cast<BK::Asset::AudioClip*>(audio.clips.back().get()), profile};
    return true;
}

// Starts each test with no clips, profiles or events. The assignment replaces the contents in
// place, so &Audio() stays the same address and can serve as the subscriber key that TearDown
// unsubscribes.
inline void InstallAudio() {
    Audio() = {};
    Subscribe<LoadEmitterClip>(&Audio(), HandleLoadEmitterClip);
    auto& hooks = BK::Audio::GetAudioHooks();
    hooks.clipSettings = [](const BK::Asset::AudioClip* clip, int* loadType, int* modeTags, int* settingType) {
        *loadType = Clip(clip).loadType;
        *modeTags = Clip(clip).modeTags;
        *settingType = Clip(clip).settingType;
    };
    hooks.profileName = [](const BK::Audio::DSPProfile* profile) {
        return static_cast<const char*>(reinterpret_cast<const FakeProfile*>(profile)->name);
    };
}

// [SECTION] C# runtime stand-in -------------------------------------------------------------

// A script object with four script variables, saved the way the script host saves them.
struct FakeScript {
    std::string className;
    int health = 100;
    float speed = 1.0f;
    std::string label = "none";
    std::vector<int> path;
};

// Owns the script objects that ScriptInstance points to. Freeing a handle adds it to freed and
// leaves the object alive, so a test can still inspect it; the objects go away at the next
// InstallRuntime.
struct FakeRuntime {
    std::vector<std::unique_ptr<FakeScript>> objects;
    uint32_t nextHandle = 1;
    std::vector<uint32_t> freed;
};

inline FakeRuntime& Runtime() {
    static FakeRuntime runtime;
    return runtime;
}

// Returns a mutable reference even from a const instance, because the constness covers the handle
// and pointer, not the object behind them. The instance must come from createScriptObject.
inline FakeScript& Script(const BK::Scripting::ScriptInstance& instance) {
    return *static_cast<FakeScript*>(instance.object);
}

// Writes one array element per variable, each closed by NextArrayElement. It opens no array
// itself, so the caller must have one open. The order of the writes matters wherever files are
// compared byte for byte.
inline void WriteFakeFields(const std::string&, const BK::Scripting::ScriptInstance& instance) {
    Serializer& s = Serializer::Instance();
    const FakeScript& script = Script(instance);
    // Writes the name and type, lets the callback write varData with the call that fits the type,
    // then closes the element.
    auto scalar = [&](const char* name, const char* type, auto write) {
        const std::string varName = name, varType = type;
        s.WriteString("varName", &varName);
        s.WriteString("varType", &varType);
        write();
        s.NextArrayElement();
    };
    scalar("health", "Int32", [&] { s.WriteInt("varData", &script.health); });
    scalar("speed", "Single", [&] { s.WriteFloat("varData", &script.speed); });
    scalar("label", "String", [&] { s.WriteString("varData", &script.label); });
    // The array's values come before its name, type and length within the same element. A path of
    // {7, 9} gives "varData [0]": 7 and "varData [1]": 9, then varName, varType and "varArrLen":
    // 2. An empty path leaves out the varData keys and has length 0.
    for (std::size_t i = 0; i < script.path.size(); ++i)
        s.WriteInt("varData [" + std::to_string(i) + "]", &script.path[i]);
    const std::string varName = "path", varType = "Int32[]";
    const uint64_t length = script.path.size();
    s.WriteString("varName", &varName);
    s.WriteString("varType", &varType);
    s.WriteUInt64("varArrLen", &length);
    s.NextArrayElement();
}

// Matches entries by name, so their order in the file does not matter and unknown names are
// ignored. A variable without a usable entry keeps the value it had. The entries value must be a
// JSON array.
inline void ReadFakeFields(const std::string&, const BK::Scripting::ScriptInstance& instance, const Value& entries) {
    Serializer& s = Serializer::Instance();
    FakeScript& script = Script(instance);
    for (const Value& entry : entries.GetArray()) {
        // The checks run from left to right: rapidjson's operator[] requires an object and an
        // existing member, so both are tested before varName is read.
        if (!entry.IsObject() || !entry.HasMember("varName") || !entry["varName"].IsString())
            continue;
        const std::string name = entry["varName"].GetString();
        if (name == "health" && entry.HasMember("varData"))
            s.ReadInt(entry["varData"], &script.health);
        else if (name == "speed" && entry.HasMember("varData"))
            s.ReadFloat(entry["varData"], &script.speed);
        else if (name == "label" && entry.HasMember("varData"))
            s.ReadString(entry["varData"], &script.label);
        else if (name == "path" && entry.HasMember("varArrLen") && entry["varArrLen"].IsUint()) {
            // Resizes to the stored length and zeroes the old contents first, so an index missing
            // from the file reads as 0. With length 3 and only keys [0] and [2] present, path[1]
            // becomes 0.
            script.path.assign(entry["varArrLen"].GetUint(), 0);
            for (std::size_t i = 0; i < script.path.size(); ++i) {
                const std::string key = "varData [" + std::to_string(i) + "]";
                if (entry.HasMember(key.c_str()))
                    s.ReadInt(entry[key.c_str()], &script.path[i]);
            }
        }
    }
}

inline void InstallRuntime() {
    Runtime() = {};
    auto& hooks = BK::Scripting::GetScriptHooks();
    // The first script of a test gets handle 1, because InstallRuntime has reset nextHandle. The
    // raw object pointer stays good while Runtime().objects owns the script, also when that vector
    // grows.
    hooks.createScriptObject = [](const std::string& className) {
        Runtime().objects.push_back(std::make_unique<FakeScript>());
        Runtime().objects.back()->className = className;
        return BK::Scripting::ScriptInstance{Runtime().nextHandle++, Runtime().objects.back().get()};
    };
    // Copies the four variables by assigning the whole struct, which would also overwrite the
    // class name. The target's className is therefore saved before and put back afterwards.
    hooks.copyScriptFields = [](const std::string&, const BK::Scripting::ScriptInstance& from,
                                const BK::Scripting::ScriptInstance& to) {
        const std::string className = Script(to).className;
        Script(to) = Script(from);
        Script(to).className = className;
    };
    hooks.freeHandle = [](uint32_t handle) { Runtime().freed.push_back(handle); };
    hooks.writeScriptFields = WriteFakeFields;
    hooks.readScriptFields = ReadFakeFields;
}

// [SECTION] Board manager stand-in ----------------------------------------------------------

struct FakeVariable {
    std::string name;
    // Decides which of the three value members below is in use: number for "float", vector for
    // "Vec3" and text for the rest.
    std::string type;  // "float", "Vec3" or "std::string"
    float number = 0.0f;
    BK::Math::Vec3 vector{0.0f};
    std::string text;
};

// A board as its single-object file holds it: "path", "name" and the variables' defaults.
struct FakeBoard : Serialization::SerializarInterface {
    std::string path;
    std::string name = "New Board";
    std::vector<FakeVariable> variables;
    // Counts Deserialize calls, which lets a test tell a board read from its file from one that
    // was found already loaded.
    int loads = 0;

    // The variables are not written; Deserialize rebuilds them from the board's name.
    void Serialize() override {
        Serializer& s = Serializer::Instance();
        s.WriteString("path", &path);
        s.WriteString("name", &name);
    }
    // Missing keys leave the current values, so a board without "name" stays "New Board". Name
    // runs last because the variables depend on the name just read.
    void Deserialize(const Value& value) override {
        ++loads;
        Serializer& s = Serializer::Instance();
        if (value.HasMember("path"))
            s.ReadString(value["path"], &path);
        if (value.HasMember("name"))
            s.ReadString(value["name"], &name);
        Name(name);
    }
    // The board "Patrol" has three variables; other boards have none.
    void Name(const std::string& boardName) {
        name = boardName;
        if (name == "Patrol")
            variables = {{"speed", "float", 1.0f, {}, {}},
                         {"target", "Vec3", 0.0f, {0, 0, 0}, {}},
                         {"mode", "std::string", 0.0f, {}, "idle"}};
    }
};

// One entity's copy of a board. It has its own variables, so setting one changes neither the
// board's defaults nor another instance. The board pointer does not own; FakeBoards::boards does.
struct FakeInstance {
    FakeBoard* board;
    Entity owner;
    std::vector<FakeVariable> variables;
};

struct FakeBoards {
    std::vector<std::unique_ptr<FakeBoard>> boards;
    // Holds the owning reference to each instance. Components get a reference that can expire, so
    // erasing an entry here ends the instance unless someone has it locked.
    std::vector<std::shared_ptr<BK::BlackBoardNS::BlackBoardData>> instances;
    int removals = 0;

    // Creates an instance and stores it before returning, since the returned reference does not
    // keep it alive and would be expired at once otherwise.
    BK::VisualScripting::BoardInstanceRef Make(FakeBoard* board, Entity owner, std::vector<FakeVariable> variables) {
        auto* record = new FakeInstance{board, owner, std::move(variables)};
        // The record is really a FakeInstance, so the custom deleter casts back before deleting;
        // the default deleter would destroy it as the wrong type.
        std::shared_ptr<BK::BlackBoardNS::BlackBoardData> instance(
            reinterpret_cast<BK::BlackBoardNS::BlackBoardData*>(record),
            [](BK::BlackBoardNS::BlackBoardData* p) { delete reinterpret_cast<FakeInstance*>(p); });
        instances.push_back(instance);
        return instance;
    }
};

inline FakeBoards& Boards() {
    static FakeBoards boards;
    return boards;
}

// The reference must not be expired, as lock() would then give null. The temporary shared_ptr is
// gone on return, so the result is valid only while Boards().instances still holds the instance.
inline FakeInstance& Instance(const BK::VisualScripting::BoardInstanceRef& ref) {
    return *reinterpret_cast<FakeInstance*>(ref.lock().get());
}

// Writes the board's path and name, the owner, and one array element per variable holding its
// current value. IDs start at 10 and rise by two, with the link one above the ID: the three
// "Patrol" variables get 10/11, 12/13 and 14/15.
inline void WriteFakeInstance(const BK::VisualScripting::BoardInstanceRef& ref) {
    Serializer& s = Serializer::Instance();
    const FakeInstance& instance = Instance(ref);
    const uint64_t owner = instance.owner;
    s.WriteString("Board Path", &instance.board->path);
    s.WriteString("Linked Board", &instance.board->name);
    s.WriteUInt64("owner", &owner);
    s.BeginArray("Board VarMap");
    int id = 10;
    for (const FakeVariable& variable : instance.variables) {
        const bool active = true;
        const int link = id + 1;
        s.WriteString("Name", &variable.name);
        s.WriteInt("ID", &id);
        s.WriteBool("Active", &active);
        s.WriteInt("Output Link", &link);
        s.WriteString("Type", &variable.type);
        if (variable.type == "float")
            s.WriteFloat("var", &variable.number);
        else if (variable.type == "Vec3")
            Serialization::Serialize("var", &variable.vector);
        else
            s.WriteString("var", &variable.text);
        s.NextArrayElement();
        id += 2;
    }
    s.EndArray();
}

inline void InstallBoards() {
    // Instances are dropped before the boards they point to, so none is left with a pointer to a
    // destroyed board.
    Boards().instances.clear();
    Boards().boards.clear();
    Boards().removals = 0;
    auto& hooks = BK::VisualScripting::GetBoardHooks();
    // Copies the source's current variable values, not the board's defaults, and gives the copy
    // the new owner. An expired source yields an empty reference.
    hooks.cloneBlackboardData = [](const BK::VisualScripting::BoardInstanceRef& source, unsigned long long owner) {
        if (source.expired())
            return BK::VisualScripting::BoardInstanceRef{};
        return Boards().Make(Instance(source).board, owner, Instance(source).variables);
    };
    // Counts calls, not erased entries: an expired reference locks to null and matches no
    // instance, yet removals still goes up.
    hooks.removeBlackboardData = [](const BK::VisualScripting::BoardInstanceRef& ref) {
        std::erase(Boards().instances, ref.lock());
        ++Boards().removals;
    };
    hooks.findBoard = [](const std::string& path) -> Serialization::SerializarInterface* {
        for (const auto& board : Boards().boards) {
            if (board->path == path)
                return board.get();
        }
        return nullptr;
    };
    // The new board has an empty path and no variables until it is deserialized, so findBoard
    // cannot find it by its file path before then.
    hooks.createBoard = []() -> Serialization::SerializarInterface* {
        Boards().boards.push_back(std::make_unique<FakeBoard>());
        return Boards().boards.back().get();
    };
    // Takes the board's variables as they are at this moment, so the board must be read before its
    // instance is made. The static_cast relies on the board coming from findBoard or createBoard.
    hooks.createBlackboardData = [](Serialization::SerializarInterface* board, unsigned long long owner) {
        auto* fake = static_cast<FakeBoard*>(board);
        return Boards().Make(fake, owner, fake->variables);
    };
    hooks.setVariable = [](const BK::VisualScripting::BoardInstanceRef& ref, const std::string& name,
                           const std::string& type, const Value* var) {
        for (FakeVariable& variable : Instance(ref).variables) {
            // Name and type must both match and a value must be present; otherwise the variable
            // keeps its value. Setting "speed" as "Vec3", for example, changes nothing, because
            // "speed" is a "float".
            if (variable.name != name || variable.type != type || !var)
                continue;
            Serializer& s = Serializer::Instance();
            if (type == "float")
                s.ReadFloat(*var, &variable.number);
            else if (type == "Vec3")
                Serialization::DeserializeValue(*var, &variable.vector);
            else
                s.ReadString(*var, &variable.text);
        }
    };
    hooks.writeBlackboardData = WriteFakeInstance;
}

// A board the manager has loaded already, with the "Patrol" variables.
inline FakeBoard* LoadedPatrolBoard(const std::string& path) {
    // Filled directly instead of through Deserialize, so loads stays 0 and a later read of the
    // file is noticeable.
    auto board = std::make_unique<FakeBoard>();
    board->path = path;
    board->Name("Patrol");
    Boards().boards.push_back(std::move(board));
    return Boards().boards.back().get();
}

// [SECTION] Fixture ----------------------------------------------------------------------------

inline std::string ReadText(const std::string& path) {
    // Binary mode keeps line endings as they are, which byte for byte comparison needs. A file
    // that cannot be opened gives an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next call reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Drops whitespace but keeps the member order of the document, so two results are equal only if
// their members come in the same order.
inline std::string Compact(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// Gives each test a fresh world, freshly reset fakes and its own folder. The fakes and the
// serializer are shared by the whole process, so SetUp and TearDown have to reset them around each
// test.
class PersistenceFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // googletest calls SetUpTestSuite once per suite, and several suites can share this
        // fixture; the static makes the type registration run once per process.
        static const bool registered = [] {
            Reflection::RegisterTypes();
            BK::Component::RegisterComponentTypes();
            return true;
        }();
        (void)registered;
    }

    void SetUp() override {
        InstallAudio();
        InstallRuntime();
        InstallBoards();
        world = std::make_unique<BKCS::World>();
        RegisterAllComponents(*world);
        Serializer::Instance().SetWorld(world.get());
        Serializer::Instance().ResetCursor();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "_" + test->name();
        // Typed and parameterized tests have '/' in their names, which would split the folder name
        // into nested folders: "Suite/0_Test" becomes "Suite_0_Test". The process id keeps test
        // processes running at the same time apart.
        std::replace(name.begin(), name.end(), '/', '_');
        folder =
            std::filesystem::temp_directory_path() / ("brask_persistence_" + std::to_string(::getpid()) + "_" + name);
        // Clears what an interrupted run with the same process id and test name may have left
        // behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    void TearDown() override {
        // Entities go while the world, the serializer's world pointer and the hooks are still in
        // place, so a hook called during destruction still reaches its fake. The hooks are emptied
        // afterwards, so nothing installed here carries over to other tests.
        world->DestroyAllEntities();
        world.reset();
        Serializer::Instance().SetWorld(nullptr);
        Unsubscribe(&Audio());
        BK::Audio::GetAudioHooks() = {};
        BK::Scripting::GetScriptHooks() = {};
        BK::VisualScripting::GetBoardHooks() = {};
        std::filesystem::remove_all(folder);
    }

    std::string File(const std::string& name) const { return (folder / name).string(); }

    // Saves the world as a scene file and returns its text.
    std::string Save(const std::string& name) {
        Serializer::Instance().SetFile(File(name));
        // A failed save marks the test as failed but does not stop it; the text returned is then
        // whatever the file holds.
        EXPECT_TRUE(Serializer::Instance().SaveScene());
        return ReadText(File(name));
    }

    bool Load(const std::string& name) {
        Serializer::Instance().SetFile(File(name));
        return Serializer::Instance().LoadScene();
    }

    // Loads a scene whose one entity (id 0) holds `json` under the component key `key`.
    bool LoadComponent(const std::string& key, const std::string& json) {
        // The json text goes in unchanged, so a test can pass any value, including one of the
        // wrong type. Key "K" with json {"a": 1} gives {"Entities": [{"id": 0, "K": {"a": 1}}]}.
        WriteText(File("input.scene"), R"({"Entities": [{"id": 0, ")" + key + R"(": )" + json + "}]}");
        return Load("input.scene");
    }

    // The object of component `key` of entity `id` in a scene file's text, in compact form.
    static std::string ComponentJson(const std::string& text, const std::string& key, Entity id = 0) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        // Text that does not parse ends up here too, since the document is then not an object. The
        // bracketed markers are not valid JSON, so they cannot be mistaken for a component and
        // show up plainly in a failed comparison.
        if (!document.IsObject() || !document.HasMember("Entities"))
            return "<no entities>";
        for (const Value& element : document["Entities"].GetArray()) {
            if (element["id"].GetUint64() == id && element.HasMember(key.c_str()))
                return Compact(element[key.c_str()]);
        }
        return "<no component>";
    }

    // The serializer holds a raw pointer to this world from SetUp until TearDown sets it to null.
    std::unique_ptr<BKCS::World> world;
    std::filesystem::path folder;
};

}  // namespace PersistenceTest

// Shared helpers of the reflection tests: the registry filled with the reflection layer's types
// once per process, and writes and reads run inside real single-object saves and loads, so the
// serializer is in the writing or reading state exactly as during a scene save or load.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ecs/World.h"
#include "reflection/Reflection.h"
#include "reflection/TypedSerialization.h"
#include "serialization/Serializer.h"

namespace ReflectionTest {

inline void EnsureTypesRegistered() {
    static const bool registered = [] {
        Reflection::RegisterTypes();
        return true;
    }();
    (void)registered;
}

// Runs a callback as the Serialize or Deserialize of the saved or loaded object.
class CallbackObject : public Serialization::SerializarInterface {
public:
    std::function<void()> write;
    std::function<void(const rapidjson::Value&)> read;
    void Serialize() override {
        if (write)
            write();
    }
    void Deserialize(const rapidjson::Value& value) override {
        if (read)
            read(value);
    }
};

inline std::string Compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

class SerializerFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        EnsureTypesRegistered();
        static BKCS::World world;
        Serializer::Instance().SetWorld(&world);
    }

    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("brask_reflection_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = (folder / "object.json").string();
    }

    void TearDown() override { std::filesystem::remove_all(folder); }

    // Saves an object whose Serialize runs `write`; returns its JSON in compact form.
    std::string Written(const std::function<void()>& write) {
        CallbackObject object;
        object.write = write;
        Serializer::Instance().SaveObject(path, &object);
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document document;
        document.Parse(text.str().c_str());
        if (!document.IsObject() || !document.HasMember(path.c_str()))
            return "<no object>";
        return Compact(document[path.c_str()]);
    }

    // Loads `json` as the object's value and hands it to `read`.
    void Read(const std::string& json, const std::function<void(const rapidjson::Value&)>& read) {
        {
            std::ofstream out(path, std::ios::trunc);
            rapidjson::StringBuffer key;
            rapidjson::Writer<rapidjson::StringBuffer> writer(key);
            writer.String(path.c_str());
            out << "{" << key.GetString() << ": " << json << "}";
        }
        CallbackObject object;
        object.read = read;
        ASSERT_TRUE(Serializer::Instance().LoadObject(path, &object));
    }

    // Reads the JSON value `json` into *target through T's descriptor.
    template <class T>
    void ReadValue(const std::string& json, T* target) {
        Read(json, [&](const rapidjson::Value& value) { Serialization::DeserializeValue<T>(value, target); });
    }

protected:
    std::filesystem::path folder;
    std::string path;
};

}  // namespace ReflectionTest

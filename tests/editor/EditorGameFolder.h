// What the tests that run the editor inside the whole engine share: a copy of the sample game set
// up to start in editor mode, and frames run as the message loop runs them.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/GameWindow.h"

namespace EditorTest {

// Gives the scene file an "Editor Camera" entity: a copy of its first entity (the game camera),
// looking at the same picture. False when the file is no scene.
inline bool AddEditorCamera(const std::filesystem::path& scene) {
    std::ifstream in(scene);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError() || !document.HasMember("Entities") || document["Entities"].Empty())
        return false;
    auto& allocator = document.GetAllocator();
    rapidjson::Value& entities = document["Entities"];
    rapidjson::Value camera(entities[0], allocator);
    const int id = static_cast<int>(entities.Size());
    camera["id"].SetInt(id);
    camera["objectcomponent"]["name"].SetString("Editor Camera", allocator);
    entities.PushBack(camera, allocator);
    document["ActiveStates"]["ActiveStates"].PushBack(id, allocator);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    std::ofstream(scene) << buffer.GetString();
    return true;
}

// A fresh `root` holding the sample game's resources and global variables, its sample scene (with
// an editor camera unless `editorCamera` is false: the shipped scene has none), and a
// configuration that opens the editor on it in a 1280 x 720 window titled `title`, without frame
// limit or vertical sync. False when the scene could not be given its camera.
inline bool PrepareEditorGame(const std::filesystem::path& root, const std::string& title, bool editorCamera = true) {
    namespace fs = std::filesystem;
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path game = fs::path(BRASK_SOURCE_DIR) / "SampleGame";
    fs::copy(game / "Resources", root / "Resources", fs::copy_options::recursive);
    fs::copy(game / "GlobalVariableFile.txt", root / "GlobalVariableFile.txt");
    std::ofstream(root / "Resources" / "Config" / "config.ini")
        << "WindowTitle " << title << "\nWidth 1280\nHeight 720\nTargetFPS 0\nEditorActive 1\nVSync 0\n"
        << "ResourceDir Resources\nStartingScene SampleScene\n";
    return !editorCamera || AddEditorCamera(root / "Resources" / "Scenes" / "SampleScene.scene");
}

// Frames as the message loop runs them, without the last swap: the back buffer keeps the frame.
inline void RunFrames(BK::Engine::GameWindow& engine, int count) {
    for (int i = 0; i < count; ++i) {
        engine.PumpMessages();
        engine.Update();
        if (i + 1 < count)
            engine.SwapBuffers();
    }
}

}  // namespace EditorTest

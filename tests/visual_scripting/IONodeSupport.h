// What the audio and the input/UI node tests share:
//   - BoardRun: places nodes on one board of a board manager (the node fixture's or the running
//     engine's), feeds inputs from board variables and runs nodes through the board;
//   - test-only getter nodes ("Test Get <component>", outside every palette) that hand an
//     entity's component, or null, to a node's reference input within the same flow;
//   - EngineRun: the engine started for real (Xvfb, SDL_AUDIODRIVER=dummy) on a temporary copy
//     of the sample game's resources, with an empty starting scene, for the nodes that need it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/VisualScriptingModule.h"

namespace IONodeTest {

template <class C>
C* ComponentOf(int* entity) {
    BKCS::World* world = BK::Manager::BlackboardManager::Current()->GetWorld();
    auto [component, found] = world->TryGetComponent<C>(static_cast<BKCS::Entity>(*entity));
    return found ? component : nullptr;
}

template <class C>
std::string GetterName() {
    return std::string("Test Get ") + BK::TypeLiteral<C>();
}

template <class... C>
void RegisterGetters(BK::Manager::BlackboardManager& manager) {
    (manager.RegisterFunctionNode(GetterName<C>(), &ComponentOf<C>, -1, -1), ...);
}

class BoardRun {
public:
    BoardRun(BK::Manager::BlackboardManager& boards, std::shared_ptr<BK::Blackboard> onBoard)
        : manager(&boards), board(std::move(onBoard)) {}

    std::shared_ptr<BK::FunctionNode> Place(const std::string& name) {
        auto node = manager->CreateFunctionNode(board->boardId, name);
        EXPECT_TRUE(node) << "no function node \"" << name << "\"";
        return node;
    }

    // Input `index` of the node reads a new board variable holding the value.
    template <class T>
    void Feed(const std::shared_ptr<BK::FunctionNode>& node, std::size_t index, const T& value) {
        auto variable = manager->AddVariable(board->boardId, "io" + std::to_string(++variables), value);
        ASSERT_TRUE(variable);
        ASSERT_LT(index, node->inputs.size());
        ASSERT_TRUE(manager->CreateLink(board->boardId, variable->outputs[0].id, node->inputs[index].id))
            << node->name << ": input " << index << " does not take this type";
    }

    // Input 0 of the node designates the entity's component of type C (null when it has none):
    // a getter node feeds it and runs the node next. Run the returned getter to run both.
    template <class C>
    std::shared_ptr<BK::FunctionNode> Designate(const std::shared_ptr<BK::FunctionNode>& node, BKCS::Entity entity) {
        auto getter = Place(GetterName<C>());
        Feed(getter, 0, static_cast<int>(entity));
        EXPECT_TRUE(manager->CreateLink(board->boardId, getter->outputs[0].id, node->inputs[0].id)) << node->name;
        EXPECT_TRUE(manager->CreateLink(board->boardId, getter->flowPins[0].id + 1, node->flowPins[0].id));
        return getter;
    }

    // Makes `next` run after `node` on the same flow.
    void Then(const std::shared_ptr<BK::FunctionNode>& node, const std::shared_ptr<BK::FunctionNode>& next) {
        EXPECT_TRUE(manager->CreateLink(board->boardId, node->flowPins[0].id + 1, next->flowPins[0].id));
    }

    // Runs the node once, as a flow reaching it would, for each instance of the board.
    void Run(const std::shared_ptr<BK::FunctionNode>& node) {
        manager->RunOverInstances(board->boardId, node.get(), false);
    }

    template <class T>
    T Output(const std::shared_ptr<BK::FunctionNode>& node, std::size_t index) {
        EXPECT_LT(index, node->outputs.size());
        return node->outputs.at(index).value->Get<T>();
    }

    BK::Manager::BlackboardManager* manager;
    std::shared_ptr<BK::Blackboard> board;
    int variables = 0;
};

// The engine for one test suite: started in SetUpTestSuite, shut down in TearDownTestSuite.
// `prepare` may add files to the resource copy before the engine lists them.
class EngineRun {
public:
    static bool Start(const std::string& name, void (*prepare)(const std::filesystem::path& resources) = nullptr) {
        namespace fs = std::filesystem;
        if (!std::getenv("DISPLAY"))
            return false;
        root = fs::temp_directory_path() / ("brask-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path resources = root / "Resources";
        fs::copy(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Resources", resources, fs::copy_options::recursive);
        std::ofstream(resources / "Config" / "config.ini")
            << "WindowTitle " << name << getpid() << "\nWidth 320\nHeight 180\nTargetFPS 120\nEditorActive 0\n"
            << "VSync 0\nResourceDir Resources\nStartingScene Empty\n";
        std::ofstream(resources / "Scenes" / "Empty.scene") << "{\n    \"Entities\": []\n}\n";
        std::ofstream(root / "GlobalVariableFile.txt") << "";
        if (prepare)
            prepare(resources);
        fs::current_path(root);

        BK::Engine::ClearEngineModules();
        BK::VisualScripting::RegisterVisualScriptingModule();
        engine = BK::Engine::GameWindow::Instance();
        engine->Init();
        Frames(3);
        return true;
    }

    static void Stop() {
        if (engine) {
            engine->Shutdown();
            engine->Quit();
            engine = nullptr;
        }
        BK::Engine::ClearEngineModules();
        if (!root.empty()) {
            std::filesystem::current_path(std::filesystem::temp_directory_path());
            std::filesystem::remove_all(root);
            root.clear();
        }
    }

    static void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine->PumpMessages();
            engine->Update();
        }
    }

    static inline std::filesystem::path root;
    static inline BK::Engine::GameWindow* engine = nullptr;
};

}  // namespace IONodeTest

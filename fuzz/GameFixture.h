// What the scene, prefab, single-object and board targets share: a game folder of their own
// under /tmp made the working folder (with the sample game's boards, which scenes name), a world
// with every component registered, the board manager with the whole node catalogue and the
// board hooks, as the engine has them when it reads a scene. Reset() empties boards and world
// between inputs so that one input cannot change how the next one reads.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "components/ComponentReflection.h"
#include "components/Components.h"
#include "ecs/World.h"
#include "reflection/Reflection.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/EventNodes.h"
#include "visual_scripting/IdManager.h"
#include "visual_scripting/VisualScriptingModule.h"

namespace Fuzz {

struct Game {
    explicit Game(const char* target) {
        namespace fs = std::filesystem;
        const fs::path folder = TemporaryFolder(target);
        fs::create_directories(folder / "Resources" / "Imnodes");
        fs::create_directories(folder / "Resources" / "Boards");
        fs::create_directories(folder / "Resources" / "Prefabs");
        std::error_code error;
        fs::copy(fs::path(BRASK_SAMPLE_DIR) / "Resources" / "Boards", folder / "Resources" / "Boards",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        fs::current_path(folder);
        Reflection::RegisterTypes();
        BK::Component::RegisterComponentTypes();
        BK::Component::RegisterAllComponents(world);
        Serializer::Instance().SetWorld(&world);
        BK::IdManager::Instance().Reset();
        manager = std::make_unique<BK::Manager::BlackboardManager>(&world);
        BK::Manager::BlackboardManager::Install(manager.get());
        Serializer::Instance().RegisterObject("BB", manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        BK::VisualScripting::RegisterEventNodes(*manager);
        BK::VisualScripting::InstallBoardHooks();
    }

    void Reset() {
        world.DestroyAllEntities();
        manager->ResetBoards();
    }

    BKCS::World world;
    std::unique_ptr<BK::Manager::BlackboardManager> manager;
};

}  // namespace Fuzz

// The records whose reading calls other services: script variables with and without a C#
// runtime, board records with and without a board manager (boards not loaded yet are read from
// their files once), asset paths refreshed from the assets in use and resolved again, and a
// video opened by reading its record.
#include <epoxy/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ComponentCases.h"
#include "InGameFolder.h"
#include "assets/AssetManager.h"
#include "platform/Window.h"
#include "video/VideoResourceManager.h"

using namespace PersistenceTest;

namespace {

// A script record as the script host writes it: scalars, a string, an int array and a vector.
const char* const ScriptRecord =
    R"({"Scripts":[{"SN":"Enemy","ScriptVar":[{"varName":"health","varType":"Int32","varData":42},)"
    R"({"varName":"speed","varType":"Single","varData":0.10000000149011612},)"
    R"({"varName":"label","varType":"String","varData":"orc"},)"
    R"({"varData [0]":3,"varData [1]":-1,"varName":"path","varType":"Int32[]","varArrLen":2},)"
    R"({"varName":"aim","varType":"BK.Vector3","varData":[0,0,-128,63,0,0,0,64,0,0,64,64]},)"
    R"({"varName":"big","varType":"UInt32","varData":4294967295}]},)"
    R"({"SN":"Mover","ScriptVar":[]}],"ScriptActive":[{"Enemy":true},{"Mover":false}]})";

// Two instances of two boards, with every kind of stored variable value.
const char* const BoardRecord =
    R"({"owner id":4,"Board Datas":[{"Board Path":"Resources/Boards/Patrol","Linked Board":"Patrol","owner":4,)"
    R"("Board VarMap":[{"Name":"speed","ID":10,"Active":true,"Output Link":11,"Type":"float","var":2.5},)"
    R"({"Name":"target","ID":12,"Active":false,"Output Link":13,"Type":"Vec3","var":[0,0,-128,63,0,0,0,64,0,0,64,64]},)"
    R"({"Name":"count","ID":14,"Active":true,"Output Link":15,"Type":"unsigned long long","var":18446744073709551615},)"
    R"({"Name":"wide","ID":16,"Active":true,"Output Link":17,"Type":"long"}]},)"
    R"({"Board Path":"Resources/Boards/Door","Linked Board":"Door","owner":4,"Board VarMap":[]}]})";

}  // namespace

// [SECTION] Scripts ----------------------------------------------------------------------------

TEST_F(PersistenceFixture, WithoutARuntimeScriptNamesAndVariablesSurviveALoadAndSave) {
    BK::Scripting::GetScriptHooks() = {};
    ASSERT_TRUE(LoadComponent("monocomponent", ScriptRecord));
    const auto& scripts = world->GetComponent<MonoComponent>(0);
    EXPECT_EQ(scripts.scripts.size(), 2u);
    EXPECT_FALSE(scripts.enabled.at("Mover"));

    const std::string first = Save("first.scene");
    EXPECT_EQ(ComponentJson(first, "monocomponent"), ScriptRecord);
    // A copy of the entity keeps them too, and so does a removal swap in the array.
    const Entity copy = world->DuplicateEntity(0);
    ASSERT_NE(copy, NoEntity);
    world->DestroyEntity(0);
    EXPECT_EQ(ComponentJson(Save("copy.scene"), "monocomponent", copy), ScriptRecord);

    ASSERT_TRUE(Load("first.scene"));
    EXPECT_EQ(Save("second.scene"), first);
}

TEST_F(PersistenceFixture, ARuntimeGetsItsVariablesAndScriptActiveDecidesWhatIsEnabled) {
    // "Mover" twice: one object only, so no handle is left pinned. "Idle" is not in "ScriptActive".
    ASSERT_TRUE(LoadComponent("monocomponent",
                              R"({"Scripts": [{"SN": "Enemy", "ScriptVar": [{"varName": "health", "varType": "Int32",)"
                              R"( "varData": 7}, {"varName": "gone", "varType": "Int32", "varData": 1}]},)"
                              R"( {"SN": "Mover"}, {"SN": "Mover"}, {"SN": "Idle"}],)"
                              R"( "ScriptActive": [{"Enemy": true}, {"Mover": 1}]})"));
    const auto& c = world->GetComponent<MonoComponent>(0);
    ASSERT_EQ(c.scripts.size(), 3u);
    EXPECT_EQ(Runtime().objects.size(), 3u);
    EXPECT_EQ(Script(c.scripts.at("Enemy")).health, 7);
    EXPECT_TRUE(c.enabled.at("Enemy"));
    EXPECT_FALSE(c.enabled.at("Mover"));  // only JSON true enables
    EXPECT_FALSE(c.enabled.contains("Idle"));
    EXPECT_TRUE(c.savedFields.empty());  // the runtime took the variables
    EXPECT_TRUE(c.initialized);          // put into its slot, so the host starts it
    EXPECT_FALSE(c.started);

    ASSERT_TRUE(LoadComponent("monocomponent", R"({"Scripts": [{"SN": "Enemy"}, {"SN": "Mover"}]})"));
    const auto& all = world->GetComponent<MonoComponent>(0);
    EXPECT_TRUE(all.enabled.at("Enemy"));
    EXPECT_TRUE(all.enabled.at("Mover"));  // no "ScriptActive": every script enabled
}

// [SECTION] Boards -----------------------------------------------------------------------------

TEST_F(PersistenceFixture, WithoutABoardManagerBoardRecordsSurviveALoadAndSave) {
    BK::VisualScripting::GetBoardHooks() = {};
    ASSERT_TRUE(LoadComponent("blackboardcomponent", BoardRecord));
    EXPECT_EQ(world->GetComponent<BlackboardComponent>(0).ownerID, 4u);
    const std::string first = Save("first.scene");
    EXPECT_EQ(ComponentJson(first, "blackboardcomponent"), BoardRecord);

    const Entity copy = world->DuplicateEntity(0);
    ASSERT_NE(copy, NoEntity);
    world->DestroyEntity(0);
    const std::string copied = ComponentJson(Save("copy.scene"), "blackboardcomponent", copy);
    EXPECT_NE(copied.find("Resources/Boards/Door"), std::string::npos);

    ASSERT_TRUE(Load("first.scene"));
    EXPECT_EQ(Save("second.scene"), first);
    // The records leave with the component: the slot it vacated holds none.
    world->RemoveComponent<BlackboardComponent>(0);
    ASSERT_TRUE(world->AddComponent<BlackboardComponent>(0));
    EXPECT_NE(ComponentJson(Save("removed.scene"), "blackboardcomponent").find(R"("Board Datas":[])"),
              std::string::npos);
}

TEST_F(PersistenceFixture, ABoardNotLoadedYetIsReadFromItsFileOnceForEveryEntityThatNamesIt) {
    TestSupport::InGameFolder game(folder);  // the board paths stored are relative to it
    FakeBoard onDisk;
    onDisk.path = "Patrol.board";
    onDisk.name = "Patrol";
    ASSERT_TRUE(Serializer::Instance().SaveObject(onDisk.path, &onDisk));

    const std::string path = onDisk.path;
    WriteText(
        File("boards.scene"),
        R"({"Entities": [{"id": 0, "blackboardcomponent": {"owner id": 0, "Board Datas": [{"Board Path": ")" + path +
            R"(", "Board VarMap": [{"Name": "speed", "Type": "float", "var": 2.5},)" +
            R"( {"Name": "target", "Type": "float", "var": 9.0}, {"Name": "nobody", "Type": "float", "var": 1.0}]}]}},)" +
            R"( {"id": 1, "blackboardcomponent": {"owner id": 1, "Board Datas": [{"Board Path": ")" + path +
            R"("}, {"Board Path": "missing.board", "Board VarMap": [{"Name": "speed",)" +
            R"( "Type": "float", "var": 3.0}]}, {"Board VarMap": []}]}}]})");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Load("boards.scene"));
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                ::testing::HasSubstr(
                    "Board \"missing.board\" not loaded: the entity runs no board, and its record is kept.\n"));

    ASSERT_EQ(Boards().boards.size(), 1u);  // Patrol once; no board for the missing file
    EXPECT_EQ(Boards().boards[0]->loads, 1);
    const auto& first = world->GetComponent<BlackboardComponent>(0);
    const auto& second = world->GetComponent<BlackboardComponent>(1);
    EXPECT_EQ(Case<BlackboardComponent>::Describe(first),
              "owner 0 " + path +
                  "/Patrol owner 0 speed:float=2.5(0 0 0) target:Vec3=0(0 0 0) mode:std::string=0(0 0 0)idle");
    // The record without "Board VarMap" is listed with the board's values, the missing file's
    // record is kept as it was read, and the record without a path is passed over.
    ASSERT_EQ(second.boardDatas.size(), 1u);
    EXPECT_EQ(
        Case<BlackboardComponent>::Describe(second),
        "owner 1 " + path + "/Patrol owner 1 speed:float=1(0 0 0) target:Vec3=0(0 0 0) mode:std::string=0(0 0 0)idle");
    EXPECT_EQ(Boards().instances.size(), 2u);
    ASSERT_EQ(second.savedBoardDatas.size(), 1u);
    // Saved, the kept record goes back as it came: the scene still names its board file.
    const std::string saved = ComponentJson(Save("again.scene"), "blackboardcomponent", 1);
    EXPECT_NE(
        saved.find(R"({"Board Path":"missing.board","Board VarMap":[{"Name":"speed","Type":"float","var":3.0}]})"),
        std::string::npos)
        << saved;
}

// [SECTION] Assets -----------------------------------------------------------------------------

namespace {

// An AssetManager whose caches already hold every asset the tests ask for, so nothing is loaded.
class CachedAssets {
public:
    CachedAssets() {
        using namespace BK::Asset;
        for (const char* path : {"Resources\\Models\\cube.bkm", "Resources\\Models\\ship.bkm"})
            assets.meshes[path] = std::make_unique<Mesh>(path);
        for (const char* path : {"Resources\\Textures\\default.bkt", "Resources\\Textures\\defaultNormal.bkt",
                                 "Resources\\Textures\\defaultBlack.bkt", "Resources\\Textures\\defaultParticle.bkt",
                                 "Resources\\Textures\\spark.bkt"})
            assets.textures[path] = std::make_unique<Texture>(path);
        for (const char* path : {"Resources\\Textures\\default.bkt", "Resources\\Textures\\button.bkt"})
            assets.sprites[path] = std::make_unique<Sprite>(path);
        BK::Manager::AssetManager::Install(&assets);
    }
    BK::Manager::AssetManager assets;
};

}  // namespace

TEST_F(PersistenceFixture, PathsAreWrittenFromTheAssetsInUseAndResolvedAgainOnReading) {
    CachedAssets cached;
    BK::Manager::AssetManager& assets = cached.assets;
    const Entity entity = world->CreateEntity();
    ASSERT_TRUE(world->AddComponent<RendererComponent>(entity));
    ASSERT_TRUE(world->AddComponent<UIImageComponent>(entity));
    ASSERT_TRUE(world->AddComponent<ParticleEmitterComponent>(entity));
    auto& renderer = world->GetComponent<RendererComponent>(entity);
    renderer.mesh = assets.GetModel("Resources\\Models\\ship.bkm");  // the path field still names the cube
    world->GetComponent<ParticleEmitterComponent>(entity).texture = assets.GetTexture("Resources\\Textures\\spark.bkt");

    const std::string text = Save("assets.scene");
    EXPECT_NE(ComponentJson(text, "renderercomponent").find(R"("MeshPath":"Resources\\Models\\ship.bkm")"),
              std::string::npos);
    EXPECT_EQ(renderer.meshPath, "Resources\\Models\\ship.bkm");  // the refresh changed the live component
    EXPECT_NE(ComponentJson(text, "uiimagecomponent").find(R"("Image":"")"), std::string::npos)
        << "an empty sprite path draws the default image and stays empty";
    EXPECT_NE(ComponentJson(text, "particleemittercomponent").find(R"("Texture":"Resources\\Textures\\spark.bkt")"),
              std::string::npos);

    ASSERT_TRUE(Load("assets.scene"));
    EXPECT_EQ(world->GetComponent<RendererComponent>(entity).mesh, assets.GetModel("Resources\\Models\\ship.bkm"));
    EXPECT_EQ(world->GetComponent<RendererComponent>(entity).albedoMap,
              assets.GetTexture("Resources\\Textures\\default.bkt"));
    EXPECT_EQ(world->GetComponent<ParticleEmitterComponent>(entity).texture,
              assets.GetTexture("Resources\\Textures\\spark.bkt"));
}

TEST_F(PersistenceFixture, ImagesReadWithoutTheirPathsKeepShowingTheDefaultImage) {
    CachedAssets cached;
    BK::Manager::AssetManager& assets = cached.assets;
    BK::Asset::Sprite* standard = assets.GetSprite("Resources\\Textures\\default.bkt");
    WriteText(File("ui.scene"),
              R"({"Entities": [{"id": 0, "uiimagecomponent": {}, "uibuttoncomponent":)"
              R"( {"Hover Sprite": "Resources\\Textures\\button.bkt"}, "uicheckboxcomponent": {}}]})");
    ASSERT_TRUE(Load("ui.scene"));
    EXPECT_EQ(world->GetComponent<UIImageComponent>(0).sprite, standard);
    const auto& button = world->GetComponent<UIButtonComponent>(0);
    EXPECT_EQ(button.idleSprite, standard);
    EXPECT_EQ(button.hoverSprite, assets.GetSprite("Resources\\Textures\\button.bkt"));
    EXPECT_EQ(button.clickedSprite, standard);
    EXPECT_EQ(world->GetComponent<UICheckboxComponent>(0).checkedHoverSprite, standard);

    // Saved again, the empty paths stay empty in the components and in the file.
    const std::string text = Save("ui-again.scene");
    EXPECT_TRUE(world->GetComponent<UIImageComponent>(0).imagePath.empty());
    EXPECT_TRUE(button.idleSpritePath.empty());
    EXPECT_EQ(button.hoverSpritePath, "Resources\\Textures\\button.bkt");
    EXPECT_NE(ComponentJson(text, "uiimagecomponent").find(R"("Image":"")"), std::string::npos);
    for (const char* expected :
         {R"("Idle Sprite":"")", R"("Hover Sprite":"Resources\\Textures\\button.bkt")", R"("Clicked Sprite":"")"})
        EXPECT_NE(ComponentJson(text, "uibuttoncomponent").find(expected), std::string::npos) << expected;
    for (const char* expected : {R"("Unchecked Sprite":"")", R"("Unchecked Hover Sprite":"")", R"("Checked Sprite":"")",
                                 R"("Checked Hover Sprite":"")"})
        EXPECT_NE(ComponentJson(text, "uicheckboxcomponent").find(expected), std::string::npos) << expected;
}

TEST_F(PersistenceFixture, PathsThatLeaveTheGameFolderAreNotRead) {
    CachedAssets cached;
    BK::Manager::AssetManager& assets = cached.assets;
    // A board beside the game folder, where a stored "../" path would reach it.
    const std::filesystem::path outside = folder.parent_path() / (folder.filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    FakeBoard out;
    out.path = (outside / "Out.board").string();
    ASSERT_TRUE(Serializer::Instance().SaveObject(out.path, &out));
    const std::string board = "../" + outside.filename().string() + "/Out.board";

    TestSupport::InGameFolder game(folder);
    WriteText(File("outside.scene"),
              R"({"Entities": [{"id": 0,)"
              R"( "renderercomponent": {"MeshPath": "..\\..\\outside\\x.bkm", "AlbedoMapPath": "/etc/x.bkt"},)"
              R"( "uibuttoncomponent": {"Hover Sprite": "Resources\\..\\..\\x.bkt"},)"
              R"( "particleemittercomponent": {"Texture": "C:\\x.bkt"},)"
              R"( "audioemittercomponent": {"AEmitterComp": [{"ClipName": "../../outside/start.wav"}]},)"
              R"( "physicscomponent": {"m_meshes": [{"m_meshes": "../x.bkm"}]},)"
              R"( "blackboardcomponent": {"owner id": 0, "Board Datas": [{"Board Path": ")" +
                  board + R"("}, {"Board Path": ")" + out.path + R"("}]}}]})");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Load("outside.scene"));
    const std::string output = testing::internal::GetCapturedStdout();
    for (const std::string& line :
         std::initializer_list<std::string>{R"("MeshPath" "..\..\outside\x.bkm")", R"("AlbedoMapPath" "/etc/x.bkt")",
                                            R"("Hover Sprite" "Resources\..\..\x.bkt")", R"("Texture" "C:\x.bkt")",
                                            R"("ClipName" "../../outside/start.wav")", R"("m_meshes" "../x.bkm")",
                                            "\"Board Path\" \"" + board + "\"", "\"Board Path\" \"" + out.path + "\""})
        EXPECT_NE(output.find(line + " leaves the game folder; it is not read.\n"), std::string::npos) << line << "\n"
                                                                                                       << output;
    // What the component had stays: the default assets, no clip, a mesh collider without a model,
    // no board (its record kept as read).
    const auto& renderer = world->GetComponent<RendererComponent>(0);
    EXPECT_EQ(renderer.meshPath, "Resources\\Models\\cube.bkm");
    EXPECT_EQ(renderer.mesh, assets.GetModel("Resources\\Models\\cube.bkm"));
    EXPECT_EQ(renderer.albedoMap, assets.GetTexture("Resources\\Textures\\default.bkt"));
    EXPECT_EQ(world->GetComponent<UIButtonComponent>(0).hoverSprite,
              assets.GetSprite("Resources\\Textures\\default.bkt"));
    EXPECT_EQ(world->GetComponent<ParticleEmitterComponent>(0).texture,
              assets.GetTexture("Resources\\Textures\\defaultParticle.bkt"));
    EXPECT_TRUE(Audio().clips.empty());
    ASSERT_EQ(world->GetComponent<PhysicsComponent>(0).m_meshes.size(), 1u);
    EXPECT_EQ(world->GetComponent<PhysicsComponent>(0).m_meshes[0].path, "");
    EXPECT_TRUE(Boards().boards.empty());
    EXPECT_TRUE(world->GetComponent<BlackboardComponent>(0).boardDatas.empty());
    EXPECT_EQ(world->GetComponent<BlackboardComponent>(0).savedBoardDatas.size(), 2u) << "the records are kept";
    std::filesystem::remove_all(outside);
}

// [SECTION] Video ------------------------------------------------------------------------------

TEST_F(PersistenceFixture, ReadingAVideoRecordOpensTheFileAndTheComponentKeepsItsDecoder) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Platform::Window window;
    ASSERT_TRUE(window.Create("BraskEngine persistence test", 64, 64) ||
                window.Create("BraskEngine persistence test", 64, 64))
        << window.LastError();
    BK::Manager::VideoResourceManager videos;
    BK::Manager::VideoResourceManager::Install(&videos);
    TestSupport::InGameFolder game(BRASK_SOURCE_DIR);  // the stored path is relative to it
    const std::string clip = "tests/components/data/red32x24.mp4";
    ASSERT_TRUE(LoadComponent("videorenderercomponent", R"({"Filepath": ")" + clip + R"(", "Loop": true})"));
    auto& video = world->GetComponent<VideoRendererComponent>(0);
    EXPECT_TRUE(video.opened);
    ASSERT_NE(video.frameTexture, nullptr);
    EXPECT_EQ(video.frameTexture->width, 32);
    EXPECT_TRUE(video.loop);
    EXPECT_FALSE(video.play);
    EXPECT_NE(ComponentJson(Save("video.scene"), "videorenderercomponent").find(clip), std::string::npos);

    // The same clip reached by a path that leaves the game folder is not opened.
    const std::string around = "../" + std::filesystem::path(BRASK_SOURCE_DIR).filename().string() + "/" + clip;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(LoadComponent("videorenderercomponent", R"({"Filepath": ")" + around + R"("})"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("\"Filepath\" \"" + around + "\" leaves the game folder"), std::string::npos) << output;
    EXPECT_FALSE(world->GetComponent<VideoRendererComponent>(0).opened);
    world->DestroyAllEntities();  // releases the decoder and the texture while the GL context lives
}

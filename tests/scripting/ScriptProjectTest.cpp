// The script project without the runtime: the compile list, the mirror, new-script names and the
// template rule, and the internal-call table against the C# declarations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "scripting/InternalCalls.h"
#include "scripting/ScriptProject.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class ScriptProject : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("brask_project_" + std::to_string(::getpid()) + "_" + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Stored() const { return folder.string() + "/"; }

    fs::path folder;
};

TEST_F(ScriptProject, TheCompileListIsTheSortedSourceFilesInPlaceOfTheFirstItemGroup) {
    Write(folder / "Player.cs", "");
    Write(folder / "BraskEngine.cs", "");
    Write(folder / "Math.cs", "");
    Write(folder / "Engine" / "Input.cs", "");
    Write(folder / "readme.txt", "");
    Write(folder / "Enemies" / "Boss.cs", "");
    Write(folder / "Mono.csproj",
          "<Project>\r\n  <ItemGroup>\r\n    <Compile Include=\"Old.cs\" />\r\n"
          "\t<Compile Include=\"Tabbed.cs\" />\r\n  </ItemGroup>\r\n  <ItemGroup>\r\n"
          "    <Compile Include=\"Other.cs\" />\r\n     <Compile Include=\"Five.cs\" />\r\n"
          "  </ItemGroup>\n</Project>");
    ASSERT_TRUE(BK::Scripting::RegenerateProject(Stored()));
    EXPECT_EQ(Read(folder / "Mono.csproj"),
              "<Project>\r\n  <ItemGroup>\r\n"
              "    <Compile Include=\"BraskEngine.cs\" /> \r\n"
              "    <Compile Include=\"Engine\\Input.cs\" /> \r\n"
              "    <Compile Include=\"Math.cs\" /> \r\n"
              "    <Compile Include=\"Player.cs\" /> \r\n"
              "    <Compile Include=\"Properties\\AssemblyInfo.cs\" />\r\n"
              "\t<Compile Include=\"Tabbed.cs\" />\r\n  </ItemGroup>\r\n  <ItemGroup>\r\n"
              "     <Compile Include=\"Five.cs\" />\r\n  </ItemGroup>\r\n</Project>");
    EXPECT_FALSE(BK::Scripting::RegenerateProject(Stored() + "missing/"));
}

TEST_F(ScriptProject, TheShippedProjectListsItsOwnSources) {
    const fs::path shipped = fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono";
    EXPECT_THAT(BK::Scripting::CompileList(shipped.string() + "/"),
                ElementsAre("BraskEngine.cs", "Engine\\Audio.cs", "Engine\\BKMath.cs", "Engine\\BraskBehaviour.cs",
                            "Engine\\Camera.cs", "Engine\\GraphicsSettings.cs", "Engine\\Input.cs", "Engine\\Light.cs",
                            "Engine\\ParticleEmitter.cs", "Engine\\Physics.cs", "Engine\\Renderer.cs",
                            "Engine\\Scene.cs", "Engine\\Sprite.cs", "Engine\\TimeManager.cs",
                            "Engine\\TrailRenderer.cs", "Engine\\Transform.cs", "Engine\\UIButton.cs",
                            "Engine\\UICheckbox.cs", "Engine\\UIImage.cs", "Engine\\UISlider.cs", "Engine\\UIText.cs",
                            "Engine\\UITransform.cs", "Engine\\Video.cs", "Engine\\Window.cs", "Math.cs", "Pulse.cs"));
    const std::string project = Read(shipped / "Mono.csproj");
    EXPECT_NE(project.find("    <Compile Include=\"Pulse.cs\" /> \r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(shipped / "_engine" / "MainThing.cs"));
    EXPECT_TRUE(fs::status(shipped / "msbuild" / "msbuild").permissions() != fs::perms::none);
}

TEST_F(ScriptProject, TheMirrorTakesUserFilesOnlyAndIsEmptiedButForItsIgnoreFile) {
    const fs::path project = folder / "Mono" / "Mono";
    for (const char* file :
         {"Mono.csproj", "BraskEngine.cs", "Math.cs", "Engine/Input.cs", "Player.cs", "_engine/MainThing.cs",
          "msbuild/msbuild", "obj/x.cs", "Enemies/Boss.cs", "Enemies/obj/Kept.cs", ".gitignore"})
        Write(project / file, "x");
    const fs::path mirror = folder / "Game" / "Resources" / "Scripts";
    Write(mirror / ".gitignore", "*\n");
    Write(mirror / "Stale.cs", "old");
    const std::string projectPath = project.string() + "/", mirrorPath = mirror.string() + "/";
    BK::Scripting::ClearScriptMirror(mirrorPath);
    BK::Scripting::CopyScripts(projectPath, mirrorPath);
    std::set<std::string> mirrored;
    for (const auto& entry : fs::recursive_directory_iterator(mirror))
        if (entry.is_regular_file())
            mirrored.insert(fs::relative(entry.path(), mirror).string());
    EXPECT_EQ(mirrored, (std::set<std::string>{".gitignore", "Player.cs", "Enemies/Boss.cs", "Enemies/obj/Kept.cs"}));
    EXPECT_EQ(Read(mirror / ".gitignore"), "*\n");
    BK::Scripting::ClearScriptMirror(mirrorPath);
    EXPECT_EQ(std::distance(fs::directory_iterator(mirror), fs::directory_iterator()), 1);
}

TEST(ScriptNames, OnlyIdentifiersBecomeFiles) {
    for (const char* good : {"Player", "_private", "Enemy2", "A"})
        EXPECT_TRUE(BK::Scripting::IsValidScriptName(good)) << good;
    const std::vector<std::string> bad = {"",     "2Fast", "..",         "../x",        "a/b",
                                          "a\\b", "a.cs",  "with space", "t\xc3\xa9st", std::string(512, 'a')};
    for (const std::string& name : bad)
        EXPECT_FALSE(BK::Scripting::IsValidScriptName(name)) << name;
}

TEST(ScriptTemplate, EachBackQuoteBecomesTheNameButTheFirstAndOneAfterAReplacement) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {Case{"class ` {}", "class P {}"}, Case{"``", "`P"}, Case{"a``b", "aP`b"},
                          Case{"a```b", "aP`Pb"}, Case{"", ""}, Case{"x`", "xP"}, Case{"`", "`"}})
        EXPECT_EQ(BK::Scripting::ApplyScriptTemplate(c.text, "P"), c.expected) << c.text;
}

}  // namespace

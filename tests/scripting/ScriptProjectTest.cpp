// The script project without the runtime: the compile list, the mirror, new-script names and the
// template rule, and the C# declarations written from the internal-call table. A received game
// folder may plant links in the mirror; the project files are replaced whole, so a full disk
// keeps the old ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "HostileFiles.h"
#include "InGameFolder.h"
#include "platform/AtomicFile.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptProject.h"

// POSIX leaves this declaration to the program. It passes the test's own environment on to the
// tool that MakeScriptApi starts.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Binary mode keeps carriage returns as they are, which the project file tests compare. A file
// that cannot be opened reads as empty text, so where a file must be absent the tests ask
// fs::exists instead.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Makes the parent folders first, so that a test can lay out a nested tree with one call per file.
// An existing file is overwritten.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives each test an empty folder of its own under the system's temporary folder. The process id
// and the test's name are part of its name, so tests running side by side do not meet.
class ScriptProject : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("brask_project_" + std::to_string(::getpid()) + "_" + test->name());
        // Clears what an interrupted run may have left under the same name.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The folder as text with a closing slash, the form in which the project functions take it;
    // file names are appended directly.
    std::string Stored() const { return folder.string() + "/"; }

    fs::path folder;
};

TEST_F(ScriptProject, TheCompileListIsTheSortedSourceFilesInPlaceOfTheFirstItemGroup) {
    // The sources are written out of order, with two that must not be listed: readme.txt is no
    // source, and Enemies/Boss.cs lies in a subfolder other than Engine.
    Write(folder / "Player.cs", "");
    Write(folder / "BraskEngine.cs", "");
    Write(folder / "Math.cs", "");
    Write(folder / "Engine" / "Input.cs", "");
    Write(folder / "readme.txt", "");
    Write(folder / "Enemies" / "Boss.cs", "");
    // The old entries differ in their indentation. Those with exactly four spaces are dropped, in
    // the second group as well (Other.cs), while the lines with a tab or five spaces stay. One
    // line ends in a bare line feed, to show that the result has CRLF throughout.
    Write(folder / "Mono.csproj",
          "<Project>\r\n  <ItemGroup>\r\n    <Compile Include=\"Old.cs\" />\r\n"
          "\t<Compile Include=\"Tabbed.cs\" />\r\n  </ItemGroup>\r\n  <ItemGroup>\r\n"
          "    <Compile Include=\"Other.cs\" />\r\n     <Compile Include=\"Five.cs\" />\r\n"
          "  </ItemGroup>\n</Project>");
    ASSERT_TRUE(BK::Scripting::RegenerateProject(Stored()));
    // The sorted list stands at the head of the first group with Properties\AssemblyInfo.cs after
    // it, though no such file is in the folder. The listed sources have a space before the line
    // end and that last entry has none; the comparison is byte for byte.
    EXPECT_EQ(Read(folder / "Mono.csproj"),
              "<Project>\r\n  <ItemGroup>\r\n"
              "    <Compile Include=\"BraskEngine.cs\" /> \r\n"
              "    <Compile Include=\"Engine\\Input.cs\" /> \r\n"
              "    <Compile Include=\"Math.cs\" /> \r\n"
              "    <Compile Include=\"Player.cs\" /> \r\n"
              "    <Compile Include=\"Properties\\AssemblyInfo.cs\" />\r\n"
              "\t<Compile Include=\"Tabbed.cs\" />\r\n  </ItemGroup>\r\n  <ItemGroup>\r\n"
              "     <Compile Include=\"Five.cs\" />\r\n  </ItemGroup>\r\n</Project>");
    // A folder without a project file is a failure, not a reason to make one.
    EXPECT_FALSE(BK::Scripting::RegenerateProject(Stored() + "missing/"));
}

TEST_F(ScriptProject, AProjectFileOrTemplateThatIsNotARegularFileIsNotReadOrWritten) {
    // A pipe would block the read (and the write after it), a device would be read for ever.
    ASSERT_EQ(mkfifo((folder / "Mono.csproj").c_str(), 0600), 0);
    // The template is a link to a device that never ends, so the kind of file has to be checked on
    // the link's target before anything is read.
    fs::create_directories(folder / "_engine");
    fs::create_symlink("/dev/zero", folder / "_engine" / "MainThing.cs");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BK::Scripting::RegenerateProject(Stored()));
    EXPECT_FALSE(BK::Scripting::CreateScriptFile(Stored(), "Player"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Mono.csproj cannot be read: not a regular file."), std::string::npos) << output;
    EXPECT_NE(output.find("MainThing.cs cannot be read: not a regular file."), std::string::npos) << output;
    // The pipe is still a pipe: the project file was not replaced by a regular one either.
    EXPECT_EQ(fs::status(folder / "Mono.csproj").type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(folder / "Player.cs"));
}

TEST_F(ScriptProject, TheShippedProjectListsItsOwnSources) {
    // This reads the source tree itself and not a copy, so adding or removing a shipped script
    // means changing the list below too.
    const fs::path shipped = fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono";
    // The order is by byte value, so Engine\BKMath.cs comes before Engine\BraskBehaviour.cs: a
    // capital K sorts before a small r.
    EXPECT_THAT(BK::Scripting::CompileList(shipped.string() + "/"),
                ElementsAre("BraskEngine.cs", "Engine\\Audio.cs", "Engine\\BKMath.cs", "Engine\\BraskBehaviour.cs",
                            "Engine\\Camera.cs", "Engine\\GraphicsSettings.cs", "Engine\\Input.cs", "Engine\\Light.cs",
                            "Engine\\ParticleEmitter.cs", "Engine\\Physics.cs", "Engine\\Renderer.cs",
                            "Engine\\Scene.cs", "Engine\\Sprite.cs", "Engine\\TimeManager.cs",
                            "Engine\\TrailRenderer.cs", "Engine\\Transform.cs", "Engine\\UIButton.cs",
                            "Engine\\UICheckbox.cs", "Engine\\UIImage.cs", "Engine\\UISlider.cs", "Engine\\UIText.cs",
                            "Engine\\UITransform.cs", "Engine\\Video.cs", "Engine\\Window.cs", "Math.cs", "Pulse.cs"));
    const std::string project = Read(shipped / "Mono.csproj");
    // The line must have the exact form RegenerateProject writes, with the space before the line
    // end.
    EXPECT_NE(project.find("    <Compile Include=\"Pulse.cs\" /> \r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(shipped / "_engine" / "MainThing.cs"));
    EXPECT_TRUE(fs::status(shipped / "msbuild" / "msbuild").permissions() != fs::perms::none);
}

TEST_F(ScriptProject, TheMirrorTakesUserFilesOnlyAndIsEmptiedButForItsIgnoreFile) {
    const fs::path project = folder / "Mono" / "Mono";
    // Just Player.cs and the files under Enemies are the user's. The obj folder counts as build
    // output at the top level alone, so Enemies/obj/Kept.cs is copied while obj/x.cs is not.
    for (const char* file :
         {"Mono.csproj", "BraskEngine.cs", "Math.cs", "Engine/Input.cs", "Player.cs", "_engine/MainThing.cs",
          "msbuild/msbuild", "obj/x.cs", "Enemies/Boss.cs", "Enemies/obj/Kept.cs", ".gitignore"})
        Write(project / file, "x");
    const fs::path mirror = folder / "Game" / "Resources" / "Scripts";
    Write(mirror / ".gitignore", "*\n");
    Write(mirror / "Stale.cs", "old");
    const std::string projectPath = project.string() + "/", mirrorPath = mirror.string() + "/";
    // Clearing comes before copying, or Stale.cs, which the project does not have, would stay in
    // the mirror.
    BK::Scripting::ClearScriptMirror(mirrorPath);
    BK::Scripting::CopyScripts(projectPath, mirrorPath);
    std::set<std::string> mirrored;
    for (const auto& entry : fs::recursive_directory_iterator(mirror))
        if (entry.is_regular_file())
            mirrored.insert(fs::relative(entry.path(), mirror).string());
    EXPECT_EQ(mirrored, (std::set<std::string>{".gitignore", "Player.cs", "Enemies/Boss.cs", "Enemies/obj/Kept.cs"}));
    // The project has a .gitignore too, with the text "x". The mirror's own must survive both the
    // clear and the copy.
    EXPECT_EQ(Read(mirror / ".gitignore"), "*\n");
    BK::Scripting::ClearScriptMirror(mirrorPath);
    // The count includes folders, so the emptied Enemies folder has to be gone as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(mirror), fs::directory_iterator()), 1);
}

// The game folder beside the project, as the engine finds them ("..\\Mono\\Mono\\"), and a folder
// outside both that a planted link names.
class ScriptMirror : public ScriptProject {
protected:
    void SetUp() override {
        // The base makes the folder that the paths below are built on, so it has to run first.
        ScriptProject::SetUp();
        project = folder / "Mono" / "Mono";
        game = folder / "Game";
        outside = folder / "Outside";
        // Each file's text names the file, so a later read tells whether the content came from the
        // project.
        for (const char* file : {"Mono.csproj", "Player.cs", "Enemies/Boss.cs"})
            Write(project / file, std::string("project ") + file);
        // Stands for a file of the user's outside the game; the tests read it again to see that no
        // call went through a link.
        Write(outside / "Saved.txt", "keep me");
        fs::create_directories(game / "Resources");
    }

    // The log of one call, made with the game folder as the working directory.
    template <class F>
    std::string InGame(F&& call) {
        // Changes the working directory for this scope, since the functions take paths relative to
        // the game folder and decide by it what leads outside.
        TestSupport::InGameFolder in(game);
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    fs::path project, game, outside;
};

TEST_F(ScriptMirror, AMirrorThatIsALinkOrLiesBehindOneIsNotCleared) {
    fs::create_directories(game / "Elsewhere");
    Write(game / "Elsewhere" / "Mine.cs", "mine");
    // The outside folder has a Scripts folder of its own. In the third case Resources links to
    // outside, so Resources/Scripts is a real folder there and the link is one level further up.
    Write(outside / "Scripts" / "Saved.cs", "keep me");
    struct Case {
        const char* what;
        fs::path link;  // made in the game folder
        fs::path target;
        const char* message;
    };
    const Case cases[] = {
        {"a link out", "Resources/Scripts", outside,
         "\"Resources/Scripts\" leads outside the game folder; it is not cleared.\n"},
        {"a link inside", "Resources/Scripts", game / "Elsewhere",
         "\"Resources/Scripts\" is a link, not a folder; the script mirror is not cleared.\n"},
        {"below a link out", "Resources", outside,
         "\"Resources/Scripts\" leads outside the game folder; it is not cleared.\n"},
    };
    for (const Case& c : cases) {
        // Removing the tree takes a link itself and not what it points to, so the targets survive
        // from one case to the next.
        fs::remove_all(game / "Resources");
        fs::create_directories((game / c.link).parent_path());
        fs::create_symlink(c.target, game / c.link);
        // The path has backslashes, as the engine stores it; the message shows it with forward
        // slashes. The full comparison also proves that the refusal is reported once and nothing
        // else is said.
        const std::string output = InGame([] { BK::Scripting::ClearScriptMirror("Resources\\Scripts\\"); });
        EXPECT_EQ(output, c.message) << c.what;
        EXPECT_EQ(Read(outside / "Saved.txt"), "keep me") << c.what;
        EXPECT_EQ(Read(outside / "Scripts" / "Saved.cs"), "keep me") << c.what;
        EXPECT_EQ(Read(game / "Elsewhere" / "Mine.cs"), "mine") << c.what;
    }
}

TEST_F(ScriptMirror, LinksInTheMirrorAreRemovedAsLinks) {
    const fs::path mirror = game / "Resources" / "Scripts";
    Write(mirror / ".gitignore", "*\n");
    // Three links lead out: one to a file, one to a folder, and one a level deeper, which is found
    // just by walking the mirror.
    fs::create_symlink(outside / "Saved.txt", mirror / "Saved.cs");
    fs::create_symlink(outside, mirror / "Enemies");
    fs::create_directories(mirror / "Nested");
    fs::create_symlink(outside, mirror / "Nested" / "Out");
    // Unlike a mirror that is itself a link, links inside it are no reason to refuse: they are
    // deleted without a message, and their targets stay.
    EXPECT_EQ(InGame([] { BK::Scripting::ClearScriptMirror("Resources\\Scripts\\"); }), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(mirror), fs::directory_iterator()), 1);
    EXPECT_EQ(Read(outside / "Saved.txt"), "keep me");
}

// Copied into a mirror that was not cleared (its clear refused, or a link planted after it), the
// scripts replace links that stay inside the folder and refuse those that lead out.
TEST_F(ScriptMirror, TheCopyNeverWritesThroughALinkAtItsDestination) {
    const fs::path mirror = game / "Resources" / "Scripts";
    fs::create_directories(mirror);
    Write(game / "Inside.txt", "inside");
    fs::create_symlink(outside / "Saved.txt", mirror / "Player.cs");
    fs::create_symlink(outside, mirror / "Enemies");
    Write(project / "Mine.cs", "project Mine.cs");
    fs::create_symlink(game / "Inside.txt", mirror / "Mine.cs");
    const std::string output = InGame([] { BK::Scripting::CopyScripts("..\\Mono\\Mono\\", "Resources\\Scripts\\"); });
    EXPECT_NE(output.find("\"Resources/Scripts/Player.cs\" leads outside the game folder; it is not written.\n"),
              std::string::npos)
        << output;
    // Enemies is a folder in the project, so refusing to create it also keeps Boss.cs from being
    // copied into the outside folder.
    EXPECT_NE(output.find("\"Resources/Scripts/Enemies\" leads outside the game folder; it is not created.\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(Read(outside / "Saved.txt"), "keep me");
    EXPECT_FALSE(fs::exists(outside / "Boss.cs"));
    EXPECT_EQ(Read(game / "Inside.txt"), "inside");
    // The link was replaced by a regular file instead of being written through, so Inside.txt
    // keeps its text.
    EXPECT_FALSE(fs::is_symlink(mirror / "Mine.cs"));
    EXPECT_EQ(Read(mirror / "Mine.cs"), "project Mine.cs");

    // A mirror that is a link out gets nothing.
    fs::remove_all(game / "Resources");
    fs::create_directories(game / "Resources");
    fs::create_symlink(outside, mirror);
    EXPECT_EQ(InGame([] { BK::Scripting::CopyScripts("..\\Mono\\Mono\\", "Resources\\Scripts\\"); }),
              "\"Resources/Scripts\" leads outside the game folder; it is not copied into.\n");
    // Saved.txt is still the one entry in the outside folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

// The project file and a new script are replaced whole: on a full disk the old project file stays
// as it was, no cut-short script is left, and the call fails.
TEST_F(ScriptProject, AFullDiskLeavesTheProjectFileWholeAndWritesNoScript) {
    // The padding gives the old file more than 2000 bytes, so a replacement that was cut short
    // would not go unnoticed.
    const std::string old = "<Project>\r\n  <ItemGroup>\r\n    <Compile Include=\"Old.cs\" />\r\n  </ItemGroup>\r\n" +
                            std::string(2000, ' ') + "\r\n</Project>";
    Write(folder / "Mono.csproj", old);
    // Enough scripts to push the new project file over the limit below: an entry with a
    // three-digit number takes 41 bytes, so the hundred from Script100 to Script199 come to 4100
    // on their own.
    for (int i = 0; i < 200; ++i)
        Write(folder / ("Script" + std::to_string(i) + ".cs"), "");
    Write(folder / "_engine" / "MainThing.cs", "class ` {}\n" + std::string(8192, '/') + "\n");
    // Both start as true, so that the checks below pass just when the calls really returned false.
    bool regenerated = true, created = true;
    testing::internal::CaptureStdout();
    {
        // Writes beyond 4096 bytes fail while this object lives, which stands in for a full disk.
        // The block ends the limit before the results are read.
        TestSupport::FileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.Active());
        regenerated = BK::Scripting::RegenerateProject(Stored());
        created = BK::Scripting::CreateScriptFile(Stored(), "Player");
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(regenerated);
    EXPECT_FALSE(created);
    EXPECT_EQ(Read(folder / "Mono.csproj"), old);
    EXPECT_FALSE(fs::exists(folder / "Player.cs"));
    // The temporary files the new content went to must be cleaned up after the failure, not just
    // kept from replacing the real ones.
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor((folder / "Mono.csproj").string())));
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor((folder / "Player.cs").string())));
    EXPECT_NE(output.find("Mono.csproj cannot be written: writing "), std::string::npos) << output;
    EXPECT_NE(output.find("Player.cs cannot be written.\n"), std::string::npos) << output;
}

// Runs make_script_api on the folder and the stamp; true when it succeeded.
bool MakeScriptApi(const fs::path& folder, const fs::path& stamp) {
    // posix_spawn takes an argument array of non-const char pointers, so the arguments are held in
    // strings that live until the call is done.
    std::string tool = BRASK_MAKE_SCRIPT_API, target = folder.string(), mark = stamp.string();
    char* argv[] = {tool.data(), target.data(), mark.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    // Success needs a child that ended by itself with code 0; one killed by a signal counts as
    // failed.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The tool writes what the build put into the shipped project's Engine/ folder; it restores a
// file edited by hand, removes only the generated files of classes the table no longer has, and
// leaves every file (and the stamp the script build waits on) untouched when nothing changed.
TEST_F(ScriptProject, TheEngineSourcesAreWrittenFromTheTableOnlyWhenTheyChange) {
    const fs::path engine = folder / "Engine", stamp = folder / "api.stamp";
    // This first line tells a generated file from the user's. Retired.cs has it and no class in
    // the table, so it is removed; Mine.cs lacks it and stays. Audio.cs is rewritten although the
    // edit took the line away, because the table has that class.
    const std::string marker = "// Generated by tools/make_script_api from the internal-call table; edit its rows:\n";
    Write(engine / "Audio.cs", "edited by hand");
    Write(engine / "Retired.cs", marker + "// scripting/calls/Old.def.\n");
    Write(engine / "Mine.cs", "// a file of the user's\n");
    ASSERT_TRUE(MakeScriptApi(engine, stamp));

    const fs::path shipped = fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono" / "Engine";
    std::set<std::string> written, built;
    for (const auto& entry : fs::directory_iterator(engine))
        written.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(shipped))
        built.insert(entry.path().filename().string());
    built.insert("Mine.cs");
    // Equal sets prove both directions: no generated file is missing, and Retired.cs is gone.
    EXPECT_EQ(written, built);
    for (const std::string& name : written) {
        if (name != "Mine.cs") {
            EXPECT_EQ(Read(engine / name), Read(shipped / name)) << name;
        }
    }
    EXPECT_EQ(Read(engine / "Mine.cs"), "// a file of the user's\n");
    const std::string behaviour = Read(engine / "BraskBehaviour.cs");
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // file begins with the marker.
    EXPECT_EQ(behaviour.rfind(marker, 0), 0u);
    EXPECT_NE(behaviour.find("    public partial class BraskBehaviour\n"), std::string::npos);
    EXPECT_NE(Read(engine / "Camera.cs").find("        public extern static void SetFOV(int entity, float fov);\n"),
              std::string::npos);
    ASSERT_TRUE(fs::exists(stamp));

    // The times are set back by an hour, so a rewrite shows however soon the second run follows
    // the first and however coarse the file times are.
    const auto old = fs::last_write_time(stamp) - std::chrono::hours(1);
    fs::last_write_time(stamp, old);
    for (const std::string& name : written)
        fs::last_write_time(engine / name, old);
    ASSERT_TRUE(MakeScriptApi(engine, stamp));
    EXPECT_EQ(fs::last_write_time(stamp), old) << "nothing changed";
    for (const std::string& name : written)
        EXPECT_EQ(fs::last_write_time(engine / name), old) << name;

    Write(engine / "Audio.cs", "edited again");
    ASSERT_TRUE(MakeScriptApi(engine, stamp));
    // One changed source is enough to renew the stamp, and with it the script build that waits on
    // it.
    EXPECT_NE(fs::last_write_time(stamp), old);
    EXPECT_EQ(Read(engine / "Audio.cs"), Read(shipped / "Audio.cs"));
}

TEST(ScriptNames, OnlyIdentifiersBecomeFiles) {
    for (const char* good : {"Player", "_private", "Enemy2", "A"})
        EXPECT_TRUE(BK::Scripting::IsValidScriptName(good)) << good;
    // Besides paths and spaces, the list has a name with a letter outside ASCII, which is refused,
    // and one of 512 letters, which is too long.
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
    // A back quote in the very first position stays as it is, so "`" is unchanged and "``" becomes
    // "`P". After a replacement, a quote that follows directly is kept and the one after it counts
    // again: in "a```b" the first becomes P, the second stays and the third becomes P.
    for (const Case& c : {Case{"class ` {}", "class P {}"}, Case{"``", "`P"}, Case{"a``b", "aP`b"},
                          Case{"a```b", "aP`Pb"}, Case{"", ""}, Case{"x`", "xP"}, Case{"`", "`"}})
        EXPECT_EQ(BK::Scripting::ApplyScriptTemplate(c.text, "P"), c.expected) << c.text;
}

}  // namespace

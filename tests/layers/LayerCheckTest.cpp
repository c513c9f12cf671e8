// The layer check on small trees made here: which includes it reports, with which file, line and
// rule, and which malformed tables it refuses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tools/LayerCheck.h"

namespace fs = std::filesystem;
using BK::Tools::CheckIncludes;
using BK::Tools::LayerTable;
using BK::Tools::ParseLayerTable;

namespace {

class LayerCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brask_layers_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::string error;
        ASSERT_TRUE(
            ParseLayerTable("# bottom to top\n"
                            "layer low   base\n"
                            "layer high  first second   # two folders, in order\n"
                            "layer top   base/tool\n"
                            "test fixtures high\n",
                            table, error))
            << error;
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }

    // "file:line include" of every violation, in the order reported.
    std::vector<std::string> Reported() {
        std::vector<std::string> lines;
        for (const auto& violation : CheckIncludes(root, table))
            lines.push_back(violation.file + ":" + std::to_string(violation.line) + " " + violation.include);
        return lines;
    }

    fs::path root;
    LayerTable table;
};

TEST_F(LayerCheckTest, ReportsEveryIncludeThatReachesUpAndNothingElse) {
    Write("base/Low.h", "#pragma once\n#include <vector>\n#include \"first/A.h\"\n");
    Write("base/detail/Inner.h", "#include \"base/Low.h\"\n#include \"../Low.h\"\n");
    Write("base/tool/Tool.cpp", "#include \"second/B.h\"\n");  // its own layer, above high
    Write("first/A.h", "#include \"base/Low.h\"\n  #  include \"second/B.h\"\n#include \"A2.h\"\n");
    Write("first/A2.h", "\n");
    Write("second/B.h", "#include \"first/A.h\"\n#include \"base/tool/Tool.h\"\n");
    Write("tests/fixtures/T.cpp", "#include \"second/B.h\"\n#include \"base/tool/Tool.h\"\n");
    Write("tests/nowhere/U.cpp", "#include \"base/Low.h\"\n");
    Write("bench/Any.cpp", "#include \"base/tool/Tool.h\"\n");

    const std::vector<std::string> expected = {
        "base/Low.h:3 \"first/A.h\"",         // a lower layer reaching a higher one
        "first/A.h:2 \"second/B.h\"",         // a folder reaching one listed after it in its layer
        "second/B.h:2 \"base/tool/Tool.h\"",  // the longest matching folder decides the layer
        "tests/fixtures/T.cpp:2 \"base/tool/Tool.h\"",
        "tests/nowhere/U.cpp:0 ",  // a test folder without a layer
    };
    EXPECT_EQ(Reported(), expected);
}

TEST_F(LayerCheckTest, ReadsBothIncludeFormsInEverySourceType) {
    Write("base/Angle.cpp", "#include <first/A.h>\n#include <vector>\n");  // a system header is no folder
    Write("base/Inline.inl", "#include \"second/B.h\"\n");
    Write("base/Types.hpp", "#include \"first/A.h\"\n");
    Write("base/Types.hh", "#include \"first/A.h\"\n");
    Write("base/Types.hxx", "#include \"first/A.h\"\n");
    Write("base/Types.ipp", "#include \"first/A.h\"\n");
    Write("base/Types.tpp", "#include \"first/A.h\"\n");
    Write("base/Types.c", "#include \"first/A.h\"\n");
    Write("base/Types.cc", "#include \"first/A.h\"\n");
    Write("base/Types.cxx", "#include \"first/A.h\"\n");
    Write("base/Notes.txt", "#include \"first/A.h\"\n");  // not a source file
    Write("base/Rows.def", "#include \"first/A.h\"\n");   // included rows are code too
    Write("first/A.h", "#include <second/B.h>\n");
    Write("second/B.h", "#include <first/A.h>\n#include <base/Low.h>\n");  // an earlier folder, a lower layer
    // A quoted include finds second/B.h beside the file, in first/; an angle one only the root's.
    Write("first/sub/C.h", "#include \"second/B.h\"\n#include <second/B.h>\n");
    Write("first/sub/second/B.h", "\n");

    const std::vector<std::string> expected = {
        "base/Angle.cpp:1 <first/A.h>",   "base/Inline.inl:1 \"second/B.h\"", "base/Rows.def:1 \"first/A.h\"",
        "base/Types.c:1 \"first/A.h\"",   "base/Types.cc:1 \"first/A.h\"",    "base/Types.cxx:1 \"first/A.h\"",
        "base/Types.hh:1 \"first/A.h\"",  "base/Types.hpp:1 \"first/A.h\"",   "base/Types.hxx:1 \"first/A.h\"",
        "base/Types.ipp:1 \"first/A.h\"", "base/Types.tpp:1 \"first/A.h\"",
        "first/A.h:1 <second/B.h>",  // the sibling order holds for angle brackets too
        "first/sub/C.h:2 <second/B.h>",
    };
    EXPECT_EQ(Reported(), expected);
}

TEST_F(LayerCheckTest, ReadsEachIncludeAsTheCompilerFindsIt) {
    Write("first/A.h", "\n");
    Write("tools/Helper.h", "#include \"second/B.h\"\n");
    const std::string absolute = (root / "first/A.h").string();
    // One file per row: what it holds and what the check reports of it (empty: nothing).
    const struct {
        std::string path, text, reported;
    } cases[] = {
        {"base/Dots.h", "#include \"base/../first/A.h\"\n", "base/Dots.h:1 \"base/../first/A.h\""},
        {"base/DotsAngle.h", "#include <base/../first/A.h>\n", "base/DotsAngle.h:1 <base/../first/A.h>"},
        {"base/Beside.h", "#include \"../first/A.h\"\n", "base/Beside.h:1 \"../first/A.h\""},
        {"base/Absolute.h", "#include \"" + absolute + "\"\n", "base/Absolute.h:1 \"" + absolute + "\""},
        {"base/Macro.h", "#define H \"first/A.h\"\n#include H\n", "base/Macro.h:2 H"},
        {"base/MacroCall.h", "#include HEADER(first, A) // a macro with arguments\n",
         "base/MacroCall.h:1 HEADER(first, A)"},
        {"base/Continued.h", "\n#include \\\n  \"first/A.h\"\n", "base/Continued.h:2 \"first/A.h\""},
        {"base/Split.h", "#inc\\\nlude <first/\\\nA.h>\n", "base/Split.h:1 <first/A.h>"},
        {"base/Commented.h", "# /* up */ include /* */ \"first/A.h\"\n", "base/Commented.h:1 \"first/A.h\""},
        {"base/Next.h", "#include_next <first/A.h>\n", "base/Next.h:1 <first/A.h>"},
        {"base/NoLayer.h", "#include \"tools/Helper.h\"\n", "base/NoLayer.h:1 \"tools/Helper.h\""},
        // Down after normalising; outside the tree; a line that only ends in a backslash.
        {"base/Down.h", "#include \"first/../base/Dots.h\"\n#include \"../../Outside.h\"\n// \\\n", ""},
        // Tests may reach tools/ and include through macros: their include path refuses the rest.
        {"tests/fixtures/T.cpp", "#define H \"base/Down.h\"\n#include H\n#include \"tools/Helper.h\"\n", ""},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        Write(c.path, c.text);
        if (!c.reported.empty())
            expected.push_back(c.reported);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Reported(), expected);
}

TEST_F(LayerCheckTest, ReadsEveryFolderButTheBuildFolders) {
    const std::string up = "#include \"first/A.h\"\n";
    Write("first/A.h", "\n");
    Write("base/build/Old.cpp", up);      // inside a layer: named like a build folder, still read
    Write("base/.hidden/H.h", up);        // the layer's library compiles it all the same
    Write("network/Net.h", up);           // a folder the table forgot
    Write("buildtools/Gen.cpp", "\n");    // only starts like a build folder's name
    Write("Root.cpp", "\n");              // in no folder at all
    Write("build/CMakeCache.txt", "\n");  // the build folders: skipped
    Write("build/gen/G.cpp", up);
    Write("build-sanitize/G.cpp", up);  // the Makefile's name, configured or not
    Write("out/CMakeCache.txt", "\n");  // any folder CMake configured
    Write("out/G.cpp", up);
    Write("configuring/CMakeFiles/CompilerId/Id.cpp", up);  // before its CMakeCache.txt is written
    Write("first/cmake-out/CMakeCache.txt", "\n");
    Write("first/cmake-out/G.cpp", up);
    for (const char* outside : {"bench", "cmake", "docs", "fuzz", "Mono", "SampleGame", "tools", ".ci"})
        Write(std::string(outside) + "/X.cpp", up);

    const std::vector<std::string> expected = {
        "Root.cpp:0 ",
        "base/.hidden/H.h:1 \"first/A.h\"",
        "base/build/Old.cpp:1 \"first/A.h\"",
        "buildtools/Gen.cpp:0 ",
        "network/Net.h:0 ",
    };
    EXPECT_EQ(Reported(), expected);
}

TEST_F(LayerCheckTest, ListsTheFilesAndEveryFolderItWalks) {
    Write("base/Low.h", "\n");
    Write("base/Low.glsl", "\n");
    Write("tests/fixtures/T.cpp", "\n");
    Write("bench/B.cpp", "\n");                        // no table folder
    fs::create_directories(root / "first" / "empty");  // a file added here must run the check again
    fs::create_directories(root / "first" / ".hidden");
    const BK::Tools::SourceFiles sources = BK::Tools::FindSources(root, table);
    const std::vector<fs::path> files = {root / "base/Low.h", root / "tests/fixtures/T.cpp"};
    // The root: a new folder there is read at once.
    const std::vector<fs::path> folders = {
        root,           root / "base",          root / "first", root / "first/.hidden", root / "first/empty",
        root / "tests", root / "tests/fixtures"};
    EXPECT_EQ(sources.files, files);
    EXPECT_EQ(sources.folders, folders);
}

TEST_F(LayerCheckTest, TheRuleNamesBothFoldersAndTheirLayers) {
    Write("base/Low.h", "#include \"second/B.h\"\n#include FT_FREETYPE_H\n#include \"tools/T.h\"\n");
    Write("first/A.h", "#include \"second/B.h\"\n");
    Write("network/Net.h", "\n");
    Write("tools/T.h", "\n");
    const auto violations = CheckIncludes(root, table);
    ASSERT_EQ(violations.size(), 5u);
    EXPECT_EQ(violations[0].rule, "base (layer low) may not include second (layer high), a higher layer");
    EXPECT_EQ(violations[1].rule,
              "base (layer low) may not include through a macro, which hides the header from this check: write the "
              "header's path");
    EXPECT_EQ(violations[2].rule, "base (layer low) may not include tools/T.h, which lies in no layer");
    EXPECT_EQ(violations[3].rule, "first (layer high) may not include second, which comes after it in its layer");
    EXPECT_EQ(violations[4].rule, "network/ is in no layer of the table, nor a folder the check leaves out");
}

TEST(LayerTableTest, MalformedTablesAreRefusedWithTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"layer low base\nlevel high x\n", "line 2: unknown entry \"level\""},
        {"layer\n", "line 1: a name must follow \"layer\""},
        {"layer low\n", "line 1: layer low has no folders"},
        {"layer low base\nlayer high  # none\n", "line 2: layer high has no folders"},
        {"layer low base\ntest t missing\n", "line 2: \"test t\" must name one known layer"},
        {"# only comments\n", "no layers"},
    };
    for (const auto& c : cases) {
        LayerTable table;
        std::string error;
        EXPECT_FALSE(ParseLayerTable(c.text, table, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace

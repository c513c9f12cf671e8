// The layer check on small trees made here: which includes it reports, with which file, line and
// rule, and which malformed tables it refuses.
#include <gtest/gtest.h>
#include <stdlib.h>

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
    Write("base/Notes.txt", "#include \"first/A.h\"\n");      // not a source file
    Write("base/build/Old.cpp", "#include \"first/A.h\"\n");  // a build folder is skipped
    Write("first/A.h", "#include <second/B.h>\n");
    Write("second/B.h", "#include <first/A.h>\n#include <base/Low.h>\n");  // an earlier folder, a lower layer
    // A quoted include finds second/B.h beside the file, in first/; an angle one only the root's.
    Write("first/sub/C.h", "#include \"second/B.h\"\n#include <second/B.h>\n");
    Write("first/sub/second/B.h", "\n");

    const std::vector<std::string> expected = {
        "base/Angle.cpp:1 <first/A.h>",   "base/Inline.inl:1 \"second/B.h\"", "base/Types.c:1 \"first/A.h\"",
        "base/Types.cc:1 \"first/A.h\"",  "base/Types.cxx:1 \"first/A.h\"",   "base/Types.hh:1 \"first/A.h\"",
        "base/Types.hpp:1 \"first/A.h\"", "base/Types.hxx:1 \"first/A.h\"",   "base/Types.ipp:1 \"first/A.h\"",
        "base/Types.tpp:1 \"first/A.h\"",
        "first/A.h:1 <second/B.h>",  // the sibling order holds for angle brackets too
        "first/sub/C.h:2 <second/B.h>",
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
    const std::vector<fs::path> folders = {root / "base", root / "first", root / "first/empty", root / "tests",
                                           root / "tests/fixtures"};
    EXPECT_EQ(sources.files, files);
    EXPECT_EQ(sources.folders, folders);
}

TEST_F(LayerCheckTest, TheRuleNamesBothFoldersAndTheirLayers) {
    Write("base/Low.h", "#include \"second/B.h\"\n");
    Write("first/A.h", "#include \"second/B.h\"\n");
    const auto violations = CheckIncludes(root, table);
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_EQ(violations[0].rule, "base (layer low) may not include second (layer high), a higher layer");
    EXPECT_EQ(violations[1].rule, "first (layer high) may not include second, which comes after it in its layer");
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

// Shader programs: compile logs printed per stage with "Vert: ", "Frag: " and "Geom: "; a program
// is linked from what compiled all the same, a failed link printing its log after "Link: "; two or
// three stages; recompiling replaces the GL program; the AssetManager's cache under the
// concatenated paths.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "AssetTestSupport.h"
#include "assets/AssetManager.h"
#include "assets/ShaderProgram.h"

using BK::Asset::ShaderProgram;
using BK::Manager::AssetManager;
using namespace AssetTest;

namespace {

// The good stages pass nothing but gl_Position between them, so vertex and fragment link both
// directly and with the geometry stage in the middle.
const char* const GoodVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
const char* const GoodGeometry =
    "#version 330 core\n"
    "layout(lines) in;\n"
    "layout(line_strip, max_vertices = 2) out;\n"
    "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); gl_Position = gl_in[1].gl_Position; EmitVertex(); "
    "}\n";
const char* const GoodFragment =
    "#version 330 core\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n";
// The version line is valid and the body is not, so the same text fails to compile in whichever
// stage it is put.
const char* const Broken = "#version 330 core\nvoid main() { this is not glsl; }\n";

// The value starts at -1, which is neither GL_TRUE, GL_FALSE nor a number of shaders, so a query
// that fails cannot pass for an answer.
GLint ProgramParameter(uint32_t program, GLenum name) {
    GLint value = -1;
    glGetProgramiv(program, name, &value);
    return value;
}

class ShaderPrograms : public AssetFixture {
protected:
    // The order here is vertex, geometry, fragment, whereas the ShaderProgram constructor takes
    // vertex, fragment, geometry. Calling it again replaces the three files, which the tests use
    // to change a source between two compiles.
    void WriteSources(const char* vertex, const char* geometry, const char* fragment) {
        WriteText("s.vert", vertex);
        WriteText("s.geom", geometry);
        WriteText("s.frag", fragment);
    }
};

}  // namespace

TEST_F(ShaderPrograms, CompileErrorsArePrintedWithTheirStagePrefix) {
    struct Case {
        const char* vertex;
        const char* geometry;
        const char* fragment;
        const char* prefix;
    };
    // Each case breaks one stage and leaves the other two good, so the prefix can be traced to
    // that stage.
    const Case cases[] = {
        {Broken, GoodGeometry, GoodFragment, "Vert: "},
        {GoodVertex, Broken, GoodFragment, "Geom: "},
        {GoodVertex, GoodGeometry, Broken, "Frag: "},
    };
    for (const Case& c : cases) {
        WriteSources(c.vertex, c.geometry, c.fragment);
        ShaderProgram program("s.vert", "s.frag", "s.geom");
        const std::string output = CaptureOutput([&] { program.Compile(); });
        // With a start position of 0, rfind can match only at the beginning, so this is a test for
        // how the output starts.
        EXPECT_EQ(output.rfind(c.prefix, 0), 0u) << output;
        // The prefix and a newline alone make 6 + 1 = 7 characters, so more than 7 means that at
        // least one character of log came between them.
        EXPECT_GT(output.size(), std::string(c.prefix).size() + 1) << "the driver's log follows the prefix";
        EXPECT_EQ(output.back(), '\n');
        // The good stages must stay silent. "Link: " is not in this list, so a link log after the
        // stage's own does not fail the case.
        for (const char* other : {"Vert: ", "Geom: ", "Frag: "}) {
            // One side is made a std::string so that the text is compared and not the two
            // addresses.
            if (std::string(other) != c.prefix) {
                EXPECT_EQ(output.find(other), std::string::npos) << output;
            }
        }
        // The program is made all the same; only its link fails.
        EXPECT_NE(program.id, 0u);
        EXPECT_EQ(ProgramParameter(program.id, GL_LINK_STATUS), GL_FALSE);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderPrograms, ALinkFailurePrintsTheLinkLogWithItsPrefix) {
    // Both stages compile; the vertex stage has no main, which only the link finds.
    WriteText("s.vert", "#version 330 core\nvoid Helper() {}\n");
    WriteText("s.frag", GoodFragment);
    ShaderProgram program("s.vert", "s.frag");
    const std::string output = CaptureOutput([&] { program.Compile(); });
    EXPECT_EQ(output.rfind("Link: ", 0), 0u) << output;
    // The bare prefix with its newline is 7 characters long, so a longer output holds some of the
    // driver's text.
    EXPECT_GT(output.size(), std::string("Link: \n").size()) << "the driver's log follows the prefix";
    EXPECT_EQ(ProgramParameter(program.id, GL_LINK_STATUS), GL_FALSE);

    // A program that links prints nothing.
    WriteText("s.vert", GoodVertex);
    // The same object is compiled again after its file was rewritten, which shows that a failed
    // link does not spoil later attempts.
    EXPECT_EQ(CaptureOutput([&] { program.Compile(); }), "");
    EXPECT_EQ(ProgramParameter(program.id, GL_LINK_STATUS), GL_TRUE);
}

// The missing file counts as an empty source that still goes to the compiler: the file message
// comes first, directly followed by the vertex stage's own log.
TEST_F(ShaderPrograms, AMissingSourceFileIsReportedAndFailsItsStage) {
    WriteText("s.frag", GoodFragment);
    ShaderProgram program("absent.vert", "s.frag");
    const std::string output = CaptureOutput([&] { program.Compile(); });
    EXPECT_EQ(output.rfind("Shader file missing: absent.vert\nVert: ", 0), 0u) << output;
    EXPECT_TRUE(program.vertexShader.source.empty());
    // The stage whose file is there gets its source although the other one failed.
    EXPECT_EQ(program.fragmentShader.source, GoodFragment);
}

TEST_F(ShaderPrograms, AnEmptyGeometryPathGivesTwoStagesAndAGeometryPathThree) {
    WriteSources(GoodVertex, GoodGeometry, GoodFragment);
    // s.geom lies in the same folder, but only a path handed to the constructor adds a stage; the
    // file's presence does not.
    ShaderProgram two("s.vert", "s.frag");
    ShaderProgram three("s.vert", "s.frag", "s.geom");
    // Both programs compile inside one capture, so a message from either fails the comparison.
    EXPECT_EQ(CaptureOutput([&] {
                  two.Compile();
                  three.Compile();
              }),
              "");
    EXPECT_EQ(ProgramParameter(two.id, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(ProgramParameter(three.id, GL_LINK_STATUS), GL_TRUE);
    // GL counts the shaders that are still attached, so this holds only as long as Compile leaves
    // them attached after linking.
    EXPECT_EQ(ProgramParameter(two.id, GL_ATTACHED_SHADERS), 2);
    EXPECT_EQ(ProgramParameter(three.id, GL_ATTACHED_SHADERS), 3);
    EXPECT_TRUE(two.geometryShader.source.empty());
    EXPECT_EQ(three.geometryShader.source, GoodGeometry);
}

// The first compile uses a broken fragment stage, so the later success can come only from reading
// the rewritten file again.
TEST_F(ShaderPrograms, RecompilingReadsTheSourcesAgainAndReplacesTheProgram) {
    WriteSources(GoodVertex, GoodGeometry, Broken);
    ShaderProgram program("s.vert", "s.frag");
    CaptureOutput([&] { program.Compile(); });
    // The old id is kept because Compile overwrites the member.
    const uint32_t first = program.id;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(ProgramParameter(first, GL_LINK_STATUS), GL_FALSE);

    WriteText("s.frag", GoodFragment);
    EXPECT_EQ(CaptureOutput([&] { program.Compile(); }), "");
    ASSERT_NE(program.id, 0u);
    EXPECT_EQ(ProgramParameter(program.id, GL_LINK_STATUS), GL_TRUE);
    // GL may hand a freed name out again. If the new program got the same id, glIsProgram would
    // rightly report it as existing, so the check is made only when the ids differ.
    if (program.id != first) {
        EXPECT_EQ(glIsProgram(first), GL_FALSE) << "the first program is deleted";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderPrograms, TheManagerCachesProgramsUnderTheConcatenatedPaths) {
    WriteSources(GoodVertex, GoodGeometry, GoodFragment);
    AssetManager assets;

    // A lookup before the load finds nothing and leaves nothing behind that would stop the load.
    EXPECT_EQ(assets.GetShaderProgram("s.verts.frag"), nullptr);
    EXPECT_TRUE(assets.programs.empty());

    assets.LoadShaderProgram("s.vert", "s.frag");
    assets.LoadShaderProgram("s.vert", "s.frag", "s.geom");
    // "s.vert" and "s.frag" join to "s.verts.frag"; with "s.geom" behind them the key differs, so
    // the two programs get separate entries.
    ShaderProgram* two = assets.GetShaderProgram("s.verts.frag");
    ShaderProgram* three = assets.GetShaderProgram("s.verts.frags.geom");
    ASSERT_NE(two, nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_NE(two, three);
    EXPECT_EQ(ProgramParameter(two->id, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(three->geometryShader.path, "s.geom");

    // Loading again compiles nothing; paths split differently under one key: the first wins.
    const uint32_t id = two->id;
    assets.LoadShaderProgram("s.vert", "s.frag");
    // "s.verts" and ".frag" also join to "s.verts.frag". No files of those names were written, and
    // the unchanged fragment path below shows that the first entry was kept.
    assets.LoadShaderProgram("s.verts", ".frag");
    EXPECT_EQ(assets.programs.size(), 2u);
    EXPECT_EQ(two->id, id);
    EXPECT_EQ(two->fragmentShader.path, "s.frag");
}

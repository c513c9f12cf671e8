// The sample game's shader files: the programs the AssetManager preloads and every program made
// of the files in SampleGame/Resources/Shaders compile and link without a log, the uniforms the
// renderers set are active, and the debug-line geometry stage stretches a point into its segment.
// Depends on GoogleTest, assets/AssetManager.h, assets/ShaderProgram.h and OpenGL (epoxy).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/AssetManager.h"
#include "assets/ShaderProgram.h"

using BK::Asset::ShaderProgram;
using BK::Manager::AssetManager;
using namespace AssetTest;

namespace {

// The asset classes are given paths with backslashes, while the fs:: calls in these tests use
// forward slashes; both spellings have to reach the same files under the test's folder.
const std::string Dir = "Resources\\Shaders\\";

// The value starts as GL_FALSE because a query that raises a GL error writes nothing, so an
// invalid program id reads as not linked.
GLint LinkStatus(uint32_t program) {
    GLint value = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &value);
    return value;
}

// Runs in a folder holding a copy of the sample game's shaders and the default assets.
class ShaderFiles : public AssetFixture {
protected:
    // The base fixture runs first, since the relative paths below are meant for the folder it sets
    // up.
    void SetUp() override {
        AssetFixture::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked for here before more files are made.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The recursive copy makes the Shaders folder itself but not its parent, so Resources has
        // to exist first.
        fs::create_directories("Resources");
        fs::copy(fs::path(BRASK_SOURCE_DIR) / "SampleGame/Resources/Shaders", "Resources/Shaders",
                 fs::copy_options::recursive);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test starts
        // with half of its assets.
        ASSERT_TRUE(MakeDefaultAssets("Resources"));
    }
};

// The vertex stage a fragment file is drawn with: its own, pbr.vert for the debug wireframe, and
// the full-screen pass for the post-processing steps.
std::string VertexFor(const std::string& stem) {
    // The lookup goes to the copied folder, so SetUp must have run. "pbr" finds its own pbr.vert;
    // a stem without a .vert file falls through to the choice below.
    if (fs::exists("Resources/Shaders/" + stem + ".vert"))
        return stem + ".vert";
    return stem == "debug" ? "pbr.vert" : "screen.vert";
}

}  // namespace

// The load is captured as a whole, so a log from one stage or link is enough to fail the
// comparison with the empty string.
TEST_F(ShaderFiles, ThePreloadedProgramsLinkWithoutALog) {
    AssetManager assets;
    const std::string output = CaptureOutput([&] { assets.LoadDefaultAssets(); });
    EXPECT_EQ(output, "");
    // A key is the vertex path, the fragment path and then the geometry path, joined without a
    // separator; the line program is the one here with three parts.
    const char* const keys[] = {
        "Resources\\Shaders\\default.vertResources\\Shaders\\default.frag",
        "Resources\\Shaders\\pbr.vertResources\\Shaders\\pbr.frag",
        "Resources\\Shaders\\pbr.vertResources\\Shaders\\debug.frag",
        "Resources\\Shaders\\line.vertResources\\Shaders\\line.fragResources\\Shaders\\line.geom",
        "Resources\\Shaders\\skybox.vertResources\\Shaders\\skybox.frag",
        "Resources\\Shaders\\particle.vertResources\\Shaders\\particle.frag",
        "Resources\\Shaders\\sprite.vertResources\\Shaders\\sprite.frag",
    };
    // The null check is an ASSERT because the next line dereferences the program.
    for (const char* key : keys) {
        ShaderProgram* program = assets.GetShaderProgram(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_EQ(LinkStatus(program->id), GL_TRUE) << key;
    }
    // The list above proves that the expected keys exist; this pass also covers programs the
    // manager loaded beyond that list.
    for (const auto& [key, program] : assets.programs)
        EXPECT_EQ(LinkStatus(program->id), GL_TRUE) << key;
}

// Programs are built from what the folder holds, so a newly added fragment file is tested without
// touching this code. A vertex or geometry file that no fragment stem leads to is reported at the
// end.
TEST_F(ShaderFiles, EveryFileBuildsIntoALinkedProgramWithoutALog) {
    std::set<std::string> stems;
    // Starts with the vertex and geometry files found in the folder and loses each one that a
    // program below takes.
    std::set<std::string> unused;
    for (const auto& entry : fs::directory_iterator("Resources/Shaders")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".frag")
            stems.insert(entry.path().stem().string());
        else if (ext == ".vert" || ext == ".geom")
            unused.insert(entry.path().filename().string());
    }
    // The build loop walks only the files that are there, so a deleted fragment file would go
    // unnoticed without this list.
    for (const char* expected : {"pbr", "shadow", "default", "skybox", "particle", "worldSprite", "sprite", "trail",
                                 "text", "screen", "brightPass", "blur", "final", "line", "debug"})
        EXPECT_TRUE(stems.count(expected)) << expected << ".frag is missing";

    for (const std::string& stem : stems) {
        const std::string vertex = VertexFor(stem);
        // A geometry stage is used only when it shares the fragment file's stem; otherwise the
        // name stays empty, which stands for a program of two stages.
        const std::string geometry = fs::exists("Resources/Shaders/" + stem + ".geom") ? stem + ".geom" : "";
        // Erasing a name that is absent does nothing, so several stems may share screen.vert and
        // an empty geometry name is harmless.
        unused.erase(vertex);
        unused.erase(geometry);
        ShaderProgram program(Dir + vertex, Dir + stem + ".frag", geometry.empty() ? "" : Dir + geometry);
        EXPECT_EQ(CaptureOutput([&] { program.Compile(); }), "") << stem;
        EXPECT_EQ(LinkStatus(program.id), GL_TRUE) << stem;
    }
    // The streamed message is evaluated only when the check fails, so begin() is not dereferenced
    // on an empty set.
    EXPECT_TRUE(unused.empty()) << "no program uses " << *unused.begin();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A linker may drop a uniform that does not affect the result, and its location is then -1.
// Checking the locations therefore finds both a renamed uniform and one the shader no longer uses.
TEST_F(ShaderFiles, TheUniformsTheRenderersSetAreActive) {
    struct Case {
        const char* vertex;
        const char* fragment;
        // An empty string means that the program has no geometry stage.
        const char* geometry;
        std::vector<const char*> uniforms;
    };
    const Case cases[] = {
        {"pbr.vert", "debug.frag", "", {"uModel", "uView", "uProjection", "uColor"}},
        {"line.vert", "line.frag", "line.geom", {"uModel", "uView", "uProjection", "uDiff", "uColor"}},
        {"particle.vert",
         "particle.frag",
         "",
         {"uView", "uProjection", "uFogEnable", "uFogStart", "uFogEnd", "uFogColor", "uXFrames", "uYFrames",
          "uAdditiveBlend"}},
        {"sprite.vert",
         "sprite.frag",
         "",
         {"uProjection", "uSprite", "uModel", "uImageSize", "uUV", "uXFrames", "uYFrames", "uTint"}},
        {"worldSprite.vert", "worldSprite.frag", "", {"uSprite", "uProjection", "uView", "uScreenRatio"}},
        {"trail.vert", "trail.frag", "", {"uProjection"}},
        {"text.vert", "text.frag", "", {"projection", "textColor"}},
    };
    for (const Case& c : cases) {
        // The first character is tested before Dir is put in front, because Dir alone would
        // already be a non-empty path and ask for a third stage.
        ShaderProgram program(Dir + c.vertex, Dir + c.fragment, *c.geometry ? Dir + c.geometry : "");
        EXPECT_EQ(CaptureOutput([&] { program.Compile(); }), "") << c.fragment;
        // Uniform locations exist only in a linked program, so a failed link stops here instead of
        // reporting each name as missing.
        ASSERT_EQ(LinkStatus(program.id), GL_TRUE) << c.fragment;
        for (const char* name : c.uniforms)
            EXPECT_NE(glGetUniformLocation(program.id, name), -1) << c.fragment << ": " << name;
    }
}

// One vertex is drawn into a small off-screen texture and the pixels are read back, so the test
// sees the combined work of the vertex, geometry and fragment stages.
TEST_F(ShaderFiles, TheLineProgramDrawsThePointAsASegmentToThePointPlusTheDifference) {
    ShaderProgram program(Dir + "line.vert", Dir + "line.frag", Dir + "line.geom");
    CaptureOutput([&] { program.Compile(); });
    ASSERT_EQ(LinkStatus(program.id), GL_TRUE);

    // With 32 pixels across the clip range of -1 to 1, one pixel is 0.0625 clip units wide.
    const int size = 32;
    GLuint texture = 0, framebuffer = 0, vao = 0, vbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer allocates the storage without filling it; the clear below gives it defined
    // contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // The vertex array has to be bound before the attribute calls, because it is what records
    // them.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(origin), origin, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The stride of 12 is three floats of 4 bytes, and the null pointer means offset 0 in the
    // bound buffer.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);

    glViewport(0, 0, size, size);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The glUniform calls below act on the program in use, so this comes before them.
    glUseProgram(program.id);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The segment runs from (-0.5, 0.1) to (0.5, 0.1) in clip space: a view matrix that doubles
    // x checks that the difference is projected like the start.
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.25f, 0.1f, 0, 1};
    // The start is at x = -0.25 * 2 = -0.5 and the end at (-0.25 + 0.5) * 2 = 0.5. A difference
    // added after the view would end at -0.5 + 0.5 = 0 and leave the right half dark.
    const float view[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program.id, "uModel"), 1, GL_FALSE, model);
    glUniformMatrix4fv(glGetUniformLocation(program.id, "uView"), 1, GL_FALSE, view);
    glUniformMatrix4fv(glGetUniformLocation(program.id, "uProjection"), 1, GL_FALSE, identity);
    glUniform3f(glGetUniformLocation(program.id, "uDiff"), 0.5f, 0.0f, 0.0f);
    glUniform4f(glGetUniformLocation(program.id, "uColor"), 1.0f, 0.0f, 0.0f, 1.0f);
    // A single point goes in; that a row of pixels comes out is the geometry stage's doing.
    glDrawArrays(GL_POINTS, 0, 1);

    std::vector<uint8_t> pixels(size * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Clip y 0.1 is pixel row 17 of 32; x -0.5 to 0.5 covers columns 8 to 23.
    auto red = [&](int x, int y) { return pixels[(y * size + x) * 4]; };
    int lit = 0;
    // Lit pixels may lie one column or row outside the computed segment, which leaves room for how
    // a driver rasterizes the ends and the row.
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (red(x, y) > 128) {
                ++lit;
                EXPECT_TRUE(x >= 7 && x <= 24 && y >= 16 && y <= 18) << x << ", " << y;
            }
    // The columns are taken one in from each end, and the three rows are summed as int, so the
    // line may fall on a neighbouring row without failing.
    for (int x = 9; x <= 22; ++x) {
        const int row = red(x, 16) + red(x, 17) + red(x, 18);
        EXPECT_GT(row, 128) << "column " << x << " of the segment is not drawn";
    }
    // The first loop checks only pixels that are lit, so an empty image would pass it.
    EXPECT_GT(lit, 0);

    // The objects are unbound before their names are deleted, leaving the default bindings behind.
    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

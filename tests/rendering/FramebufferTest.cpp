// Framebuffers on Mesa: each attachment kind with its format, wrap mode and resizing, the depth
// renderbuffer, completeness and its message, the three pass operations, the texture index check
// and the full-screen quad. Depends on GoogleTest and the rendering test support.
#include <unistd.h>

#include <string>

#include "RenderTestSupport.h"

using namespace RenderTest;
using BK::Framebuffer;

namespace {

// Filled by Inspect. The fields start at zero, so a query that writes nothing cannot match the
// non-zero sizes and wrap modes the tests expect.
struct TextureInfo {
    GLint width = 0, height = 0, internalFormat = 0, wrapS = 0, wrapT = 0;
};

// Reads back what GL holds for a texture, independently of the sizes the framebuffer object
// records about itself. Width and height belong to mip level 0, while the wrap modes belong to the
// texture as a whole. The 2D binding of the active unit is reset to 0 afterwards, so whatever was
// bound there before is not restored.
TextureInfo Inspect(GLuint texture) {
    TextureInfo info;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &info.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &info.height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &info.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &info.wrapT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return info;
}

// Starts at -1, which is no framebuffer name, so a failed query cannot pass for 0, the default
// framebuffer.
GLint BoundFramebuffer() {
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// One row of the parameterised test. The add function is a plain pointer, which the lambdas in the
// table convert to because they capture nothing. recordedFormat is compared with the framebuffer's
// own formats entry, wrap with both axes as GL reports them, and depth picks the attachment point
// to query.
struct AttachmentCase {
    const char* name;
    void (*add)(Framebuffer<1>&);
    GLenum recordedFormat;
    GLint wrap;
    bool depth;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const AttachmentCase& c, std::ostream* out) {
    *out << c.name;
}

// The two float kinds take their format as an argument, and that same value must be recorded:
// GL_RGB16F in, GL_RGB16F in formats[0]. Depth and ShadowDepth record the same format and differ
// here only in their wrap mode, so both rows are needed to tell the two apart.
const AttachmentCase Attachments[] = {
    {"RGB", [](Framebuffer<1>& f) { f.AddColorAttachmentRGB(); }, GL_RGB, 0x2900, false},
    {"RGBFloat", [](Framebuffer<1>& f) { f.AddColorAttachmentRGBFloat(GL_RGB16F); }, GL_RGB16F, 0x2900, false},
    {"RGBA", [](Framebuffer<1>& f) { f.AddColorAttachmentRGBA(); }, GL_RGBA, 0x2900, false},
    {"RGBAFloat", [](Framebuffer<1>& f) { f.AddColorAttachmentRGBAFloat(GL_RGBA32F); }, GL_RGBA32F, 0x2900, false},
    {"Depth", [](Framebuffer<1>& f) { f.AddDepthAttachment(); }, GL_DEPTH_COMPONENT, 0x2900, true},
    {"ShadowDepth", [](Framebuffer<1>& f) { f.AddShadowDepthAttachment(); }, GL_DEPTH_COMPONENT, GL_CLAMP_TO_BORDER,
     true},
};

class FramebufferTest : public GLFixture {};

// Combines the GL fixture with the parameter interface, because the ready-made TestWithParam would
// bring in a second test base class.
class AttachmentTest : public GLFixture, public ::testing::WithParamInterface<AttachmentCase> {};

}  // namespace

// Follows one attachment from creation to resizing. The binding is checked at both stages: the
// constructor leaves the framebuffer bound so an attachment can be added straight away, and adding
// it must leave 0 bound.
TEST_P(AttachmentTest, IsCreatedAttachedAndResizedAtTheFramebufferSize) {
    const AttachmentCase& c = GetParam();
    Framebuffer<1> framebuffer(64, 32);
    EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(framebuffer.fbo)) << "construction leaves it bound";
    EXPECT_EQ(framebuffer.count, 0u);
    c.add(framebuffer);
    EXPECT_EQ(BoundFramebuffer(), 0);
    ASSERT_EQ(framebuffer.count, 1u);
    EXPECT_EQ(framebuffer.formats[0], c.recordedFormat);
    EXPECT_EQ(framebuffer.GetTextureID(0), framebuffer.textures[0]);

    // 64 by 32 is not square, so a swapped width and height would show.
    TextureInfo info = Inspect(framebuffer.textures[0]);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.wrapS, c.wrap);
    EXPECT_EQ(info.wrapT, c.wrap);

    // The attachment query works on the bound framebuffer, and adding the attachment has unbound
    // it. Without this line the query would go to the default framebuffer, which has no
    // GL_COLOR_ATTACHMENT0.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.fbo);
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, c.depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(attached, static_cast<GLint>(framebuffer.textures[0]));

    // The new size must reach both the texture's storage and the recorded width and height, so GL
    // is asked again rather than the object alone.
    framebuffer.Resize(48, 20);
    info = Inspect(framebuffer.textures[0]);
    EXPECT_EQ(info.width, 48);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(framebuffer.width, 48);
    EXPECT_EQ(framebuffer.height, 20);
    // GL keeps an error flag until it is read, so this one check also covers the calls before it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The row's name becomes the test's suffix, as in
// Kinds/AttachmentTest.IsCreatedAttachedAndResizedAtTheFramebufferSize/RGBFloat. Names must be
// unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, AttachmentTest, ::testing::ValuesIn(Attachments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramebufferTest, ShadowDepthIsWhiteBeyondItsBorder) {
    Framebuffer<1> framebuffer(8, 8);
    framebuffer.AddShadowDepthAttachment();
    GLfloat border[4] = {};
    glBindTexture(GL_TEXTURE_2D, framebuffer.textures[0]);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (float channel : border)
        EXPECT_EQ(channel, 1.0f);
}

TEST_F(FramebufferTest, ColourWithDepthRenderbufferIsCompleteAndFollowsResizes) {
    Framebuffer<1> framebuffer(40, 30);
    framebuffer.AddColorAttachmentRGBA();
    framebuffer.AddDepthRenderbuffer();
    ASSERT_NE(framebuffer.rbo, 0u);
    // Complete reports a problem by printing it, so empty output is the sign of success.
    EXPECT_EQ(CaptureOutput([&] { framebuffer.Complete(); }), "");
    EXPECT_EQ(BoundFramebuffer(), 0);

    // A renderbuffer is not a texture, so Inspect cannot measure it. The lambda reads
    // framebuffer.rbo at each call and would therefore follow a resize that made a new
    // renderbuffer.
    auto renderbufferSize = [&] {
        GLint width = 0, height = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, framebuffer.rbo);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return std::pair(width, height);
    };
    EXPECT_EQ(renderbufferSize(), std::pair(40, 30));
    framebuffer.Resize(16, 9);
    EXPECT_EQ(renderbufferSize(), std::pair(16, 9));

    // Clear, Bind and Unbind: the image takes the clear colour, the viewport the size.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    // Clear uses the clear colour current at the time of the call, so the colour is set before it
    // and can be put back right after it. Clear also leaves 0 bound, which is why Bind is called
    // separately further down.
    framebuffer.Clear();
    glClearColor(0, 0, 0, 0);
    EXPECT_EQ(BoundFramebuffer(), 0);
    // (15, 8) is the last column and row of the 16 by 9 image, so the clear has to cover the whole
    // resized area.
    const Rgba cleared = ReadPixel(framebuffer, 15, 8);
    EXPECT_EQ(cleared.g, 255);
    framebuffer.Bind();
    GLint viewport[4] = {};
    // The viewport comes back as x, y, width, height, so entries 2 and 3 hold the size.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(framebuffer.fbo));
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 9);
    // Bind turns depth testing on and Unbind turns it off again, so code that draws after a pass
    // cannot count on it.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    framebuffer.Unbind();
    EXPECT_EQ(BoundFramebuffer(), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(FramebufferTest, ResizeToTheSameSizeKeepsTheImage) {
    // The editor's game view announces its size every frame, after the image was made.
    Framebuffer<1> framebuffer(20, 10);
    framebuffer.AddColorAttachmentRGBA();
    framebuffer.AddDepthRenderbuffer();
    framebuffer.Complete();
    // Red marks the existing storage. Allocating the texture again would lose it, so red at (3, 3)
    // after both resizes shows that neither touched the image.
    Fill(framebuffer, 1, 0, 0, 1);
    framebuffer.Resize(20, 10);
    framebuffer.Resize(0, 0);  // nothing GL could make
    EXPECT_EQ(framebuffer.width, 20);
    EXPECT_EQ(ReadPixel(framebuffer, 3, 3).r, 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FramebufferTest, IncompleteFramebufferSaysSoAndIsUsedAllTheSame) {
    Framebuffer<1> empty(8, 8);  // no attachment at all
    // The comparison is exact, newline included. The calls that follow show that the program
    // carries on after the message.
    EXPECT_EQ(CaptureOutput([&] { empty.Complete(); }), "Framebuffer not complete!\n");
    EXPECT_EQ(BoundFramebuffer(), 0);
    // The draw-buffer list is part of each framebuffer's state, so this one must be bound while it
    // is read. A new framebuffer object starts with GL_COLOR_ATTACHMENT0, so GL_NONE here shows
    // that Complete replaced the default.
    GLint drawBuffer = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, empty.fbo);
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(drawBuffer, GL_NONE) << "no colour attachment: an empty draw-buffer list";
}

TEST_F(FramebufferTest, DepthOnlyFramebufferDrawsIntoNoColourBuffer) {
    Framebuffer<1> framebuffer(8, 8);
    framebuffer.AddDepthAttachment();
    EXPECT_EQ(CaptureOutput([&] { framebuffer.Complete(); }), "");
}

TEST_F(FramebufferTest, BindTextureUsesTheGivenUnit) {
    Framebuffer<1> framebuffer(8, 8);
    framebuffer.AddColorAttachmentRGBA();
    // The arguments are the texture unit and then the attachment index. GL_TEXTURE_BINDING_2D
    // reports the active unit only, so the two checks together show that the texture sits on unit
    // 3.
    framebuffer.BindTexture(3, 0);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE3);
    EXPECT_EQ(bound, static_cast<GLint>(framebuffer.textures[0]));
    // Unbinds while unit 3 is still active. Switching to unit 0 first would leave the texture
    // bound on unit 3 for later tests.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

// A plain TEST without the fixture, so it checks for a display and creates the context itself.
TEST(FramebufferDeathTest, TextureIndexBeyondTheAttachmentsEndsTheProgram) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(HaveGLContext());
    // Nothing is attached, so index 1 lies beyond the count of 0.
    Framebuffer<1> framebuffer(4, 4);
    // The message goes to standard output; the child sends that to its standard error.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            framebuffer.GetTextureID(1);
        },
        "ID is too large\\.");
}

TEST_F(FramebufferTest, FullscreenQuadCoversTheViewportWithTextureCoordinates) {
    // A copy of a texture whose four quadrants differ comes out the same way up.
    Framebuffer<1> source(2, 2);
    source.AddColorAttachmentRGBA();
    // GL takes the first row as the bottom one: red and green lie at the bottom left and right,
    // blue and white above them.
    const unsigned char quadrants[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, source.textures[0]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, quadrants);
    // Two texels are stretched over twenty pixels. Linear filtering would blend the colours near
    // the middle, while nearest keeps each quadrant a flat 10 by 10 block.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    Framebuffer<1> target(20, 20);
    target.AddColorAttachmentRGBA();
    target.AddDepthRenderbuffer();
    target.Complete();

    // The shader paths are relative, so the working directory moves to the sample game for the
    // compilation and is put back for the tests that follow.
    const fs::path previous = fs::current_path();
    fs::current_path(fs::path(BRASK_SOURCE_DIR) / "SampleGame");
    BK::Asset::ShaderProgram copy("Resources\\Shaders\\screen.vert", "Resources\\Shaders\\screen.frag");
    EXPECT_EQ(CaptureOutput([&] { copy.Compile(); }), "");
    fs::current_path(previous);

    glClearColor(0, 0, 0, 0);
    target.Clear();
    target.Bind();
    glUseProgram(copy.id);
    glUniform1i(glGetUniformLocation(copy.id, "uScreenTexture"), 0);
    source.BindTexture(0, 0);
    // A triangle wound the wrong way would be culled, and its pixels would keep the black clear
    // colour.
    glEnable(GL_CULL_FACE);  // both triangles face the viewer
    target.DrawQuad();
    glDisable(GL_CULL_FACE);
    target.Unbind();

    // Each sample lies two pixels in from its corner, since 17 is 19 - 2, well clear of the seams
    // at 10.
    const Rgba bottomLeft = ReadPixel(target, 2, 2);
    const Rgba bottomRight = ReadPixel(target, 17, 2);
    const Rgba topLeft = ReadPixel(target, 2, 17);
    const Rgba topRight = ReadPixel(target, 17, 17);
    EXPECT_EQ(bottomLeft.r, 255) << bottomLeft;
    EXPECT_EQ(bottomRight.g, 255) << bottomRight;
    EXPECT_EQ(topLeft.b, 255) << topLeft;
    // 765 is 3 x 255, a sum only pure white reaches.
    EXPECT_EQ(topRight.r + topRight.g + topRight.b, 765) << topRight;
}

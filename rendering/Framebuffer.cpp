// Framebuffers: attachments, completeness, resizing and the full-screen quad.
#include "rendering/Framebuffer.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

#include "core/Assert.h"
#include "platform/Log.h"
#include "rendering/detail/ScreenQuad.h"

namespace BK {

namespace {

// The legacy clamp mode of the compatibility profile (not GL_CLAMP_TO_EDGE).
constexpr GLint LegacyClamp = 0x2900;

// Format and type that re-specify a texture of the given internal format; false for formats the
// framebuffer does not create.
bool TransferFormatOf(uint32_t internalFormat, GLenum& format, GLenum& type) {
    // Resize passes null pixels, so format and type only have to be a legal pair for the internal
    // format: GL_RGBA16F yields GL_RGBA with GL_FLOAT. On an unlisted format the outputs stay
    // unwritten.
    switch (internalFormat) {
        case GL_DEPTH_COMPONENT:
            format = GL_DEPTH_COMPONENT;
            type = GL_FLOAT;
            return true;
        case GL_RGB:
        case GL_RGBA:
            format = internalFormat;
            type = GL_UNSIGNED_BYTE;
            return true;
        case GL_RGBA32F:
        case GL_RGBA16F:
            format = GL_RGBA;
            type = GL_FLOAT;
            return true;
        case GL_RGB32F:
        case GL_RGB16F:
            format = GL_RGB;
            type = GL_FLOAT;
            return true;
        default:
            return false;
    }
}

// Acts on whichever texture is bound to the active unit, so the caller binds first.
void SetWrap(GLint mode) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

}  // namespace

template <uint32_t N>
Framebuffer<N>::Framebuffer(int32_t width, int32_t height) : width(width), height(height) {
    // Generating only reserves a name; the first bind creates the object. No storage exists yet:
    // the Add methods allocate it at the size stored here, and the new framebuffer stays bound on
    // return.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

template <uint32_t N>
Framebuffer<N>::~Framebuffer() {
    if (rbo != 0)
        glDeleteRenderbuffers(1, &rbo);
    for (uint32_t i = 0; i < count; ++i)
        glDeleteTextures(1, &textures[i]);
    if (fbo != 0)
        glDeleteFramebuffers(1, &fbo);
}

// Allocates a texture at the current size, attaches it and records it in slot `count`. Framebuffer
// and texture bindings end at 0, so a caller that wants to set more parameters has to bind the
// returned name again.
template <uint32_t N>
uint32_t Framebuffer<N>::AddTexture(uint32_t internalFormat, uint32_t format, uint32_t type, uint32_t attachment,
                                    int32_t wrap) {
    // Depth textures take a slot as well, so a Framebuffer<1> holds either one colour texture or
    // one depth texture.
    BK_ASSERT(count < N, "a framebuffer holds at most N texture attachments");
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
    // Only level 0 exists. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    SetWrap(wrap);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures[count] = texture;
    // Resize re-specifies the storage from this format, and Complete uses it to tell colour from
    // depth.
    formats[count] = internalFormat;
    ++count;
    return texture;
}

template <uint32_t N>
void Framebuffer<N>::AddColorAttachmentRGB() {
    // `count` is read before AddTexture increments it, so the texture in slot i sits at colour
    // attachment i, the pairing Complete relies on.
    AddTexture(GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_COLOR_ATTACHMENT0 + count, LegacyClamp);
}

template <uint32_t N>
void Framebuffer<N>::AddColorAttachmentRGBFloat(uint32_t internalFormat) {
    AddTexture(internalFormat, GL_RGB, GL_FLOAT, GL_COLOR_ATTACHMENT0 + count, LegacyClamp);
}

template <uint32_t N>
void Framebuffer<N>::AddColorAttachmentRGBA() {
    AddTexture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_COLOR_ATTACHMENT0 + count, LegacyClamp);
}

template <uint32_t N>
void Framebuffer<N>::AddColorAttachmentRGBAFloat(uint32_t internalFormat) {
    AddTexture(internalFormat, GL_RGBA, GL_FLOAT, GL_COLOR_ATTACHMENT0 + count, LegacyClamp);
}

template <uint32_t N>
void Framebuffer<N>::AddDepthAttachment() {
    AddTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT, LegacyClamp);
}

template <uint32_t N>
void Framebuffer<N>::AddShadowDepthAttachment() {
    // The border colour is texture state, so it survives the new storage Resize specifies. Depth 1
    // is the far end of the range.
    const uint32_t texture =
        AddTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT, GL_CLAMP_TO_BORDER);
    const GLfloat border[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // beyond the map: lit
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glBindTexture(GL_TEXTURE_2D, 0);
}

template <uint32_t N>
void Framebuffer<N>::AddDepthRenderbuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // A second call reuses the renderbuffer and only specifies its storage again.
    if (rbo == 0)
        glGenRenderbuffers(1, &rbo);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

template <uint32_t N>
void Framebuffer<N>::Complete() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The size is at least 1 because C++ has no zero-length arrays.
    GLenum buffers[N > 0 ? N : 1] = {};
    GLsizei used = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (formats[i] != GL_DEPTH_COMPONENT)
            buffers[used++] = GL_COLOR_ATTACHMENT0 + i;
    }
    // With depth alone `used` is 0, which turns colour output off. The list is stored in the
    // framebuffer object, so one call after the last attachment is enough.
    glDrawBuffers(used, buffers);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Platform::Log(Platform::LogLevel::Error, "Framebuffer not complete!\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

template <uint32_t N>
void Framebuffer<N>::Resize(int32_t newWidth, int32_t newHeight) {
    // Re-created storage has undefined contents; a view that announces an unchanged size every
    // frame must not lose the image it is about to show. GL refuses sizes that are not positive.
    if ((newWidth == width && newHeight == height) || newWidth <= 0 || newHeight <= 0)
        return;
    width = newWidth;
    height = newHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    for (uint32_t i = 0; i < count; ++i) {
        GLenum format = 0;
        GLenum type = 0;
        if (!TransferFormatOf(formats[i], format, type))
            continue;
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        // Specifying the same texture name again keeps its attachment, filters and wrap mode, so
        // IDs handed out earlier stay valid and Complete need not run again.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(formats[i]), width, height, 0, format, type, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Rendering reaches only the area all attachments share, so the depth storage has to grow with
    // the colour.
    if (rbo != 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, rbo);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

template <uint32_t N>
void Framebuffer<N>::BindTexture(uint32_t unit, uint32_t index) {
    // Looked up first, so a bad index aborts before any GL state changes. The chosen unit stays
    // active afterwards.
    const uint32_t texture = GetTextureID(index);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

template <uint32_t N>
void Framebuffer<N>::DrawQuad() {
    DrawFullscreenQuad();
}

template <uint32_t N>
uint32_t Framebuffer<N>::GetTextureID(uint32_t index) {
    if (index >= N) {
        Platform::Log(Platform::LogLevel::Error, "ID is too large.\n");
        // abort need not flush stdio buffers, so pending output could be lost.
        std::fflush(stdout);
        std::abort();
    }
    return textures[index];
}

template <uint32_t N>
void Framebuffer<N>::Clear() {
    // Ends with the default framebuffer bound, so call Bind after Clear, not before, when drawing
    // into this target.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

template <uint32_t N>
void Framebuffer<N>::Bind() {
    // The viewport is global state, not part of the framebuffer, so it is set on every bind.
    // Unbind leaves it at this size; drawing to the window needs its own glViewport.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
}

template <uint32_t N>
void Framebuffer<N>::Unbind() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
}

// The member templates are defined in this source file, so another N needs its own line here or it
// will not link.
template class Framebuffer<1>;

// Draws two triangles covering -1 to 1 on both axes; each vertex is x, y, u, v, so corner (1, -1)
// samples (1, 0). Program, textures and target are the caller's to bind.
void DrawFullscreenQuad() {
    // v = 0 at the bottom edge, as GL's textures and framebuffers are stored.
    static constexpr Rendering::Detail::QuadVertices vertices = {
        {-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {1, -1, 1, 0}, {1, 1, 1, 1},
    };
    // Zero means not created yet: the first call builds the quad, which needs a current GL
    // context, and later calls from every framebuffer share it.
    static GLuint vao = 0;
    static GLuint vbo = 0;
    if (vao == 0)
        Rendering::Detail::CreateQuad(vertices, vao, vbo);
    Rendering::Detail::DrawQuad(vao);
}

}  // namespace BK

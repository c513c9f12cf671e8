// Off-screen render targets: a GL framebuffer with up to N texture attachments (colour or depth)
// and an optional depth renderbuffer, all at one size, plus the full-screen quad every
// post-processing pass draws. The engine uses N = 1 (the FBOManager's six framebuffers and the
// scene renderer's shadow map). Every operation needs the GL context. Depends on OpenGL (epoxy).
#pragma once

#include <cstdint>

namespace BK {

class IFramebuffer {
public:
    // Deletes the renderbuffer, each attachment texture, then the framebuffer.
    virtual ~IFramebuffer() = default;

    // Each add binds the framebuffer, creates a texture of the framebuffer's size with no data and
    // linear filtering, attaches it, binds the window framebuffer again and records its format.
    // Colour textures and the plain depth texture use the legacy GL_CLAMP wrap mode.
    virtual void AddColorAttachmentRGB() = 0;
    virtual void AddColorAttachmentRGBFloat(uint32_t internalFormat) = 0;
    virtual void AddColorAttachmentRGBA() = 0;
    virtual void AddColorAttachmentRGBAFloat(uint32_t internalFormat) = 0;
    virtual void AddDepthAttachment() = 0;
    // As AddDepthAttachment, but clamped to a white border: outside the map nothing is in shadow.
    virtual void AddShadowDepthAttachment() = 0;
    virtual void AddDepthRenderbuffer() = 0;
    // Sets the draw buffers to the colour attachments and prints "Framebuffer not complete!"
    // when GL reports the framebuffer incomplete; it is used all the same.
    virtual void Complete() = 0;
    // Re-creates every attachment's storage at the new size (contents undefined afterwards).
    // The same size, or a size that is not positive, keeps the storage as it is.
    virtual void Resize(int32_t width, int32_t height) = 0;
    // Binds attachment `index`'s texture as GL_TEXTURE_2D on texture unit `unit`.
    virtual void BindTexture(uint32_t unit, uint32_t index) = 0;
    // DrawFullscreenQuad.
    virtual void DrawQuad() = 0;
    // The attachment's texture name; an index of N or more is a programming error and ends the program.
    virtual uint32_t GetTextureID(uint32_t index) = 0;
};

template <uint32_t N>
class Framebuffer : public IFramebuffer {
public:
    // Creates the GL framebuffer and leaves it bound; no attachment yet.
    Framebuffer(int32_t width, int32_t height);
    ~Framebuffer() override;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    void AddColorAttachmentRGB() override;
    void AddColorAttachmentRGBFloat(uint32_t internalFormat) override;
    void AddColorAttachmentRGBA() override;
    void AddColorAttachmentRGBAFloat(uint32_t internalFormat) override;
    void AddDepthAttachment() override;
    void AddShadowDepthAttachment() override;
    void AddDepthRenderbuffer() override;
    void Complete() override;
    void Resize(int32_t width, int32_t height) override;
    void BindTexture(uint32_t unit, uint32_t index) override;
    void DrawQuad() override;
    uint32_t GetTextureID(uint32_t index) override;

    // The three steps around every pass.
    // Binds the framebuffer, clears colour and depth with the current clear colour, binds the window's.
    void Clear();
    // Binds the framebuffer, sets the viewport to its size and enables the depth test.
    void Bind();
    // Binds the window framebuffer and disables the depth test.
    void Unbind();

    uint32_t fbo = 0;
    uint32_t rbo = 0;  // depth renderbuffer, 0 when there is none
    int32_t width = 0;
    int32_t height = 0;
    uint32_t textures[N] = {};
    uint32_t formats[N] = {};  // internal format of each attachment
    uint32_t count = 0;        // attachments added

private:
    // Creates a texture of the framebuffer's size with the wrap mode, attaches it and records its
    // format; returns its name.
    uint32_t AddTexture(uint32_t internalFormat, uint32_t format, uint32_t type, uint32_t attachment, int32_t wrap);
};

extern template class Framebuffer<1>;

// Draws the quad covering the viewport: two counter-clockwise triangles, attribute 0 the
// position and attribute 1 the texture coordinate. Binds no program and no texture. Its vertex
// array is created on the first call and kept for the process.
void DrawFullscreenQuad();

}  // namespace BK

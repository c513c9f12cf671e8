// UI text: fonts, outlines and glyph quads.
//
// Sections: font paths, font loading, outlines, drawing.
#include "rendering/UITextRenderSystem.h"

#include <epoxy/gl.h>
#include <freetype/freetype.h>  // FT_FREETYPE_H by name: the layer check reads no macro include
#include <ft2build.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assets/AssetManager.h"
#include "assets/FileBytes.h"
#include "components/CameraComponent.h"
#include "components/UITextComponent.h"
#include "components/UITransformComponent.h"
#include "ecs/World.h"
#include "platform/Log.h"
#include "platform/Path.h"
#include "reflection/TypeId.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/Uniforms.h"

namespace BK::System {

using Component::UITextComponent;
using Component::UITransformComponent;
using namespace Rendering;

namespace {

// Turns font files into per-glyph textures and draws each text as a row of textured quads. Update
// passes every active text through SetFont, which loads an unknown font into the fonts map and
// then has PrepareOutline add the outline images for the text's width. DrawText finds the same
// font again through the fontKey those calls stored in the component, so it must run after them.
// It also relies on Update for the framebuffer, blending and projection. An outlined text is drawn
// twice, outline first, from images of equal size, so both passes share one layout.
const std::string VertexPath = "Resources\\Shaders\\text.vert";
const std::string FragmentPath = "Resources\\Shaders\\text.frag";

// An open FreeType face at the glyph size; closes both on destruction.
class FontFace {
public:
    // A failure at any step leaves face null, which is what IsOpen reports; the destructor then
    // frees only what was made.
    explicit FontFace(const std::string& path) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        // Read through the guarded read, as every asset is; FreeType reads the bytes in place.
        if (!Asset::ReadFileBytes(Platform::NativePath(path), bytes) ||
            FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
            face = nullptr;
            return;
        }
        // Width 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(face, 0, UITextRenderSystem::PixelsPerEm);
        // Glyph images are tightly packed single bytes. With GL's default alignment of 4, a row 70
        // bytes wide would be read as 72 and the image would shear. UploadGlyphImage depends on
        // this setting, so a FontFace has to be opened before any upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    // The face goes before the library that made it. The bytes are a member, so they are released
    // only after this body has closed the face reading them.
    ~FontFace() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool IsOpen() const { return face != nullptr; }
    // The rendered glyph of a character code, or null when it does not load.
    FT_GlyphSlot Load(unsigned long code) const {
        // FreeType keeps one glyph slot per face, so the next Load overwrites this result: callers
        // must copy the bitmap and metrics out first.
        return FT_Load_Char(face, code, FT_LOAD_RENDER) == 0 ? face->glyph : nullptr;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes;  // the file, alive as long as the face
};

// The 8-bit pixel of a rendered bitmap at (row, column); pitch may be wider than the width.
unsigned char BitmapPixel(const FT_Bitmap& bitmap, uint32_t row, uint32_t column) {
    return bitmap.buffer[static_cast<size_t>(row) * static_cast<size_t>(std::abs(bitmap.pitch)) + column];
}

// Makes a one-channel texture from width * height bytes and hands its ownership to the caller. The
// texture is left bound; the callers unbind once after their loop.
uint32_t UploadGlyphImage(const std::vector<unsigned char>& image, int32_t width, int32_t height) {
    uint32_t texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, image.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // No mipmaps are uploaded, and GL's default minifying filter needs them: without this line the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Font paths

std::string UITextRenderSystem::NormalizeFontPath(const std::string& path) {
    // "menu" becomes "Resources\Fonts\menu.ttf". A path that is already normalised comes back
    // unchanged, which matters because Update feeds the stored font_path through here again each
    // frame.
    std::string normalized = path;
    if (normalized.find("Resources\\") == std::string::npos)
        normalized = "Resources\\Fonts\\" + normalized;
    if (normalized.find(".ttf") == std::string::npos)
        normalized += ".ttf";
    return normalized;
}

int32_t UITextRenderSystem::FontId(const std::string& normalizedPath) {
    return Reflection::TypeIdOf(normalizedPath);
}

// ---------------------------------------------------------------------------------------------
// Font loading

UITextComponent* UITextRenderSystem::AssignFont(Entity entity, const std::string& path) {
    if (path.empty())
        return nullptr;
    auto [text, found] = mWorld->TryGetComponent<UITextComponent>(entity);
    if (!found)
        return nullptr;
    // The path and the key are written together, so that fontKey always belongs to the font_path
    // beside it.
    text->font_path = NormalizeFontPath(path);
    text->fontKey = FontId(text->font_path);
    return text;
}

// The path is taken by value because Update passes the component's own font_path, which AssignFont
// rewrites.
void UITextRenderSystem::SetFont(Entity entity, std::string path) {
    UITextComponent* text = AssignFont(entity, path);
    if (!text)
        return;
    const std::string normalized = text->font_path;
    const int32_t id = text->fontKey;
    // On later frames the id is already known and the whole loading block is skipped.
    if (!fonts.contains(id)) {
        // The entry stays, empty, when the file does not open: the font is tried once.
        Font& font = fonts[id];
        // Decided before the face is built, so a path that leaves the game folder is not handed to
        // the file read.
        const bool inside = Platform::StaysInside(normalized);
        FontFace face(inside ? normalized : std::string());
        if (!inside) {
            Platform::Log(Platform::LogLevel::Error,
                          "UI text: the font \"%s\" leaves the game folder; its texts are not drawn.\n",
                          normalized.c_str());
        } else if (!face.IsOpen()) {
            Platform::Log(Platform::LogLevel::Error,
                          "UI text: the font \"%s\" could not be opened; its texts are not drawn.\n",
                          normalized.c_str());
        } else {
            for (unsigned long code = 0; code < 128; ++code) {
                FT_GlyphSlot slot = face.Load(code);
                // A code that does not load gets no entry, and DrawText then skips it without
                // moving on.
                if (!slot)
                    continue;
                const FT_Bitmap& bitmap = slot->bitmap;
                // A bitmap 40 pixels wide gives an image 100 wide. A glyph without pixels, such as
                // a space, still gets a blank 60 by 60 image and keeps its advance.
                const int32_t width = static_cast<int32_t>(bitmap.width) + 2 * Margin;
                const int32_t height = static_cast<int32_t>(bitmap.rows) + 2 * Margin;
                std::vector<unsigned char> image(static_cast<size_t>(width) * height, 0);
                // Copied pixel by pixel because the rows of source and image differ in length. In
                // an image 100 wide, bitmap pixel (0, 0) lands at index 30 * 100 + 30 = 3030.
                for (uint32_t row = 0; row < bitmap.rows; ++row)
                    for (uint32_t column = 0; column < bitmap.width; ++column)
                        image[(row + Margin) * static_cast<size_t>(width) + column + Margin] =
                            BitmapPixel(bitmap, row, column);
                Glyph glyph;
                glyph.size = {static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows)};
                glyph.bearing = {slot->bitmap_left, slot->bitmap_top};
                glyph.advance = static_cast<uint32_t>(slot->advance.x);
                glyph.texture = UploadGlyphImage(image, width, height);
                font.glyphs.emplace(static_cast<char>(code), std::move(glyph));
            }
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // Made with the first font tried, even one that did not open. All texts share this one
        // quad buffer.
        if (quadVao == 0) {
            glGenVertexArrays(1, &quadVao);
            glGenBuffers(1, &quadVbo);
            glBindVertexArray(quadVao);
            glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
            glBufferData(GL_ARRAY_BUFFER, sizeof(float) * 6 * 4, nullptr, GL_DYNAMIC_DRAW);
            glEnableVertexAttribArray(0);
            // One attribute carries position and texture coordinates as (x, y, u, v). The vertex
            // array remembers the buffer, not its storage, so DrawText may give the buffer new
            // storage without setting this again.
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindVertexArray(0);
        }
    }
    // Called for known fonts too, since the text's outline width may have changed since the last
    // call.
    PrepareOutline(entity, path);
}

// ---------------------------------------------------------------------------------------------
// Outlines

void UITextRenderSystem::PrepareOutline(Entity entity, const std::string& path) {
    UITextComponent* text = AssignFont(entity, path);
    if (!text)
        return;
    const std::string normalized = text->font_path;
    const int32_t id = text->fontKey;
    auto entry = fonts.find(id);
    // Outlines are added only to a font SetFont has already entered; this method does not load
    // one.
    if (entry == fonts.end())
        return;
    Font& font = entry->second;
    // A stored width past the margin is drawn as the widest outline the glyph images hold.
    text->outline_width = std::min(text->outline_width, MaxOutlineWidth);
    const int32_t reach = static_cast<int32_t>(text->outline_width);
    // The width is marked before the work starts, so a width that fails below is not tried again
    // every frame. A width already in the set ends the call here.
    if (!font.outlineWidths.insert(reach).second)
        return;
    if (font.glyphs.empty())
        return;
    // SetFont's face is closed by the time a new width turns up, so the file is opened again and
    // the glyphs are rendered afresh.
    FontFace face(normalized);
    if (!face.IsOpen())
        return;
    for (unsigned long code = 0; code < 128; ++code) {
        auto glyph = font.glyphs.find(static_cast<char>(code));
        FT_GlyphSlot slot = face.Load(code);
        if (!slot || glyph == font.glyphs.end())
            continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int32_t width = static_cast<int32_t>(bitmap.width) + 2 * Margin;
        const int32_t height = static_cast<int32_t>(bitmap.rows) + 2 * Margin;
        std::vector<unsigned char> image(static_cast<size_t>(width) * height, 0);
        // Keeps the brightest value written to a pixel, so overlapping stamps do not depend on
        // their order and a faint edge pixel cannot darken a solid one.
        auto raise = [&](int32_t row, int32_t column, unsigned char value) {
            if (row < 0 || row >= height || column < 0 || column >= width)
                return;
            unsigned char& pixel = image[static_cast<size_t>(row) * width + column];
            pixel = std::max(pixel, value);
        };
        for (int32_t j = 0; j < static_cast<int32_t>(bitmap.rows); ++j) {
            for (int32_t k = 0; k < static_cast<int32_t>(bitmap.width); ++k) {
                const unsigned char v = BitmapPixel(bitmap, j, k);
                if (v == 0)
                    continue;
                // Each lit pixel is spread over a square with its own coverage value. The offsets
                // run from 0 to reach - 1 in four directions: reach 3 gives a 5 by 5 square. At
                // the widest reach of 30 the farthest offset is 29, so a pixel in bitmap column 0
                // gets to image column 30 - 29 = 1 and still fits the margin.
                for (int32_t l = 0; l < reach; ++l) {
                    for (int32_t m = 0; m < reach; ++m) {
                        raise(Margin + j + l, Margin + k + m, v);
                        raise(Margin + j + l, Margin + k - m, v);
                        raise(Margin + j - l, Margin + k + m, v);
                        raise(Margin + j - l, Margin + k - m, v);
                    }
                }
            }
        }
        glyph->second.outlineTextures[reach] = UploadGlyphImage(image, width, height);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing

UITextRenderSystem::~UITextRenderSystem() {
    // The maps hold plain GL names, which nothing releases when the maps are destroyed, so every
    // texture is deleted by hand first.
    for (auto& [id, font] : fonts) {
        for (auto& [code, glyph] : font.glyphs) {
            for (auto& [width, texture] : glyph.outlineTextures)
                glDeleteTextures(1, &texture);
            if (glyph.texture != 0)
                glDeleteTextures(1, &glyph.texture);
        }
    }
    if (quadVbo != 0)
        glDeleteBuffers(1, &quadVbo);
    if (quadVao != 0)
        glDeleteVertexArrays(1, &quadVao);
}

void UITextRenderSystem::Init() {
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    if (!assets)
        return;
    assets->LoadShaderProgram(VertexPath, FragmentPath, "");
    program = assets->GetShaderProgram(VertexPath + FragmentPath);
}

void UITextRenderSystem::Update(float) {
    Manager::FBOManager* fbo = Manager::FBOManager::Current();
    if (!fbo)
        return;
    Math::Mat4 projection(0.0f);
    if (auto cameras = mWorld->GetSystem<CameraSystem>())
        if (auto [camera, found] = mWorld->TryGetComponent<Component::CameraComponent>(cameras->activeCamera); found)
            projection = camera->orthoProjection;

    glEnable(GL_BLEND);
    // Plain alpha blending: the text colour is weighted by its alpha here, unlike in the UI image
    // pass, which expects premultiplied colour.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    UseProgram(program);
    SetMat4(program, "projection", projection);

    std::vector<Entity> order(mEntities.begin(), mEntities.end());
    std::sort(order.begin(), order.end(), [this](Entity a, Entity b) {
        return mWorld->GetComponent<UITransformComponent>(a).layer <
               mWorld->GetComponent<UITransformComponent>(b).layer;
    });
    Framebuffer<1>* scene = fbo->GetFramebuffer(0);
    scene->Bind();
    for (Entity entity : order) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        // Run every frame, so a changed font path or outline width takes effect at the next draw.
        // It must come before the drawing because it writes fontKey and limits outline_width.
        SetFont(entity, mWorld->GetComponent<UITextComponent>(entity).font_path);
        const auto& text = mWorld->GetComponent<UITextComponent>(entity);
        const auto& transform = mWorld->GetComponent<UITransformComponent>(entity);
        // The outline goes first so that the text colour covers its inside.
        if (text.outline_width != 0)
            DrawText(text, transform, true);
        DrawText(text, transform, false);
    }
    scene->Unbind();
    glDepthMask(GL_TRUE);
}

void UITextRenderSystem::DrawText(const UITextComponent& text, const UITransformComponent& transform, bool outline) {
    UseProgram(program);
    SetColor(program, "textColor", outline ? text.outline_color : text.text_color);
    glActiveTexture(GL_TEXTURE0);
    if (quadVao == 0)
        return;  // no font was ever loaded
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);

    static const Font empty;
    // Looked up with find, as operator[] would insert an empty entry and SetFont would then take
    // the font as already tried. An unknown key draws nothing.
    auto entry = fonts.find(text.fontKey);
    const Font& font = entry != fonts.end() ? entry->second : empty;
    auto glyphOf = [&font](char c) -> const Glyph* {
        // Bytes of 128 and above, such as those of multi-byte UTF-8 characters, have no entry and
        // are skipped.
        auto found = font.glyphs.find(c);
        return found != font.glyphs.end() ? &found->second : nullptr;
    };

    float x = transform.screenPosition.x;
    float y = transform.screenPosition.y;
    const float sx = transform.screenScale.x;
    const float sy = transform.screenScale.y;

    // The first pass only measures: the total advance in 1/64 pixel, and the highest glyph top
    // above the baseline, at least 0.
    uint32_t advances = 0;
    int32_t top = 0;
    for (char c : text.text) {
        if (const Glyph* g = glyphOf(c)) {
            advances += g->advance;
            top = std::max(top, g->bearing[1]);
        }
    }
    // Shifting by 6 turns 1/64 pixels into pixels, and by 7 into half of that. A total of 12800
    // moves the start left by 100 pixels for anchor 1 and by 200 for anchor 2, before scaling;
    // other values start at the position itself.
    if (transform.h_anchor == 1)
        x -= static_cast<float>(advances >> 7) * sx;
    else if (transform.h_anchor == 2)
        x -= static_cast<float>(advances >> 6) * sx;
    // Anchor 0 lowers the baseline by the full height, so the highest glyph top meets the
    // position; anchor 1 lowers it by half, and other values keep the baseline there.
    if (transform.v_anchor == 1)
        y -= static_cast<float>(top >> 1) * sy;
    else if (transform.v_anchor == 0)
        y -= static_cast<float>(top) * sy;

    // Limited as in PrepareOutline, because the result is the key its textures were stored under.
    const int32_t outlineWidth = static_cast<int32_t>(std::min(text.outline_width, MaxOutlineWidth));
    // Every glyph's quad goes up in one upload; rewriting one small buffer per glyph made the driver
    // copy the buffer for each draw still pending on it.
    glyphQuads.clear();
    // The two lists run in step: texture i belongs to vertices 6 * i to 6 * i + 5.
    glyphTextures.clear();
    for (char c : text.text) {
        const Glyph* g = glyphOf(c);
        if (!g)
            continue;
        // The quad covers the margin too, so it starts one margin outside the glyph. With x 100,
        // bearing 10 and scale 0.5, left is 100 + 5 - 15 = 90; a bitmap 40 wide then ends at 90 +
        // 100 * 0.5 = 140.
        const float left = x + static_cast<float>(g->bearing[0]) * sx - Margin * sx;
        const float bottom = y - static_cast<float>(g->size[1] - g->bearing[1]) * sy - Margin * sy;
        const float right = left + static_cast<float>(g->size[0] + 2 * Margin) * sx;
        const float upper = bottom + static_cast<float>(g->size[1] + 2 * Margin) * sy;
        // Two triangles, with v = 0 on the upper edge because the bitmap's top row was uploaded
        // first.
        glyphQuads.insert(glyphQuads.end(), {left, upper, 0, 0, left,  bottom, 0, 1, right, bottom, 1, 1,
                                             left, upper, 0, 0, right, bottom, 1, 1, right, upper,  1, 0});
        uint32_t texture = g->texture;
        if (outline) {
            auto found = g->outlineTextures.find(outlineWidth);
            // A missing outline still adds an entry, texture 0, to keep the lists in step.
            texture = found != g->outlineTextures.end() ? found->second : 0;
        }
        glyphTextures.push_back(texture);
        // The pen moves by whole pixels: an advance of 8550 gives 133. Both passes step alike, so
        // outline and text stay aligned.
        x += static_cast<float>(g->advance >> 6) * sx;
    }
    if (!glyphTextures.empty()) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(glyphQuads.size() * sizeof(float)), glyphQuads.data(),
                     GL_STREAM_DRAW);
        // Each glyph has its own texture, so each needs its own draw call.
        for (size_t i = 0; i < glyphTextures.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, glyphTextures[i]);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace BK::System

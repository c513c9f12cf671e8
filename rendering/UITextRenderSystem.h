// UI text: one line per entity, drawn once per frame into the scene framebuffer (FBOManager
// framebuffer 0), lowest layer first, aligned by the element's anchors, in its text colour over an
// optional outline. Fonts are rasterised with FreeType at 256 pixels per em for the character
// codes 0 to 127, one GL texture per glyph with a 30-pixel margin on every side; outline glyphs
// are the glyph bitmaps dilated once per font and outline width. Fonts load on first use and stay
// for the run. Frame list, signature {ObjectComponent, UITransformComponent, UITextComponent},
// after the video renderer and before the UI images.
// Init needs the GL context and the AssetManager (the text program).
// Depends on ecs/World.h, the UI components, the camera system, the FBOManager and FreeType
// (in the source only).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::Asset {
class ShaderProgram;
}
namespace BK::Component {
struct UITextComponent;
struct UITransformComponent;
}  // namespace BK::Component

namespace BK::System {

class UITextRenderSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    static constexpr int32_t PixelsPerEm = 256;
    static constexpr int32_t Margin = 30;  // empty pixels around each glyph, room for the outline
    static constexpr uint32_t MaxOutlineWidth = 30;

    struct Glyph {
        std::array<int32_t, 2> size{};     // bitmap width and rows, without the margin
        std::array<int32_t, 2> bearing{};  // bitmap left and top
        uint32_t advance = 0;              // 1/64 pixel
        uint32_t texture = 0;
        std::map<int32_t, uint32_t> outlineTextures;  // by outline width
    };
    struct Font {
        std::map<char, Glyph> glyphs;
        std::set<int32_t> outlineWidths;  // prepared, even when no glyph loaded
    };

    UITextRenderSystem() = default;
    // Deletes the glyph textures and the quad (the engine releases its systems while the GL
    // context exists).
    ~UITextRenderSystem() override;
    UITextRenderSystem(const UITextRenderSystem&) = delete;
    UITextRenderSystem& operator=(const UITextRenderSystem&) = delete;

    void Init() override;
    // Draws every active text; the step is not used.
    void Update(float deltaTime) override;
    void Exit() override {}

    // "Resources\Fonts\" in front when the path names no resource folder, ".ttf" behind when it
    // has none (both tests case-sensitive).
    static std::string NormalizeFontPath(const std::string& path);
    // FNV-1a of the normalised path after its last ':', ASCII capitals lowered.
    static int32_t FontId(const std::string& normalizedPath);

    // Writes the normalised path and its id into the entity's text, loads the font when it is
    // new and prepares the outline of the text's width. An empty path does nothing.
    void SetFont(Entity entity, std::string path);
    void PrepareOutline(Entity entity, const std::string& path);
    void DrawText(const Component::UITextComponent& text, const Component::UITransformComponent& transform,
                  bool outline);

    Asset::ShaderProgram* program = nullptr;  // text.vert + text.frag, not owned
    std::map<int32_t, Font> fonts;            // owns the glyph textures, kept while the system lives
    uint32_t quadVao = 0;
    uint32_t quadVbo = 0;
    // Scratch of DrawText, kept so that a frame allocates nothing: six (x, y, u, v) per glyph.
    std::vector<float> glyphQuads;
    std::vector<uint32_t> glyphTextures;

private:
    // Writes the normalised path and its id into the entity's text and returns the text; null,
    // with nothing written, for an empty path or an entity without a text.
    Component::UITextComponent* AssignFont(Entity entity, const std::string& path);
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::UITextRenderSystem)

// The inspector's drop handlers for files dragged from the asset browser, and the asset-slot rows
// that use them.
#include <imgui.h>

#include <cstring>
#include <string>

#include "assets/AssetManager.h"
#include "assets/Mesh.h"
#include "assets/Texture.h"
#include "components/MonoComponent.h"
#include "components/RendererComponent.h"
#include "components/VideoRendererComponent.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/windows/Inspector.h"
#include "managers/FileManager.h"
#include "rendering/UITextRenderSystem.h"
#include "scripting/MonoSystem.h"

namespace BK::Editor {

// A function-local static, so the text survives between frames and every caller edits the same
// array. The empty braces zero it, which makes it a valid empty C string before the first drop.
std::array<char, 1024>& FileNameText() {
    static std::array<char, 1024> text{};
    return text;
}

std::array<char, 1024>& VideoPathText() {
    static std::array<char, 1024> text{};
    return text;
}

const Manager::BaseFileObject* Inspector::DroppedFile(const ImGuiPayload* payload) {
    // The payload carries a pointer to the file object, not the object itself. A size other than
    // that of one pointer means something else was dragged, and the handlers below treat the null
    // result as no drop.
    if (!payload || !payload->Data || payload->DataSize != static_cast<int>(sizeof(Manager::BaseFileObject*)))
        return nullptr;
    const Manager::BaseFileObject* file = nullptr;
    // Copied bytewise because the payload is an untyped buffer with no alignment to rely on. Only
    // the pointer is copied, not the file object.
    std::memcpy(&file, payload->Data, sizeof(file));
    return file;
}

namespace {

Manager::AssetManager* Assets() {
    return Manager::AssetManager::Current();
}

}  // namespace

void Inspector::OnPathDropped(Inspector*, const ImGuiPayload* payload, void* path) {
    if (const auto* file = DroppedFile(payload); file && path)
        *static_cast<std::string*>(path) = file->relativePath;
}

// The slot arrives as void*, so the caller must pass the address of a Texture pointer. Without a
// file, a slot or a current asset manager the old texture stays.
void Inspector::OnTextureDropped(Inspector*, const ImGuiPayload* payload, void* slot) {
    if (const auto* file = DroppedFile(payload); file && slot && Assets())
        *static_cast<Asset::Texture**>(slot) = Assets()->GetTexture(file->relativePath);
}

void Inspector::OnSpriteDropped(Inspector*, const ImGuiPayload* payload, void* slot) {
    if (const auto* file = DroppedFile(payload); file && slot && Assets())
        *static_cast<Asset::Sprite**>(slot) = Assets()->GetSprite(file->relativePath);
}

void Inspector::OnFontDropped(Inspector* inspector, const ImGuiPayload* payload, void* fontPath) {
    const auto* file = DroppedFile(payload);
    if (!file || !fontPath)
        return;
    *static_cast<std::string*>(fontPath) = file->relativePath;
    // The path is already stored by now, so it changes even when there is no world or text system
    // to apply the font to.
    BKCS::World* world = inspector ? inspector->FrameWorld() : nullptr;
    if (!world)
        return;
    if (const auto text = world->GetSystem<System::UITextRenderSystem>())
        text->SetFont(inspector->currentEntity, file->relativePath);
}

void Inspector::OnModelDropped(Inspector*, const ImGuiPayload* payload, void* slot) {
    if (const auto* file = DroppedFile(payload); file && slot && Assets())
        *static_cast<Asset::Mesh**>(slot) = Assets()->GetModel(file->relativePath);
}

void Inspector::OnVideoDropped(Inspector*, const ImGuiPayload* payload, void* video) {
    const auto* file = DroppedFile(payload);
    if (file && video && file->relativePath.find(".mp4") != std::string::npos)
        static_cast<Component::VideoRendererComponent*>(video)->SetVideo(file->relativePath);
}

void Inspector::OnFileNameDropped(Inspector*, const ImGuiPayload* payload, void*) {
    const auto* file = DroppedFile(payload);
    if (!file)
        return;
    // The field is edited as 512 bytes: a longer path is cut to fit.
    std::array<char, 1024>& text = FileNameText();
    // A path of 600 bytes keeps its first 511, and the terminator goes to index 511; an empty path
    // puts it at index 0.
    const std::size_t length = std::min<std::size_t>(file->path.size(), 511);
    std::memcpy(text.data(), file->path.data(), length);
    text[length] = '\0';
}

void Inspector::OnScriptDropped(Inspector* inspector, const ImGuiPayload* payload, void* mono) {
    const auto* file = DroppedFile(payload);
    BKCS::World* world = inspector ? inspector->FrameWorld() : nullptr;
    if (!file || !mono || !world)
        return;
    // The class name is the file name up to its first dot: Player.cs gives Player. Without a dot,
    // find returns npos and substr keeps the whole name.
    const std::string className = file->name.substr(0, file->name.find('.'));
    auto& component = *static_cast<Component::MonoComponent*>(mono);
    // Checked before a script object is created, so dropping the same script twice leaves the
    // existing instance and its flags alone.
    if (component.scripts.count(className) > 0)
        return;
    const auto scripts = world->GetSystem<System::MonoSystem>();
    if (!scripts)
        return;
    const Scripting::ScriptInstance instance = scripts->CreateScriptObject(className);
    if (!instance.object)
        return;
    // The three maps share the class name as key and are filled together after the last early
    // return, so a failed drop adds to none of them.
    component.scripts.emplace(className, instance);
    component.enabled.emplace(className, true);
    component.activeChanged.emplace(className, false);
}

void Inspector::DrawTextureSlot(const char* label, Asset::Texture*& slot) {
    ImGui::TextUnformatted(label);
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    bool selected = false;
    // OnTextureDropped writes through this address, so slot must refer to storage that still
    // exists when the drop is delivered.
    EditorWidgets::SelectableDrop(slot ? slot->path : std::string(), &selected, ImVec2(0.0f, 0.0f),
                                  &Inspector::OnTextureDropped, this, "File", &slot, label);
}

void Inspector::DrawMeshSlot(const char* label, Component::RendererComponent& renderer) {
    ImGui::TextUnformatted(label);
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    bool selected = false;
    // The address must match the Mesh** cast in OnModelDropped; the compiler cannot check it
    // through void*.
    EditorWidgets::SelectableDrop(renderer.mesh ? renderer.mesh->path : std::string(), &selected, ImVec2(0.0f, 0.0f),
                                  &Inspector::OnModelDropped, this, "File", &renderer.mesh, label);
}

}  // namespace BK::Editor

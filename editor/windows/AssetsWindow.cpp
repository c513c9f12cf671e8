// The file browser window.
#include "editor/windows/AssetsWindow.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "assets/AssetManager.h"
#include "assets/Texture.h"
#include "core/EditorHooks.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "engine/GameWindow.h"
#include "managers/FileManager.h"
#include "platform/Path.h"

namespace BK::Editor {

namespace {

// Draws the file browser on top of the file manager's tree. In each frame Update fetches the
// manager, then the path row, the folder column and the file column read its current folder
// through a weak pointer, so a folder that has gone simply leaves its column empty. Clicks go
// straight to the manager, and filesystem errors from refreshing, leaving or deleting come back as
// notifications through ReadingFolders. Between frames the window carries the dragged entry, the
// copy dialog's text and the image paths already asked for once. Update needs an ImGui frame under
// way.
constexpr const char* CopyDialogTitle = "Copy File##dialog";

// Hands out a borrowed pointer; the game window keeps the ownership. Callers fetch it again when
// they need it and test it for null, so no stale manager is kept across frames or in a queued
// question.
Manager::FileManager* Files() {
    return Engine::GameWindow::Instance()->fileManager.get();
}

bool IsImage(const Manager::BaseFileObject& file) {
    return file.IsKind(Manager::FileKind::Jpg) || file.IsKind(Manager::FileKind::Png) ||
           file.IsKind(Manager::FileKind::Dds);
}

void Notify(const std::string& message) {
    if (CurrentEditor())
        CurrentEditor()->PushPopUpNotification(message);
}

// A folder that can no longer be listed (removed or made unreadable on disk) is told to the user;
// the editor goes on with what the tree holds.
template <class F>
bool ReadingFolders(F&& step) {
    // Only filesystem_error is caught; another kind of exception passes through. The result says
    // whether the step ran to its end, not whether it achieved anything, which is why the delete
    // question keeps its own removed flag.
    try {
        step();
        return true;
    } catch (const std::filesystem::filesystem_error& failure) {
        Notify("Folder \"" + failure.path1().string() + "\" cannot be read: " + failure.code().message());
        return false;
    }
}

}  // namespace

AssetsWindow::AssetsWindow(std::string rootFolderName) : ImGuiWindows(true), rootFolder(std::move(rootFolderName)) {}

void AssetsWindow::Update(std::shared_ptr<BKCS::World>&) {
    // The dragged entry is held through the frame that delivers the drop; the frame after it
    // finds no drag under way.
    if (!ImGui::GetDragDropPayload())
        dragged_.reset();

    // A size the dock layout has set for this frame stays.
    if (!(ImGui::GetCurrentContext()->NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSize))
        ImGui::SetNextWindowSize(ImVec2(650.0f, 0.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(Windows::AssetsWindow.title, &open, 0)) {
        const float width = ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x;
        const float height = ImGui::GetWindowHeight();
        Manager::FileManager* files = Files();
        // In the frame of the click only this button is drawn. The rest of the window returns in
        // the next frame and then reads the refreshed folder.
        if (EditorWidgets::Button("Refresh Assets", "Refresh", EditorWidgets::NextColumn)) {
            convertedThumbnails_.clear();
            if (files)
                ReadingFolders([files] { files->RefreshFolder(files->current); });
        } else {
            EditorWidgets::Checkbox("Show Images", &showImages, EditorWidgets::NextColumn);
            CopyFileButton();
            ImGui::Text("Path: %s", files ? files->currentRelativePath.c_str() : "");
            EditorWidgets::Layout(EditorWidgets::EndRow);
            DrawDirectories();
            EditorWidgets::SectionSeparator();
            ImGui::BeginChild("BrowserScrollingRegion", ImVec2(width, height), false,
                              ImGuiWindowFlags_HorizontalScrollbar);
            ImGui::Columns(2, "FolderColumns", true);
            ImGui::SetColumnOffset(1, ImGui::GetColumnOffset(0) + FolderColumnWidth(width));
            DrawFolders();
            ImGui::NextColumn();
            // Boundary 2 is the right edge of the files' column. With a width of 600 and a folder
            // column of 180 it lies at 180 + 420 = 600; a wider folder column pushes it past the
            // width, and the child window's horizontal scrollbar covers the rest.
            ImGui::SetColumnOffset(2, ImGui::GetColumnOffset(1) + 0.7f * width);
            DrawFiles();
            ImGui::EndChild();
        }
    }
    // ImGui wants End for a Begin that returned false too, as for a collapsed window, so this
    // stands outside the branch.
    ImGui::End();
}

// The dialog is submitted in every frame, not just after a click, because an ImGui popup stays
// open only while it is submitted. OpenPopup and BeginPopupModal must see the same ID stack, so
// both are called at the same level here.
void AssetsWindow::CopyFileButton() {
    if (EditorWidgets::Button("", "Copy File", EditorWidgets::None)) {
        copySource_.fill('\0');
        ImGui::OpenPopup(CopyDialogTitle);
    }
    DrawCopyDialog();
}

// The dialog yields one existing file's path; the file manager copies it in under its own name
// (never overwriting, the name checked) and the folder is listed again on the next "Refresh".
void AssetsWindow::DrawCopyDialog() {
    if (!ImGui::BeginPopupModal(CopyDialogTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::TextUnformatted("File to copy into the current folder:");
    // The focus is set only in the dialog's first frame; set in each one, it would keep pulling
    // the keyboard back from the buttons.
    if (ImGui::IsWindowAppearing())
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(400.0f);
    bool copy =
        ImGui::InputText("##CopySource", copySource_.data(), copySource_.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    ItemRegistry::Record("Copy Source");
    // The |= draws the button even when Enter has already set copy; a short-circuiting || would
    // drop it from that frame.
    copy |= ImGui::Button("Copy");
    ItemRegistry::Record("Copy");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    ItemRegistry::Record("Cancel");
    if (copy) {
        const std::string source(copySource_.data());
        // Passing an error code keeps the check from throwing: a path that is missing or cannot be
        // reached counts as no file and gets the same message.
        std::error_code error;
        if (source.empty()) {
            // Nothing chosen: nothing copied.
        } else if (!std::filesystem::is_regular_file(Platform::NativePath(source), error)) {
            Notify("No file \"" + source + "\" to copy");
        } else if (Manager::FileManager* files = Files()) {
            try {
                files->CopyFileIn(source);
            } catch (const std::filesystem::filesystem_error& failure) {
                Notify(std::string("Copy failed: ") + failure.code().message());
            }
        }
    }
    // An attempt closes the dialog whatever its outcome, also with an empty path; failures are
    // told by notification.
    if (copy || cancel)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void AssetsWindow::DrawDirectories() {
    ImGui::Text("Directories");
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    EditorWidgets::ColumnOffset() += 50.0f;
    Manager::FileManager* files = Files();
    if (files) {
        // The walk goes over the path as it was when the row started, even after a button left it.
        const uint64_t depth = files->depth;
        uint64_t shown = 0;
        for (const std::string& element : Platform::PathElements(files->currentRelativePath)) {
            if (element.empty())
                continue;
            ++shown;
            if (EditorWidgets::Button("", element, EditorWidgets::NextColumn)) {
                // The button's place, counted from 1 without empty elements, is the level to stay
                // at. With a depth of 4 the second button runs i = 2 and i = 3 and leaves two
                // folders; the button at the current depth leaves none.
                for (uint64_t i = shown; i < depth; ++i)
                    ReadingFolders([files] { files->LeaveFolder(); });
            }
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
}

// A third of the width, or what the heading and the folder names need where that is more (up
// to all but a few characters of the files' column).
float AssetsWindow::FolderColumnWidth(float width) const {
    const ImGuiStyle& style = ImGui::GetStyle();
    float widest = ImGui::CalcTextSize("Folders").x;
    const Manager::FileManager* files = Files();
    if (const auto folder = files ? files->current.lock() : nullptr) {
        for (const auto& sub : folder->subFolders)
            widest = std::max(widest, FolderIndent + ImGui::CalcTextSize(sub->GetName().c_str()).x);
    }
    const float needed = widest + 2.0f * style.ItemSpacing.x + style.FramePadding.x;
    // With a width of 600, a font size of 13, a spacing of 8 and a padding of 4, names 300 wide
    // need 320 and get it, while names 700 wide are held to 600 - 78 = 522. Short names get the
    // minimum of 180, which also wins when the window is too narrow for the cap.
    return std::max(0.3f * width, std::min(needed, width - 6.0f * ImGui::GetFontSize()));
}

void AssetsWindow::DrawFolders() {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.6f, 0.0f, 1.0f));
    const float available = ImGui::GetContentRegionAvail().x;
    ImGui::Text("Folders");
    // The first NextColumn moves to the files' heading and the second wraps back to the folders'
    // column on a new row. The method therefore ends in the left column, and Update's own
    // NextColumn leads on to the files.
    ImGui::NextColumn();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
    ImGui::Text("Files");
    ImGui::PopStyleColor(1);
    ImGui::NextColumn();
    ImGui::Separator();
    ImGui::Indent(FolderIndent);
    Manager::FileManager* files = Files();
    // The locked pointer keeps this folder alive through the loop, although a double-click below
    // may move the manager on to another one.
    const auto folder = files ? files->current.lock() : nullptr;
    if (folder) {
        for (const auto& sub : folder->subFolders) {
            const std::string label = sub->GetName();
            const bool clicked =
                ImGui::Selectable(label.c_str(), true, ImGuiSelectableFlags_AllowDoubleClick, ImVec2(available, 15.0f));
            ItemRegistry::Record(label);
            if (clicked && ImGui::IsMouseDoubleClicked(0))
                files->EnterFolder(label.c_str());
        }
    }
    ImGui::Unindent(FolderIndent);
    ImGui::PopStyleColor(1);
}

void AssetsWindow::DrawFiles() {
    Manager::FileManager* files = Files();
    const auto folder = files ? files->current.lock() : nullptr;
    if (!folder)
        return;
    const float available = ImGui::GetContentRegionAvail().x;
    const float padding = 2.0f * ImGui::GetStyle().FramePadding.x;
    // Five tiles share a row. With 500 available and a frame padding of 4, padding is 8 and a tile
    // 92; an image is drawn 84 wide and its button's frame adds the 8 back, so images and named
    // buttons line up.
    const float tile = 0.2f * available - padding;
    Manager::AssetManager* assets = Manager::AssetManager::Current();

    int index = 0;
    for (const auto& entry : folder->files) {
        const int position = index % 5;
        ImGui::PushID(index);
        if (showImages && position != 0)
            ImGui::SameLine(0.0f, -1.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 1.0f));
        const std::string& name = entry->GetName();
        if (showImages) {
            const Asset::Texture* texture = assets && IsImage(*entry) ? Thumbnail(*assets, *entry) : nullptr;
            if (texture) {
                const auto id = reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture->id));
                ImGui::ImageButton(id, ImVec2(tile - padding, tile - padding), ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f),
                                   -1, ImVec4(0.0f, 0.0f, 0.0f, 0.0f), ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
            } else {
                ImGui::Button(name.c_str(), ImVec2(tile, tile));
            }
        } else {
            ImGui::Selectable(name.c_str(), true, ImGuiSelectableFlags_AllowDoubleClick,
                              ImVec2(0.9f * available, 0.0f));
        }
        ItemRegistry::Record(name);
        ImGui::PopStyleVar(1);

        // The hover test, the drag source and the context menu all refer to the item submitted
        // last, so no other widget may come between the file's tile and these calls.
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::Text("%s", entry->path.c_str());
            ImGui::EndTooltip();
        }
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoDisableHover |
                                       ImGuiDragDropFlags_SourceNoHoldToOpenOthers)) {
            ImGui::Text("Moving \"%s\"", name.c_str());
            // The window owns the entry until the drag ends, whatever happens to its folder.
            dragged_ = entry;
            Manager::BaseFileObject* address = dragged_.get();
            // ImGui copies the bytes it is given, so the local pointer may go out of scope. The
            // payload carries only the address; dragged_ is what keeps the object behind it alive.
            ImGui::SetDragDropPayload("File", &address, sizeof(address));
            ImGui::EndDragDropSource();
        }
        const bool deleted = DrawItemContextMenu(entry);
        // The ID is popped before the loop can break, which keeps ImGui's ID stack balanced when
        // the menu ends the list early.
        ImGui::PopID();
        if (deleted)
            break;
        ++index;
    }
}

bool AssetsWindow::DrawItemContextMenu(const std::shared_ptr<Manager::BaseFileObject>& entry) {
    if (!ImGui::BeginPopupContextItem("item context menu"))
        return false;
    if (EditorWidgets::Selectable("Open", false, 0.0f, 0.0f, EditorWidgets::EndRow))
        entry->Open();
    if (EditorWidgets::Selectable("Delete", false, 0.0f, 0.0f, EditorWidgets::EndRow)) {
        // The question holds the entry: a "Yes" removes the file that was right-clicked (its exact
        // path), even when its folder was read again in between.
        if (CurrentEditor()) {
            // The question captures the entry by shared pointer and nothing of the window, and the
            // manager is fetched when the answer comes, since that can be many frames later.
            CurrentEditor()->PushPopUpConfirmation("Delete \"" + entry->GetName() + "\"?", [entry] {
                Manager::FileManager* files = Files();
                bool removed = false;
                // This message is for a delete that ran but removed nothing. A thrown error was
                // already reported by ReadingFolders, so one failure gives one notification.
                if (files && ReadingFolders([&] { removed = files->DeleteFile(entry); }) && !removed)
                    Notify("Could not delete \"" + entry->GetName() + "\"");
            });
        }
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return true;
    }
    ImGui::EndPopup();
    return false;
}

const Asset::Texture* AssetsWindow::Thumbnail(Manager::AssetManager& assets, const Manager::BaseFileObject& file) {
    if (!file.IsKind(Manager::FileKind::Dds) || convertedThumbnails_.insert(file.relativePath).second)
        return assets.GetTexture(file.relativePath);
    // The extension is cut at the last dot: "walls/brick.dds" becomes "walls/brick.bkt".
    return assets.GetTexture(file.relativePath.substr(0, file.relativePath.rfind('.')) + ".bkt");
}

}  // namespace BK::Editor

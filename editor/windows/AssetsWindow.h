// The "File Browser" window: the file manager's current folder with a row of path buttons to go
// back up, its sub-folders (double-click enters one) and its files as a list or as tiles with
// image thumbnails. Files open with the desktop's program, are deleted after a confirmation and
// are the source of the "File" drag payload (the address of the dragged BaseFileObject); a file
// from anywhere on the disk can be copied into the current folder. The window keeps no copy of
// the tree; it holds only the entry being dragged, so that a refresh during the drag frees
// nothing a drop handler reads. Depends on Dear ImGui, the engine context (file and asset
// managers) and the editor's widgets and popups.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Asset {
class Texture;
}

namespace BK::Manager {
class AssetManager;
class BaseFileObject;
}  // namespace BK::Manager

namespace BK::Editor {

class AssetsWindow : public ImGuiWindows {
public:
    explicit AssetsWindow(std::string rootFolder);

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::AssetsWindow.name; }

    // The "Copy File" button and the dialog that asks for the file to copy in.
    void CopyFileButton();
    // The "Directories" row: one button per element of the current relative path.
    void DrawDirectories();
    // The column headers and the sub-folders of the current folder.
    void DrawFolders();
    // The folders' column, in a browser `width` wide.
    float FolderColumnWidth(float width) const;
    // The files of the current folder with their tooltips, drag sources and context menus.
    void DrawFiles();
    // The "item context menu" of one file; true when "Delete" was chosen (the question is queued).
    bool DrawItemContextMenu(const std::shared_ptr<Manager::BaseFileObject>& entry);

    bool showImages = false;
    std::string rootFolder;

private:
    static constexpr float FolderIndent = 10.0f;
    void DrawCopyDialog();
    // An image tile's texture. A ".dds" is converted to its ".bkt" copy the first time it is shown
    // after a refresh; later frames ask for the copy, so the file is not rewritten every frame.
    const Asset::Texture* Thumbnail(Manager::AssetManager& assets, const Manager::BaseFileObject& file);

    // The entry the "File" payload points at while a drag is under way, else null.
    std::shared_ptr<Manager::BaseFileObject> dragged_;
    std::array<char, 1024> copySource_{};
    std::set<std::string> convertedThumbnails_;
};

}  // namespace BK::Editor

// The file browser on the null GUI back end over a temporary copy of a small resource folder:
// folders and path buttons, the list and the tile grid with image thumbnails, files dragged onto
// the renderer's texture and mesh rows (the dragged entry outliving a refresh of its folder),
// copying a file in, deleting after the confirmation, opening through the desktop's opener.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EditorGuiFixture.h"
#include "FramebufferBackend.h"
#include "GLTestWindow.h"
#include "assets/AssetManager.h"
#include "assets/DDSFormat.h"
#include "assets/Mesh.h"
#include "assets/Texture.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "components/RendererComponent.h"
#include "editor/core/PopUps.h"
#include "editor/windows/AssetsWindow.h"
#include "engine/GameWindow.h"
#include "managers/FileManager.h"

namespace {

namespace fs = std::filesystem;
using BK::Component::ObjectComponent;
using BK::Component::RendererComponent;
using BK::Editor::DrawnItem;
using BK::Manager::BaseFileObject;
using BK::Manager::FileManager;
using EditorTest::ReadFile;
using EditorTest::WriteFile;

// A 4 x 4 DDS image of one colour, 32-bit BGRA.
void WriteSolidDDS(const fs::path& path, uint8_t red, uint8_t green, uint8_t blue) {
    namespace DDS = BK::Asset::DDS;
    DDS::Header header;
    header.flags = DDS::FlagCaps | DDS::FlagHeight | DDS::FlagWidth | DDS::FlagPixelFormat;
    header.width = header.height = 4;
    header.pixelFormat.flags = DDS::PixelRGB | DDS::PixelAlphaPixels;
    header.pixelFormat.rgbBitCount = 32;
    header.pixelFormat.redMask = 0x00FF0000;
    header.pixelFormat.greenMask = 0x0000FF00;
    header.pixelFormat.blueMask = 0x000000FF;
    header.pixelFormat.alphaMask = 0xFF000000;
    header.caps = DDS::CapsTexture;
    std::string bytes(DDS::DataOffset, '\0');
    std::memcpy(bytes.data(), &DDS::Magic, 4);
    std::memcpy(bytes.data() + 4, &header, sizeof(header));
    for (int i = 0; i < 16; ++i)
        bytes += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red), '\xff'};
    WriteFile(path, bytes);
}

class Browser : public EditorTest::EditorGui {
protected:
    static void SetUpTestSuite() { EditorTest::RegisterTypesOnce(); }

    // Resources: Models (cube.bkm), Textures (the default .bkt files, red.dds and seven .png
    // images), Sub (inner.txt, notes.txt, Deep/deep.txt) and notes.txt.
    void BeforeInit() override {
        ASSERT_TRUE(TestSupport::HaveGLContext()) << "no GL context";
        const fs::path sample = fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Resources";
        for (const char* sub : {"Models", "Textures"}) {
            fs::create_directories(folder / "Resources" / sub);
            for (const auto& file : fs::directory_iterator(sample / sub)) {
                if (file.path().filename().string()[0] != '.')
                    fs::copy_file(file.path(), folder / "Resources" / sub / file.path().filename());
            }
        }
        WriteSolidDDS(folder / "Resources" / "Textures" / "red.dds", 255, 0, 0);
        WriteFile(folder / "Resources" / "notes.txt", "root notes");
        WriteFile(folder / "Resources" / "Sub" / "inner.txt", "inner");
        WriteFile(folder / "Resources" / "Sub" / "notes.txt", "sub notes");
        WriteFile(folder / "Resources" / "Sub" / "Deep" / "deep.txt", "deep");

        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        assets = std::make_unique<BK::Manager::AssetManager>();
        BK::Manager::AssetManager::Install(assets.get());
        Engine()->fileManager = std::make_shared<FileManager>(fs::current_path().string() + "\\Resources");
    }

    void SetUp() override {
        EditorGui::SetUp();
        if (HasFatalFailure())
            return;
        editor->FindWindow("Profiler")->open = false;  // the inspector gets the whole right region
        editor->FindWindow("Logger")->open = false;    // the browser gets the whole bottom region
        editor->FindWindow("GraphicsSettingsWindow")->open = false;
        editor->dock.bottomHeight = 300.0f;
        Frame(2);
    }

    void TearDown() override {
        Stop();
        world.reset();
        Engine()->fileManager.reset();
        BK::Manager::AssetManager::Install(nullptr);
        assets.reset();
        EditorGui::TearDown();
    }

    static BK::Engine::GameWindow* Engine() { return BK::Engine::GameWindow::Instance(); }
    FileManager& Files() { return *Engine()->fileManager; }
    BK::Editor::AssetsWindow& Window() {
        return dynamic_cast<BK::Editor::AssetsWindow&>(*editor->FindWindow("AssetsWindow"));
    }

    // The browser's items of the last frame (its own window and the scrolling region in it).
    static const DrawnItem* Drawn(const std::string& label) {
        for (const DrawnItem& item : BK::Editor::ItemRegistry::Items()) {
            if (item.label == label && item.window.rfind("File Browser", 0) == 0)
                return &item;
        }
        return nullptr;
    }
    const DrawnItem& Entry(const std::string& label) {
        static const DrawnItem none;
        const DrawnItem* item = Drawn(label);
        EXPECT_TRUE(item) << "no " << label << " in the browser";
        return item ? *item : none;
    }
    // An item of an open popup (a context menu or the copy dialog).
    static const DrawnItem* PopupItem(const std::string& label) {
        for (const DrawnItem& item : BK::Editor::ItemRegistry::Items()) {
            if (item.label == label && (item.window.rfind("##Popup", 0) == 0 || item.window == "Copy File##dialog"))
                return &item;
        }
        return nullptr;
    }
    // The labels of the path buttons, read off the "Directories" row.
    std::vector<std::string> PathButtons() {
        std::vector<std::string> labels;
        for (const DrawnItem& item : BK::Editor::ItemRegistry::Items()) {
            if (item.window == "File Browser" && item.label != "Refresh Assets" && item.label != "Show Images" &&
                item.label != "Copy File")
                labels.push_back(item.label);
        }
        return labels;
    }

    void DoubleClick(const std::string& label) {
        const ImVec2 at = Centre(Entry(label));
        IO().MousePos = at;
        Frame();
        for (int i = 0; i < 2; ++i) {
            IO().MouseDown[0] = true;
            Frame();
            IO().MouseDown[0] = false;
            Frame();
        }
    }
    void RightClick(const std::string& label) {
        IO().MousePos = Centre(Entry(label));
        Frame();
        IO().MouseDown[1] = true;
        Frame();
        IO().MouseDown[1] = false;
        Frame();
    }
    void ChooseFromMenu(const std::string& label) {
        const DrawnItem* item = PopupItem(label);
        ASSERT_TRUE(item) << "no menu entry " << label;
        ClickAt(Centre(*item));
    }
    // Presses on a file, moves over a few frames and holds it there: the drag is under way.
    void StartDrag(const std::string& label) {
        const ImVec2 from = Centre(Entry(label));
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        for (int i = 1; i <= 3; ++i) {
            IO().MousePos = ImVec2(from.x + 10.0f * static_cast<float>(i), from.y - 10.0f * static_cast<float>(i));
            Frame();
        }
    }
    void DropOn(const std::string& window, const std::string& label) {
        const ImVec2 to = Centre(Item(window, label));
        for (int i = 0; i < 3; ++i) {
            IO().MousePos = to;
            Frame();
        }
        IO().MouseDown[0] = false;
        Frame();
    }
    const BaseFileObject* PayloadEntry() {
        const ImGuiPayload* payload = ImGui::GetDragDropPayload();
        if (!payload || !payload->IsDataType("File") || payload->DataSize != 8)
            return nullptr;
        const BaseFileObject* entry = nullptr;
        std::memcpy(&entry, payload->Data, sizeof(entry));
        return entry;
    }
    std::shared_ptr<BaseFileObject> Listed(const std::string& name) {
        for (const auto& file : Files().current.lock()->files) {
            if (file->name == name)
                return file;
        }
        return nullptr;
    }
    Entity SelectRenderer() {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, ObjectComponent{"Probe"});
        world->AddComponent(entity, RendererComponent{});
        editor->selectedEntity = entity;
        Frame(2);
        return entity;
    }

    std::unique_ptr<BK::Manager::AssetManager> assets;
};

TEST_F(Browser, FoldersAreEnteredByDoubleClickAndLeftByThePathButtons) {
    EXPECT_EQ(PathButtons(), std::vector<std::string>{"."});
    ASSERT_TRUE(Drawn("Sub"));
    EXPECT_TRUE(Drawn("notes.txt"));
    EXPECT_FALSE(Drawn("inner.txt"));

    ClickAt(Centre(Entry("Sub")));  // a single click on the folder changes nothing
    Frame();
    EXPECT_EQ(Files().depth, 1u);
    EXPECT_FALSE(Drawn("inner.txt"));

    DoubleClick("Sub");
    Frame();
    EXPECT_EQ(Files().currentRelativePath, ".\\Sub");
    EXPECT_EQ(PathButtons(), (std::vector<std::string>{".", "Sub"}));
    EXPECT_TRUE(Drawn("inner.txt"));
    EXPECT_TRUE(Drawn("Deep"));

    DoubleClick("Deep");
    Frame();
    EXPECT_EQ(PathButtons(), (std::vector<std::string>{".", "Sub", "Deep"}));
    EXPECT_TRUE(Drawn("deep.txt"));

    Click("File Browser", "Sub");  // back one level
    Frame();
    EXPECT_EQ(Files().depth, 2u);
    EXPECT_EQ(PathButtons(), (std::vector<std::string>{".", "Sub"}));

    DoubleClick("Deep");
    Click("File Browser", ".");  // two levels in one press
    Frame();
    EXPECT_EQ(Files().depth, 1u);
    EXPECT_EQ(PathButtons(), std::vector<std::string>{"."});
    EXPECT_TRUE(Drawn("notes.txt"));
}

TEST_F(Browser, ListRowsOrTilesOfFiveWithThumbnailsForImages) {
    DoubleClick("Textures");
    Frame();
    const auto entries = Files().current.lock()->files;
    ASSERT_EQ(entries.size(), 13u);  // five .bkt files, red.dds, seven .png images

    // The list: one full-width row per file.
    const DrawnItem& firstRow = Entry(entries[0]->name);
    const DrawnItem& secondRow = Entry(entries[1]->name);
    EXPECT_GT(secondRow.min.y, firstRow.min.y);
    EXPECT_FLOAT_EQ(secondRow.min.x, firstRow.min.x);
    EXPECT_GT(firstRow.max.x - firstRow.min.x, 200.0f);
    EXPECT_TRUE(assets->textures.empty());

    Click("File Browser", "Show Images");
    Frame();
    ASSERT_TRUE(Window().showImages);
    auto isImage = [](const BaseFileObject& file) {
        return file.IsKind(BK::Manager::FileKind::Png) || file.IsKind(BK::Manager::FileKind::Dds);
    };
    // Square tiles: an image button is its picture plus the frame padding on each side.
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    std::vector<DrawnItem> tiles;
    for (const auto& entry : entries)
        tiles.push_back(Entry(entry->name));
    const float side = tiles[0].max.x - tiles[0].min.x;
    EXPECT_GT(side, 40.0f);
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(entries[i]->name);
        const float height = isImage(*entries[i]) ? side - 2.0f * (padding.x - padding.y) : side;
        EXPECT_NEAR(tiles[i].max.x - tiles[i].min.x, side, 0.5f);
        EXPECT_NEAR(tiles[i].max.y - tiles[i].min.y, height, 0.5f);
        // Rows of five: the first of each row starts a new line, the others follow on it.
        if (i % 5 == 0) {
            EXPECT_FLOAT_EQ(tiles[i].min.x, tiles[0].min.x);
            if (i > 0) {
                EXPECT_GT(tiles[i].min.y, tiles[i - 1].max.y - 0.5f);
            }
        } else {
            EXPECT_FLOAT_EQ(tiles[i].min.y, tiles[i - 1].min.y);
            EXPECT_GT(tiles[i].min.x, tiles[i - 1].max.x - 0.5f);
        }
    }

    // Images are drawn with the asset manager's textures, each loaded by the browser once.
    const ImGuiWindow* region = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::string(window->Name).rfind("File Browser/BrowserScrollingRegion", 0) == 0)
            region = window;
    }
    ASSERT_TRUE(region);
    auto drawnWith = [&](uint32_t texture) {
        for (const ImDrawCmd& command : region->DrawList->CmdBuffer) {
            if (command.TextureId == reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)) &&
                command.ElemCount > 0)
                return true;
        }
        return false;
    };
    Frame();
    const size_t loaded = assets->textures.size();
    for (const auto& entry : entries) {
        if (!isImage(*entry))
            continue;
        SCOPED_TRACE(entry->name);
        const BK::Asset::Texture* texture = assets->GetTexture(entry->relativePath);
        ASSERT_NE(texture->id, 0u);
        EXPECT_TRUE(drawnWith(texture->id));
    }
    EXPECT_EQ(assets->textures.size(), loaded);
    // The .dds image is read through the copy the asset manager writes beside it.
    EXPECT_TRUE(fs::exists(folder / "Resources" / "Textures" / "red.bkt"));
    // Later frames show the copy without writing it again.
    fs::remove(folder / "Resources" / "Textures" / "red.bkt");
    Frame(3);
    EXPECT_FALSE(fs::exists(folder / "Resources" / "Textures" / "red.bkt"));
}

TEST_F(Browser, TexturesAndModelsDropOntoTheRendererRows) {
    const Entity entity = SelectRenderer();
    ASSERT_TRUE(BK::Editor::ItemRegistry::Find("Inspector", "Albedo  "));
    ASSERT_TRUE(BK::Editor::ItemRegistry::Find("Inspector", "Mesh"));

    DoubleClick("Textures");
    Frame();
    StartDrag("ui_button_idle.png");
    const auto image = Listed("ui_button_idle.png");
    EXPECT_EQ(PayloadEntry(), image.get());
    DropOn("Inspector", "Albedo  ");
    const auto& renderer = world->GetComponent<RendererComponent>(entity);
    ASSERT_TRUE(renderer.albedoMap);
    EXPECT_EQ(renderer.albedoMap, assets->GetTexture(image->relativePath));
    EXPECT_EQ(renderer.albedoMap->path, "Resources\\Textures\\ui_button_idle.png");

    Click("File Browser", ".");
    DoubleClick("Models");
    Frame();
    StartDrag("cube.bkm");
    DropOn("Inspector", "Mesh");
    ASSERT_TRUE(renderer.mesh);
    EXPECT_EQ(renderer.mesh->path, "Resources\\Models\\cube.bkm");
    Frame();
    EXPECT_FALSE(ImGui::GetDragDropPayload());
}

TEST_F(Browser, TheDraggedEntryOutlivesARefreshOfItsFolderUntilTheDropIsHandled) {
    const Entity entity = SelectRenderer();
    DoubleClick("Textures");
    Frame();
    StartDrag("ui_button_hover.png");
    std::weak_ptr<BaseFileObject> dragged = Listed("ui_button_hover.png");
    ASSERT_EQ(PayloadEntry(), dragged.lock().get());

    // The folder is read again and the dragged file is gone from disk: the entry the payload
    // points at is no longer in the tree, yet it stays alive while the drag lasts.
    fs::remove(folder / "Resources" / "Textures" / "ui_button_hover.png");
    Files().RefreshFolder(Files().current);
    ASSERT_FALSE(Listed("ui_button_hover.png"));
    Frame();
    EXPECT_FALSE(dragged.expired());
    EXPECT_EQ(PayloadEntry(), dragged.lock().get());

    DropOn("Inspector", "Albedo  ");
    const auto& renderer = world->GetComponent<RendererComponent>(entity);
    ASSERT_TRUE(renderer.albedoMap);
    EXPECT_EQ(renderer.albedoMap->path, "Resources\\Textures\\ui_button_hover.png");
    Frame();
    EXPECT_TRUE(dragged.expired());  // released once the drag is over
}

TEST_F(Browser, RefreshDrawsOnlyTheButtonRowAndListsCopiedFiles) {
    const fs::path outside = folder / "outside.txt";
    WriteFile(outside, "from outside");
    auto copy = [&](const std::string& source) {
        Click("File Browser", "Copy File");
        Frame();
        ASSERT_TRUE(PopupItem("Copy Source"));
        IO().AddInputCharactersUTF8(source.c_str());
        Frame();
        ChooseFromMenu("Copy");
        Frame();
        EXPECT_FALSE(PopupItem("Copy Source"));
    };

    copy(outside.string());
    EXPECT_EQ(ReadFile(folder / "Resources" / "outside.txt"), "from outside");
    EXPECT_FALSE(Drawn("outside.txt"));  // listed from the next refresh on
    EXPECT_TRUE(editor->popUps->empty());

    Click("File Browser", "Refresh Assets");
    EXPECT_TRUE(Drawn("Refresh Assets"));
    EXPECT_FALSE(Drawn("Show Images"));
    EXPECT_FALSE(Drawn("notes.txt"));
    Frame();
    EXPECT_TRUE(Drawn("Show Images"));
    EXPECT_TRUE(Drawn("outside.txt"));

    // A name already taken is not overwritten, and neither a missing file nor an empty answer
    // copies anything; the failures are told in a notification.
    WriteFile(outside, "changed");
    copy(outside.string());
    EXPECT_EQ(ReadFile(folder / "Resources" / "outside.txt"), "from outside");
    EXPECT_EQ(editor->popUps->size(), 1u);
    editor->popUps->clear();
    copy((folder / "missing.txt").string());
    EXPECT_EQ(editor->popUps->size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "Resources" / "missing.txt"));
    editor->popUps->clear();
    copy("");
    EXPECT_TRUE(editor->popUps->empty());
}

TEST_F(Browser, DeleteAsksFirstAndRemovesTheRightClickedFileOnly) {
    DoubleClick("Sub");
    Frame();
    RightClick("notes.txt");
    ChooseFromMenu("Delete");
    // Nothing is removed before the answer.
    ASSERT_EQ(editor->popUps->size(), 1u);
    EXPECT_NE(editor->popUps->front()->GetMessage().find("notes.txt"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "Resources" / "Sub" / "notes.txt"));
    Click("PopUpWindow", "No");
    EXPECT_TRUE(editor->popUps->empty());
    EXPECT_TRUE(fs::exists(folder / "Resources" / "Sub" / "notes.txt"));

    RightClick("notes.txt");
    ChooseFromMenu("Delete");
    Click("PopUpWindow", "Yes");
    Frame();
    // The file of the same name nearer the root stays.
    EXPECT_FALSE(fs::exists(folder / "Resources" / "Sub" / "notes.txt"));
    EXPECT_EQ(ReadFile(folder / "Resources" / "notes.txt"), "root notes");
    EXPECT_FALSE(Drawn("notes.txt"));
    EXPECT_TRUE(Drawn("inner.txt"));
    EXPECT_TRUE(editor->popUps->empty());
}

TEST_F(Browser, AFolderGoneFromDiskIsToldAndTheEditorGoesOn) {
    DoubleClick("Sub");
    DoubleClick("Deep");
    Frame();
    fs::remove_all(folder / "Resources" / "Sub");

    Click("File Browser", "Refresh Assets");  // Deep cannot be listed
    Frame();
    EXPECT_EQ(editor->popUps->size(), 1u);
    EXPECT_FALSE(Drawn("deep.txt"));
    editor->popUps->clear();

    // Leaving through Sub, which cannot be listed either, still reaches the root.
    Click("File Browser", ".");
    Frame();
    EXPECT_EQ(editor->popUps->size(), 1u);
    EXPECT_EQ(Files().depth, 1u);
    EXPECT_TRUE(Drawn("notes.txt"));
}

TEST_F(Browser, OpenHandsTheExactPathToTheDesktopOpener) {
    // A stand-in opener first on PATH records its arguments.
    const fs::path bin = folder / "bin";
    const fs::path log = folder / "opened.txt";
    WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + log.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    const std::string odd = "odd name; touch hacked.txt";
    WriteFile(folder / "Resources" / odd, "x");
    Click("File Browser", "Refresh Assets");
    Frame();
    RightClick(odd);
    ChooseFromMenu("Open");
    for (int i = 0; i < 200 && ReadFile(log).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv("PATH", path.c_str(), 1);

    EXPECT_EQ(ReadFile(log), "1|" + Listed(odd)->nativePath);
    EXPECT_FALSE(fs::exists(folder / "hacked.txt"));
    EXPECT_FALSE(fs::exists(folder / "Resources" / "hacked.txt"));
}

class DrawnBrowser : public Browser {
protected:
    std::unique_ptr<BK::Editor::GuiBackend> MakeBackend() override {
        auto made = std::make_unique<EditorTest::FramebufferBackend>();
        backend = made.get();
        return made;
    }
    EditorTest::FramebufferBackend* backend = nullptr;
};

TEST_F(DrawnBrowser, AnImageTileShowsItsPicture) {
    ASSERT_TRUE(backend->complete);
    DoubleClick("Textures");
    Click("File Browser", "Show Images");
    Frame(2);
    const auto image = backend->Pixel(Centre(Entry("red.dds")));
    EXPECT_GE(image[0], 250);
    EXPECT_LE(image[1], 5);
    EXPECT_LE(image[2], 5);
    // A file that is no image is a named button in the theme's colours.
    const auto button = backend->Pixel(Centre(Entry("default.bkt")));
    EXPECT_FALSE(button[0] >= 250 && button[1] <= 5 && button[2] <= 5);
}

}  // namespace

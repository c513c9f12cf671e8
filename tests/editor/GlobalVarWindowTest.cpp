// The global-variable window on the null GUI back end: "Add" with the chosen type, the typed
// editors re-deriving the value texts, a row of unknown type drawn without stopping anything, and
// "Save" writing the manager's file at once (and saying so when a text cannot be written).
#include <fstream>
#include <string>

#include "EditorGuiFixture.h"
#include "editor/windows/GlobalVarWindow.h"
#include "engine/GameWindow.h"
#include "managers/GlobalVariableManager.h"

namespace {

using EditorTest::ReadFile;

class GlobalVars : public EditorTest::EditorGui {
protected:
    void SetUp() override {
        EditorGui::SetUp();
        std::ofstream("GlobalVariableFile.txt") << "lives int +007\nspeed float 2.5\nhard bool 1\n";
        manager() = std::make_shared<BK::Manager::GlobalVariableManager>("GlobalVariableFile.txt");
        BK::Editor::GlobalVarWindow::NewVariableType() = 0;
        editor->FindWindow("GlobalVarWindow")->open = true;
        Frame();
        ImGui::SetWindowPos("GlobalVarWindow", ImVec2(300.0f, 60.0f));
        ImGui::SetWindowSize("GlobalVarWindow", ImVec2(700.0f, 600.0f));
        ImGui::SetWindowFocus("GlobalVarWindow");
        Frame(2);
    }
    void TearDown() override {
        manager().reset();
        EditorGui::TearDown();
    }
    static std::shared_ptr<BK::Manager::GlobalVariableManager>& manager() {
        return BK::Engine::GameWindow::Instance()->globalVariableManager;
    }
    const std::vector<BK::Manager::GlobalVariable>& Variables() { return manager()->variables; }
};

TEST_F(GlobalVars, TypedEditorsRewriteTheValueTextsAndAddUsesTheChosenType) {
    EXPECT_EQ(Variables()[0].value, "7") << "the plain decimal of the number";
    EXPECT_EQ(Variables()[1].value, "2.500000");
    EXPECT_EQ(Variables()[2].value, "1");

    BK::Editor::GlobalVarWindow::NewVariableType() = 1;
    Click("GlobalVarWindow", "Add");
    ASSERT_EQ(Variables().size(), 4u);
    EXPECT_EQ(Variables()[3].name, "Variable");
    EXPECT_EQ(Variables()[3].type, "float");
    EXPECT_EQ(Variables()[3].value, "0.000000");

    // Another type keeps the text and reads it by the new type's rule; an unknown one is shown raw.
    manager()->variables[1].type = "int";
    manager()->variables[2].type = "vector";
    Frame();
    EXPECT_EQ(Variables()[1].value, "2");
    EXPECT_EQ(Variables()[2].value, "1");
    EXPECT_NE(BK::Editor::ItemRegistry::Find("GlobalVarWindow", "Raw 2"), nullptr);
    EXPECT_EQ(BK::Editor::ItemRegistry::Find("GlobalVarWindow", "Value 2"), nullptr);
}

TEST_F(GlobalVars, SaveWritesTheFileAtOnceOrSaysWhyNot) {
    Click("GlobalVarWindow", "Save");
    EXPECT_EQ(ReadFile("GlobalVariableFile.txt"), "lives int 7\nspeed float 2.500000\nhard bool 1\n");
    EXPECT_TRUE(editor->popUps->empty());

    manager()->variables[0].name = "two words";
    Frame();
    Click("GlobalVarWindow", "Save");
    EXPECT_EQ(editor->popUps->size(), 1u) << "a name with a space cannot be written";
}

}  // namespace

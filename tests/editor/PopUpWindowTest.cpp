// The popup queue and window on the null GUI back end: popups one at a time in push order, keys
// that act only after a popup was drawn, a confirmation's action run once, "No" and Escape that
// run nothing, and an action that queues a notification.
#include <string>

#include "EditorGuiFixture.h"
#include "core/EventBus.h"
#include "events/KeyEvents.h"

namespace {

using EditorTest::EditorGui;

// Publishes the event on the bus, so these tests need no keyboard input.
void Return() {
    RETURNTriggered key;
    EventBus::Publish(key);
}
void Escape() {
    ESCAPETriggered key;
    EventBus::Publish(key);
}

// Message of the popup whose turn it is. An empty queue gives an empty string, so a comparison
// fails cleanly instead of reading a missing element.
std::string Front(const BK::Editor::Editor& editor) {
    return editor.popUps->empty() ? "" : editor.popUps->front()->GetMessage();
}

TEST_F(EditorGui, PopUpsAreShownOneAtATimeInPushOrder) {
    for (const char* message : {"first", "second", "third"})
        editor->PushPopUpNotification(message);
    Frame();
    EXPECT_TRUE(WindowDrawn("PopUpWindow"));
    EXPECT_NE(BK::Editor::ItemRegistry::Find("PopUpWindow", "Okay"), nullptr);
    EXPECT_EQ(BK::Editor::ItemRegistry::Find("PopUpWindow", "Yes"), nullptr);
    // Each "Okay" removes the front entry, so the next message moves up: first, then second, then
    // third.
    for (const char* message : {"first", "second", "third"}) {
        EXPECT_EQ(Front(*editor), message);
        Click("PopUpWindow", "Okay");
    }
    EXPECT_TRUE(editor->popUps->empty());
    Frame();
    EXPECT_FALSE(WindowDrawn("PopUpWindow"));
}

TEST_F(EditorGui, KeysAnswerOnlyAPopUpThatWasDrawnAndYesRunsTheActionOnce) {
    int runs = 0;
    editor->PushPopUpConfirmation("Overwrite the current scene?", [&runs] { ++runs; });
    Return();
    Escape();
    EXPECT_EQ(editor->popUps->size(), 1u) << "not drawn yet: the keys do nothing";
    Frame();
    Return();
    Escape();  // the same step: the first key answered, the second finds nothing shown
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(editor->popUps->empty());

    // The same question twice, one for each way to decline. Equal questions are not merged: Escape
    // answers the first, and the frame after it draws the second so that "No" can be clicked.
    editor->PushPopUpConfirmation("Load a new file?", [&runs] { ++runs; });
    editor->PushPopUpConfirmation("Load a new file?", [&runs] { ++runs; });
    Frame();
    Escape();
    Frame();
    Click("PopUpWindow", "No");
    EXPECT_EQ(runs, 1) << "Escape and No run nothing";
    EXPECT_TRUE(editor->popUps->empty());
}

TEST_F(EditorGui, AConfirmationWhoseActionQueuesANotificationShowsItNext) {
    editor->PushPopUpConfirmation("Overwrite the current scene?",
                                  [this] { editor->PushPopUpNotification("File saved."); });
    Frame();
    // The action adds to the queue while its own confirmation is still being handled. The
    // confirmation must be the entry removed, not the new one.
    Click("PopUpWindow", "Yes");
    EXPECT_EQ(Front(*editor), "File saved.");
    Frame();
    EXPECT_NE(BK::Editor::ItemRegistry::Find("PopUpWindow", "Okay"), nullptr);
    Return();
    EXPECT_TRUE(editor->popUps->empty()) << "Return dismisses a notification";
}

TEST_F(EditorGui, ConfirmationArgumentsAreCopiedWhenTheQuestionIsAsked) {
    // Save takes its arguments by reference, so a popup that kept only references would pass on
    // the later "changed" and true.
    struct Target {
        std::string saved;
        bool snapshot = true;
        void Save(std::string& path, bool& flag) {
            saved = path;
            snapshot = flag;
        }
    } target;
    std::string path = "Resources\\Scenes\\A.scene";
    bool flag = false;
    BK::Editor::PushPopUpConfirmation(*editor->popUps, &target, &Target::Save, "Overwrite the current scene?", path,
                                      flag);
    path = "changed";
    flag = true;
    // Confirm is called without drawing: it runs the action and marks the popup done, but the
    // entry stays in the queue.
    editor->popUps->front()->Confirm();
    EXPECT_EQ(target.saved, "Resources\\Scenes\\A.scene");
    EXPECT_FALSE(target.snapshot);
    EXPECT_TRUE(editor->popUps->front()->IsDone());
}

TEST_F(EditorGui, MessagesAreDrawnAsPlainText) {
    // The per cent signs would be read as conversions if the message served as a format string.
    // One line is about one font size high, so 1.5 separates one line from two.
    editor->PushPopUpNotification("100% done\nsecond line %s");
    Frame();
    const auto& message = Item("PopUpWindow", "Message");
    EXPECT_GT(message.max.y - message.min.y, ImGui::GetFontSize() * 1.5f) << "two lines";
}

}  // namespace

// The node fixture with what the entity and component node tests add: data links between two
// placed nodes, flow links, reference outputs read back as pointers, the instance's variables
// read back after a run, named entities, and the engine's hierarchy and file managers over the
// fixture world for the nodes that ask the engine for them.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "NodeFixture.h"
#include "components/ComponentTable.h"
#include "engine/GameWindow.h"
#include "managers/HierarchyManager.h"

namespace NodeTest {

using NodePtr = std::shared_ptr<BK::FunctionNode>;

class EntityNodeFixture : public NodeFixture {
protected:
    void SetUp() override {
        NodeFixture::SetUp();
        BK::Engine::GameWindow::Instance()->hierarchyManager = std::make_shared<BK::Manager::HierarchyManager>(&world);
    }
    void TearDown() override {
        BK::Engine::GameWindow::Instance()->hierarchyManager.reset();
        BK::Engine::GameWindow::Instance()->fileManager.reset();
        NodeFixture::TearDown();
    }

    // Output `out` of `from` feeds input `in` of `to`.
    void Link(const NodePtr& from, std::size_t out, const NodePtr& to, std::size_t in) {
        ASSERT_TRUE(manager->CreateLink(board->boardId, from->outputs.at(out).id, to->inputs.at(in).id))
            << from->name << " output " << out << " cannot feed " << to->name << " input " << in;
    }
    // `to` runs after `from` along its flow pin 0.
    void Then(const NodePtr& from, const NodePtr& to) {
        ASSERT_TRUE(manager->CreateLink(board->boardId, from->flowPins[0].id + 1, to->flowPins[0].id));
    }
    // Feeds the input and returns the name of the variable that now feeds it.
    template <class T>
    std::string FeedVariable(const NodePtr& node, std::size_t index, const T& value) {
        Feed(node, index, value);
        return "in" + std::to_string(variables);
    }
    // The value the run left in the fixture instance's copy of the variable.
    template <class T>
    T Variable(const std::string& name) {
        BK::VariableNode* variable = instance->FindVariable(name);
        EXPECT_TRUE(variable) << name;
        return variable ? variable->value->Get<T>() : T{};
    }
    // The pointer a reference output holds.
    template <class T>
    T* Ref(const NodePtr& node, std::size_t index) {
        T* pointer = nullptr;
        std::memcpy(&pointer, node->outputs.at(index).value->data, sizeof(pointer));
        return pointer;
    }
    template <class T>
    std::vector<T*> Refs(const NodePtr& node) {
        std::vector<T*> pointers;
        for (std::size_t i = 0; i < node->outputs.size(); ++i)
            pointers.push_back(Ref<T>(node, i));
        return pointers;
    }

    BKCS::Entity Named(const std::string& name) {
        const BKCS::Entity entity = world.CreateEntity();
        world.AddComponent(entity, BK::Component::ObjectComponent{name});
        return entity;
    }
    // An id that was alive and is not any more.
    int DeadId() {
        const BKCS::Entity entity = world.CreateEntity();
        world.DestroyEntity(entity);
        return static_cast<int>(entity);
    }
    // The names the function-node palette lists under the category and subcategory, in its order.
    std::vector<std::string> Palette(int32_t category, int32_t subcategory) const {
        std::vector<std::string> names;
        for (const auto& [name, prototype] : manager->FunctionPrototypes()) {
            if (prototype->category == category && prototype->subcategory == subcategory)
                names.push_back(name);
        }
        return names;
    }
};

}  // namespace NodeTest

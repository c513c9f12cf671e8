// The node fixture with what the basic-value, vector and matrix node tests share: a one-call
// compute through a board run, read-back of the instance's variables, reference sources (test
// nodes outside the palette whose output designates a fed variable, a transform or nothing) and
// the palette check.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "NodeFixture.h"
#include "components/TransformComponent.h"

namespace NodeTest {

namespace Refs {
template <class T>
T* Of(T* value) {
    return value;
}
template <class T>
T* Null() {
    return nullptr;
}
inline BK::Component::TransformComponent* transform = nullptr;
inline BK::Component::TransformComponent* Transform() {
    return transform;
}
}  // namespace Refs

constexpr int32_t TestCategory = 99;  // not shown in the palette

class BasicNodeFixture : public NodeFixture {
protected:
    void SetUp() override {
        NodeFixture::SetUp();
        AddRefKinds<int>("int");
        AddRefKinds<float>("float");
        AddRefKinds<double>("double");
        AddRefKinds<bool>("bool");
        AddRefKinds<BK::Math::Vec2>("Vec2");
        AddRefKinds<BK::Math::Vec3>("Vec3");
        AddRefKinds<BK::Math::Vec4>("Vec4");
        AddRefKinds<BK::Math::Mat2>("Mat2");
        AddRefKinds<BK::Math::Mat3>("Mat3");
        AddRefKinds<BK::Math::Mat4>("Mat4");
        manager->RegisterFunctionNode("Test Ref Transform", &Refs::Transform, TestCategory, 8);
        manager->RegisterFunctionNode("Test Null Transform", &Refs::Null<BK::Component::TransformComponent>,
                                      TestCategory, 8);
    }
    void TearDown() override {
        Refs::transform = nullptr;
        NodeFixture::TearDown();
    }

    // Places the kind, feeds its inputs in order, runs it and returns output 0.
    template <class R, class... In>
    R Compute(const std::string& name, const In&... in) {
        auto node = Place(name);
        if (!node)
            return R{};
        std::size_t index = 0;
        (Feed(node, index++, in), ...);
        RunNode(node);
        return Output<R>(node, 0);
    }

    // The name of the variable the latest Feed made, and the instance's value of a variable.
    std::string LastFed() const { return "in" + std::to_string(variables); }
    template <class T>
    T Variable(const std::string& name) {
        auto* variable = instance->FindVariable(name);
        EXPECT_TRUE(variable) << name;
        return variable ? variable->value->template Get<T>() : T{};
    }

    // A run node whose reference output designates a variable holding `value` (named LastFed()).
    template <class T>
    std::shared_ptr<BK::FunctionNode> RefTo(const std::string& type, const T& value) {
        auto ref = Place("Test Ref " + type);
        Feed(ref, 0, value);
        RunNode(ref);
        return ref;
    }
    // A run node whose reference output designates nothing.
    std::shared_ptr<BK::FunctionNode> NullRef(const std::string& type) {
        auto ref = Place("Test Null " + type);
        RunNode(ref);
        return ref;
    }
    std::shared_ptr<BK::FunctionNode> TransformRef(BK::Component::TransformComponent& transform) {
        Refs::transform = &transform;
        auto ref = Place("Test Ref Transform");
        RunNode(ref);
        return ref;
    }
    // Output 0 of the kind's function object invoked with no inputs bound (every input absent,
    // as for a body called outside a board run).
    template <class R>
    R Unbound(const std::string& name) {
        auto node = Place(name);
        if (!node)
            return R{};
        std::list<BK::Pin> results = node->function->Invoke();
        EXPECT_EQ(results.size(), 1u) << name;
        return results.empty() ? R{} : results.front().value->template Get<R>();
    }
    // The kind's function object run with no inputs bound writes nothing and yields nothing.
    void ExpectUnboundDoesNothing(const std::string& name) {
        auto node = Place(name);
        if (node) {
            EXPECT_TRUE(node->function->Invoke().empty()) << name;
        }
    }

    void Link(const std::shared_ptr<BK::FunctionNode>& from, std::size_t output,
              const std::shared_ptr<BK::FunctionNode>& to, std::size_t input) {
        ASSERT_TRUE(manager->CreateLink(board->boardId, from->outputs.at(output).id, to->inputs.at(input).id))
            << from->name << " -> " << to->name;
    }

    // The category's palette, subcategory by subcategory, lists exactly these names in name order.
    void ExpectPalette(int32_t category, const std::map<int32_t, std::vector<std::string>>& expected) {
        std::map<int32_t, std::vector<std::string>> shown;
        for (const auto& [name, prototype] : manager->FunctionPrototypes()) {
            if (prototype->category == category)
                shown[prototype->subcategory].push_back(name);
        }
        for (auto [subcategory, names] : expected) {
            std::sort(names.begin(), names.end());
            EXPECT_EQ(shown[subcategory], names) << "subcategory " << subcategory;
        }
        EXPECT_EQ(shown.size(), expected.size());
    }

private:
    template <class T>
    void AddRefKinds(const std::string& type) {
        manager->RegisterFunctionNode("Test Ref " + type, &Refs::Of<T>, TestCategory, 8);
        manager->RegisterFunctionNode("Test Null " + type, &Refs::Null<T>, TestCategory, 8);
    }
};

// Floats compared bit for bit where a sign or a NaN matters.
inline bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

}  // namespace NodeTest

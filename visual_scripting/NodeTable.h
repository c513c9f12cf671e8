// A board's node table: every node of the board by node id, each with its kind, largest id first
// (the order board files list a kind's nodes in, and the editor draws them in). A view over one
// kind walks the same table and keeps its order.
// Depends on visual_scripting/BBNode.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "visual_scripting/BBNode.h"

namespace BK {

// The kinds of node a board holds, in the order of BoardNode's alternatives.
enum class NodeKind : uint8_t { Variable, Function, Event, Trigger, Method };

// A node of a board with its kind: the kind is which of the pointers it holds.
class BoardNode {
public:
    template <class T>
    explicit BoardNode(std::shared_ptr<T> node) : node(std::move(node)) {}

    NodeKind Kind() const { return static_cast<NodeKind>(node.index()); }
    BBNode* Get() const {
        return std::visit([](const auto& pointer) -> BBNode* { return pointer.get(); }, node);
    }
    // The node as a T, or null when it is of another kind; Shared gives the table's own pointer.
    template <class T>
    T* As() const {
        const std::shared_ptr<T>* typed = Shared<T>();
        return typed ? typed->get() : nullptr;
    }
    template <class T>
    const std::shared_ptr<T>* Shared() const {
        return std::get_if<std::shared_ptr<T>>(&node);
    }

private:
    std::variant<std::shared_ptr<VariableNode>, std::shared_ptr<FunctionNode>, std::shared_ptr<EventNode>,
                 std::shared_ptr<TriggerNode>, std::shared_ptr<MethodNode>>
        node;
};

using NodeMap = std::map<int32_t, BoardNode, std::greater<int32_t>>;

// The nodes of kind T of a table, in its order; valid while the table is unchanged.
template <class T>
class NodesOf {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::shared_ptr<T>*;
        using reference = const std::shared_ptr<T>&;

        Iterator() = default;
        Iterator(NodeMap::const_iterator from, NodeMap::const_iterator last) : at(from), end(last) { Skip(); }
        reference operator*() const { return *at->second.template Shared<T>(); }
        pointer operator->() const { return at->second.template Shared<T>(); }
        Iterator& operator++() {
            ++at;
            Skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return at == other.at; }

    private:
        void Skip() {
            while (at != end && !at->second.template Shared<T>())
                ++at;
        }
        NodeMap::const_iterator at{};
        NodeMap::const_iterator end{};
    };

    explicit NodesOf(const NodeMap& table) : table(&table) {}
    Iterator begin() const { return {table->begin(), table->end()}; }
    Iterator end() const { return {table->end(), table->end()}; }
    bool empty() const { return begin() == end(); }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
    // The first node of the kind; the view must not be empty.
    const std::shared_ptr<T>& front() const { return *begin(); }

private:
    const NodeMap* table;
};

class NodeTable {
public:
    // Enters the node under its id, in place of any node that had the id.
    template <class T>
    void Place(std::shared_ptr<T> node) {
        const int32_t id = node->id;
        nodes.insert_or_assign(id, BoardNode(std::move(node)));
    }
    // Enters the node unless its id is taken; whether it was entered.
    template <class T>
    bool TryPlace(const std::shared_ptr<T>& node) {
        return nodes.try_emplace(node->id, node).second;
    }
    // The node with that id, or null.
    const BoardNode* Find(int32_t id) const {
        const auto found = nodes.find(id);
        return found == nodes.end() ? nullptr : &found->second;
    }
    // The node with that id when it is a T, else null.
    template <class T>
    std::shared_ptr<T> Find(int32_t id) const {
        const BoardNode* node = Find(id);
        const std::shared_ptr<T>* typed = node ? node->template Shared<T>() : nullptr;
        return typed ? *typed : nullptr;
    }
    bool Erase(int32_t id) { return nodes.erase(id) > 0; }
    // Removes every node for which `remove(const BoardNode&)` holds, visiting them in order.
    template <class Predicate>
    std::size_t EraseIf(Predicate&& remove) {
        return std::erase_if(nodes, [&](const NodeMap::value_type& entry) { return remove(entry.second); });
    }

    template <class T>
    NodesOf<T> Of() const {
        return NodesOf<T>(nodes);
    }
    NodeMap::const_iterator begin() const { return nodes.begin(); }
    NodeMap::const_iterator end() const { return nodes.end(); }
    std::size_t size() const { return nodes.size(); }
    bool empty() const { return nodes.empty(); }

private:
    NodeMap nodes;
};

}  // namespace BK

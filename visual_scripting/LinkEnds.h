// The link ends a board's attribute ids name, walked in the one order every lookup of them uses
// (CreateLink's resolve, its link-run index, the loader's pin renumbering): nodes in table order;
// a canvas variable by its output alone; function and trigger nodes by their data pins, then
// flow input = flow pin 0's id and flow output k = flow pin k's id + 1; event and method nodes
// by their data pins, then flow output k = flow pin k's id. Negative ids name nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "visual_scripting/Blackboard.h"

namespace BK {

struct LinkEnd {
    enum Kind { None, DataIn, DataOut, FlowIn, FlowOut } kind = None;
    BBNode* node = nullptr;
    InputPin* input = nullptr;
    Pin* output = nullptr;
    std::size_t flow = 0;  // the flow pin of a flow output
    bool variable = false;
};

// Calls visit(id, end) for every attribute id of the board in that order until it answers true;
// answers whether it did.
template <class Visit>
bool ForEachLinkEnd(Blackboard& board, Visit&& visit) {
    const auto data = [&](BBNode& node) {
        for (InputPin& pin : node.inputs)
            if (pin.id >= 0 && visit(pin.id, LinkEnd{LinkEnd::DataIn, &node, &pin, nullptr, 0, false}))
                return true;
        for (Pin& pin : node.outputs)
            if (pin.id >= 0 && visit(pin.id, LinkEnd{LinkEnd::DataOut, &node, nullptr, &pin, 0, false}))
                return true;
        return false;
    };
    const auto called = [&](BBNode& node) {
        if (data(node))
            return true;
        for (std::size_t k = 0; k < node.flowPins.size(); ++k) {
            const int32_t flowId = node.flowPins[k].id;
            if (flowId < 0)
                continue;
            if (k == 0 && visit(flowId, LinkEnd{LinkEnd::FlowIn, &node, nullptr, nullptr, 0, false}))
                return true;
            if (visit(flowId + 1, LinkEnd{LinkEnd::FlowOut, &node, nullptr, nullptr, k, false}))
                return true;
        }
        return false;
    };
    const auto entry = [&](BBNode& node) {
        if (data(node))
            return true;
        for (std::size_t k = 0; k < node.flowPins.size(); ++k)
            if (node.flowPins[k].id >= 0 &&
                visit(node.flowPins[k].id, LinkEnd{LinkEnd::FlowOut, &node, nullptr, nullptr, k, false}))
                return true;
        return false;
    };
    for (const auto& [nodeId, boardNode] : board.nodes) {
        BBNode& node = *boardNode.Get();
        switch (boardNode.Kind()) {
            case NodeKind::Variable:
                if (!node.outputs.empty() && node.outputs[0].id >= 0 &&
                    visit(node.outputs[0].id, LinkEnd{LinkEnd::DataOut, &node, nullptr, &node.outputs[0], 0, true}))
                    return true;
                break;
            case NodeKind::Function:
            case NodeKind::Trigger:
                if (called(node))
                    return true;
                break;
            case NodeKind::Event:
            case NodeKind::Method:
                if (entry(node))
                    return true;
                break;
        }
    }
    return false;
}

}  // namespace BK

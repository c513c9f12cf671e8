// A board (one graph: its node table, a name and a file path) and a board instance
// (BlackBoardNS::BlackBoardData: one entity's own copies of the board's variables).
// The board manager owns every board and every instance; nodes refer back to their board weakly.
// Depends on visual_scripting/NodeTable.h and serialization/SerializarInterface.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "serialization/SerializarInterface.h"
#include "visual_scripting/BBNode.h"
#include "visual_scripting/NodeTable.h"

namespace BK {

class Blackboard;

namespace BlackBoardNS {

class BlackBoardData {
public:
    BlackBoardData(std::weak_ptr<Blackboard> ofBoard, uint16_t id) : dataId(id), board(std::move(ofBoard)) {}
    // The copy for another entity: new variable nodes over deep copies of the values, with new
    // ids, feeding the same inputs; data id and owner 0 until the maker sets them.
    BlackBoardData(const BlackBoardData& source);
    BlackBoardData& operator=(const BlackBoardData&) = delete;

    // Appends the node unless a variable of that name is present (a change of the board).
    void AddVariable(std::shared_ptr<VariableNode> node);
    // Copies the node's value into the variable of the same name (types must match).
    void CopyValueFrom(const std::shared_ptr<VariableNode>& node);
    // The first variable of that name, or null.
    VariableNode* FindVariable(const std::string& name) const;

    std::vector<std::pair<int32_t, std::shared_ptr<VariableNode>>> variables;
    uint16_t dataId = 0;
    bool active = true;
    std::weak_ptr<Blackboard> board;
    uint64_t owner = 0;

    // The function-node inputs of the board that read a variable of the prototype instance, each
    // with this instance's variable of the same name (the prototype's own when this instance
    // lacks it). Made by the board manager when the instance is first made current, and again
    // once the board (`boundBoard`) or its version (`boundVersion`) differs.
    struct Binding {
        InputPin* input;
        Pin* source;
    };
    std::vector<Binding> bindings;
    const Blackboard* boundBoard = nullptr;
    uint64_t boundVersion = 0;
    // Unique over the run of the program (an address may be reused); see InputPin::appliedInstance.
    uint64_t serial = ++serials;

private:
    static inline uint64_t serials = 0;  // main thread only
};

}  // namespace BlackBoardNS

class Blackboard : public Serialization::SerializarInterface {
public:
    Blackboard(uint16_t board, uint16_t data) : boardId(board), dataId(data) {}
    // The board file (BoardFile.cpp): nodes with their stored ids, links as pin-id pairs and the
    // prototype instance's variables. Writing also writes the node-layout file; reading keeps
    // stored ids where they are free, renumbers the rest (a node's flow pins and the id after
    // them as one block, so "flow pin + 1" attributes survive), rebuilds the links through the
    // remap and rewrites the node-layout file when node ids changed.
    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    // The node-layout file beside the board, "Resources/Imnodes/imnodes-savefile<name>.txt";
    // empty when the name cannot be a file name.
    std::string LayoutPath() const;
    // Writes the canvas text of the layout source (set by the graph editor); nothing without one.
    void SaveNodeLayout() const;
    // Rewrites each "[node.<old>]" line through the IdManager's node remap, then empties it.
    void RemapNodeLayout() const;
    // The canvas text of a board; the graph editor installs it.
    static inline std::function<std::string(const Blackboard&)> layoutSource;

    // Marks a change of what the board's runs read: a node placed or removed, a link made or
    // removed, a variable or an instance added or removed. Instances bind their inputs again and
    // flow reports are given again after it. Versions are drawn from one process-wide counter,
    // so no two boards, not even one made where another was, ever share one.
    void Changed() { version = ++versions; }
    uint64_t Version() const { return version; }
    // True once per node and version: whether a stopped flow at the node is to be reported.
    bool FirstReport(int32_t nodeId);

    uint16_t boardId = 0;
    uint16_t dataId = 0;  // the data id of the board's prototype instance
    std::weak_ptr<BlackBoardNS::BlackBoardData> currentData;
    NodeTable nodes;
    std::string name;
    std::string path;

private:
    static inline uint64_t versions = 0;
    uint64_t version = ++versions;
    uint64_t reportsVersion = 0;
    std::vector<int32_t> reported;  // nodes whose stopped flow was reported at reportsVersion
};

}  // namespace BK

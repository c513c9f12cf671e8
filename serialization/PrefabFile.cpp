// The prefab file (one entity with its subtree, instantiated under fresh ids) and the
// single-object file (one self-persisting object stored under its own path, used by the board
// files). Loading checks the whole prefab before creating anything; the World is read and changed
// through its own operations only. Depends on the ECS world and serialization/JsonFile.h.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ecs/World.h"
#include "platform/Log.h"
#include "serialization/JsonFile.h"
#include "serialization/Serializer.h"

namespace {

using Value = rapidjson::Value;

// LoadPrefab logs this line on each of its failure paths; the exact cause, when one is known, is
// logged along with it.
constexpr const char* PrefabError = "prefab loading error, seek tech team please!!";

// Fills a fixed buffer, so a longer result is cut to 255 characters plus the terminator. The
// arguments go straight to a C variadic call: each must match its specifier, and a std::string has
// to be passed as c_str().
template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// LoadPrefab words the two texts differently, so they are kept apart. hasRoot is computed last and
// means something only when both texts are empty, because the early returns leave it false.
struct PrefabCheck {
    std::string problem;  // empty when the file is sound
    std::string cycle;    // the link that closes a cycle of children, when there is one
    bool hasRoot = false;
};

// The first link, in file order, that leads back to an entity whose subtree is being walked: its
// parent "closes" the cycle. Walked without recursion, so a long chain cannot exhaust the stack.
std::string FindChildCycle(const std::map<uint64_t, std::pair<std::size_t, const Value*>>& entities) {
    // Open means the entity is on the path being walked, Done that its whole subtree was walked
    // without a cycle. Two parents sharing a child is therefore no cycle: with 1 -> [2, 3], 2 ->
    // [4] and 3 -> [4], entity 4 is already Done when 3 reaches it.
    enum class Mark { Unseen, Open, Done };
    std::map<uint64_t, Mark> marks;
    for (const auto& [start, unused] : entities) {
        // operator[] creates a missing mark as value zero, which is Unseen only as long as that
        // stays the first enumerator.
        if (marks[start] != Mark::Unseen)
            continue;
        std::vector<std::pair<uint64_t, rapidjson::SizeType>> path{{start, 0}};  // entity, next child
        marks[start] = Mark::Open;
        while (!path.empty()) {
            // Both names refer into the last path element, so they dangle after pop_back or a
            // growing emplace_back. That is why the mark is set before the pop and the child index
            // advanced before the push.
            auto& [id, next] = path.back();
            // at() finds each id because CheckPrefab has already confirmed that every named child
            // belongs to an element with that id. A null children pointer stands for an element
            // without a list.
            const auto& [index, children] = entities.at(id);
            if (!children || next >= children->Size()) {
                marks[id] = Mark::Done;
                path.pop_back();
                continue;
            }
            const uint64_t child = (*children)[next++].GetUint64();
            Mark& mark = marks[child];
            // With 5 -> [7] and 7 -> [5], the walk opens 5, then 7, and finds 5 still Open, so 7
            // is reported as naming 5. An entity listing itself is caught the same way.
            if (mark == Mark::Open)
                return Format(
                    "entity %llu (entity element %zu) names entity %llu as a child, which closes a cycle "
                    "of children",
                    static_cast<unsigned long long>(id), index, static_cast<unsigned long long>(child));
            if (mark == Mark::Unseen) {
                mark = Mark::Open;
                path.emplace_back(child, 0);
            }
        }
    }
    return {};
}

// Everything the reader relies on, checked before any entity is created.
PrefabCheck CheckPrefab(const Value& root, std::size_t freeIds) {
    PrefabCheck check;
    const auto entities = root.FindMember("Entities");
    if (entities == root.MemberEnd()) {
        check.problem = "the file has no \"Entities\"";
        return check;
    }
    if (!entities->value.IsArray()) {
        check.problem = "\"Entities\" is not an array";
        return check;
    }
    const auto& elements = entities->value.GetArray();
    std::set<uint64_t> savedIds;
    std::size_t index = 0;
    for (const Value& element : elements) {
        if (!element.IsObject()) {
            check.problem = Format("entity element %zu is not an object", index);
            return check;
        }
        const auto id = element.FindMember("id");
        // An element may lack an id. No children list can then name it, and it cannot count as a
        // root.
        if (id != element.MemberEnd()) {
            // IsUint64 refuses negative numbers and numbers written with a fraction such as 3.0,
            // and it must pass before GetUint64 may be called.
            if (!id->value.IsUint64() || id->value.GetUint64() >= MaxEntities) {
                check.problem =
                    Format("entity element %zu has an \"id\" that is not an id from 0 to %zu", index, MaxEntities - 1);
                return check;
            }
            // A repeated id would make the saved-to-new mapping ambiguous when the children are
            // linked.
            if (!savedIds.insert(id->value.GetUint64()).second) {
                check.problem =
                    Format("entity id %llu appears twice", static_cast<unsigned long long>(id->value.GetUint64()));
                return check;
            }
        }
        const auto tag = element.FindMember("tag");
        const auto active = element.FindMember("active");
        const auto word = element.FindMember("componentActive");
        if (tag != element.MemberEnd() && !tag->value.IsString())
            check.problem = "\"tag\" is not a string";
        else if (active != element.MemberEnd() && !active->value.IsBool())
            check.problem = "\"active\" is not true or false";
        else if (word != element.MemberEnd() && !word->value.IsUint64())
            check.problem = "\"componentActive\" is not a non-negative integer";
        if (!check.problem.empty()) {
            check.problem = Format("entity element %zu: %s", index, check.problem.c_str());
            return check;
        }
        ++index;
    }

    // A second pass is needed because a parent may name a child whose element comes later, so
    // savedIds has to be complete first.
    std::set<uint64_t> linked;
    std::map<uint64_t, std::pair<std::size_t, const Value*>> withIds;  // saved id: element, children
    index = 0;
    for (const Value& element : elements) {
        const auto children = element.FindMember("children");
        const auto id = element.FindMember("id");
        // The pointer is stored before the list is known to be an array, but a wrong type returns
        // just below, before FindChildCycle uses it.
        if (id != element.MemberEnd())
            withIds[id->value.GetUint64()] = {index, children != element.MemberEnd() ? &children->value : nullptr};
        if (children != element.MemberEnd()) {
            if (!children->value.IsArray()) {
                check.problem = Format("entity element %zu: \"children\" is not an array", index);
                return check;
            }
            for (const Value& child : children->value.GetArray()) {
                if (!child.IsUint64() || !savedIds.contains(child.GetUint64())) {
                    check.problem =
                        Format("entity element %zu: \"children\" names an entity the file does not hold", index);
                    return check;
                }
                linked.insert(child.GetUint64());
            }
        }
        ++index;
    }

    check.cycle = FindChildCycle(withIds);
    if (!check.cycle.empty())
        return check;

    // Every element takes a new id, with or without a saved one, so the whole array is counted.
    // This keeps creation from running out of ids halfway.
    if (elements.Size() > freeIds) {
        check.problem = Format("it needs %u entities but only %zu ids are free", elements.Size(), freeIds);
        return check;
    }
    // False when no element has an id, and also when each id is named as a child, for example when
    // an element without an id lists the only saved one.
    check.hasRoot = std::any_of(savedIds.begin(), savedIds.end(), [&](uint64_t id) { return !linked.contains(id); });
    return check;
}

}  // namespace

// [SECTION] Prefab file ----------------------------------------------------------------------

bool Serializer::SavePrefab(Entity root) {
    FreshDocument();
    writing = true;
    bool saved = false;
    if (!world || path.empty()) {
        Platform::Log(Platform::LogLevel::Error, "SavePrefab: %s; nothing saved.\n",
                      world ? "no file name given" : "no world set");
    } else if (!world->IsAlive(root)) {
        Platform::Log(Platform::LogLevel::Error, "SavePrefab: entity %llu is not alive; nothing saved.\n", root);
    } else {
        BeginArray("Entities");
        WriteEntityTree(root);
        EndArray();
        saved = Serialization::WriteJsonFile(path, document);
    }
    writing = false;
    ResetCursor();
    return saved;
}

// Writes the tree flat and depth first: each entity becomes one element of the open "Entities"
// array, and the hierarchy survives only as ids in "children". The recursion goes one level deeper
// per generation.
void Serializer::WriteEntityTree(Entity entity) {
    const BKCS::EntityManager& entities = world->Entities();
    const uint64_t id = entity;
    WriteUInt64("id", &id);
    WriteTag(entity);
    const bool active = entities.IsActive(entity);
    const bool parent = entities.HasChildren(entity);
    WriteBool("active", &active);
    WriteBool("parent", &parent);
    const int64_t word = static_cast<int64_t>(entities.activeSignatures[entity].to_ullong());
    WriteInt64("componentActive", &word);
    world->SerializeComponents(entity);
    std::vector<Entity> children;
    // Children that are not alive are left out, since CheckPrefab refuses a list naming an id the
    // file does not hold.
    for (Entity child : entities.GetChildren(entity)) {
        if (world->IsAlive(child))
            children.push_back(child);
    }
    if (!children.empty()) {
        const std::vector<int> ids(children.begin(), children.end());
        WriteIntArray("children", &ids);
    }
    NextArrayElement();  // the entity comes before its subtree
    for (Entity child : children)
        WriteEntityTree(child);
}

Entity Serializer::LoadPrefab() {
    if (!world || path.empty()) {
        Platform::Log(Platform::LogLevel::Error, "LoadPrefab: %s.\n%s\n", world ? "no file name given" : "no world set",
                      PrefabError);
        return NoEntity;
    }
    FreshDocument();
    if (!Serialization::ReadJsonFile(path, document)) {
        Platform::Log(Platform::LogLevel::Error, "%s\n", PrefabError);
        return NoEntity;
    }
    const PrefabCheck check = CheckPrefab(document, world->Entities().FreeCount());
    if (!check.cycle.empty()) {
        Platform::Log(Platform::LogLevel::Error, "%s\nCould not load \"%s\": %s. Nothing was created.\n", PrefabError,
                      path.c_str(), check.cycle.c_str());
        FreshDocument();
        return NoEntity;
    }
    // A file without a root but with no other problem gets only the general message.
    if (!check.problem.empty() || !check.hasRoot) {
        if (!check.problem.empty())
            Platform::Log(Platform::LogLevel::Error, "Could not load \"%s\": %s. Nothing was created.\n", path.c_str(),
                          check.problem.c_str());
        Platform::Log(Platform::LogLevel::Error, "%s\n", PrefabError);
        FreshDocument();
        return NoEntity;
    }

    reading = true;
    std::vector<Entity> newIds;
    std::map<uint64_t, Entity> oldToNew;
    // These pointers lead into document, which must stay unchanged until the linking loop ends.
    // LoadObject parses into a document of its own, so a nested load does not disturb them.
    std::vector<std::pair<Entity, const Value*>> children;
    // All entities are created before any is linked, because a child's new id may not exist yet
    // when its parent is read.
    for (const Value& element : document["Entities"].GetArray())
        ReadPrefabEntity(element, children, oldToNew, newIds);

    for (const auto& [parent, savedChildren] : children) {
        for (const Value& saved : savedChildren->GetArray()) {
            const auto found = oldToNew.find(saved.GetUint64());
            if (found == oldToNew.end())
                continue;
            const Entity child = found->second;
            world->SetParent(parent, child);
            // newIds starts with every new entity that had a saved id and loses those that gain a
            // parent. If 10, 11 and 12 become 3, 4 and 5, and 10 lists [11, 12], only 3 remains. A
            // child named twice is already gone the second time, hence the test.
            if (const auto position = std::find(newIds.begin(), newIds.end(), child); position != newIds.end())
                newIds.erase(position);
        }
    }
    reading = false;
    ReportReadProblems(nullptr);
    if (newIds.empty()) {
        Platform::Log(Platform::LogLevel::Error, "%s\n", PrefabError);
        return NoEntity;
    }
    // With several roots, this is the first in file order.
    return newIds.front();
}

void Serializer::ReadPrefabEntity(const Value& element, std::vector<std::pair<Entity, const Value*>>& children,
                                  std::map<uint64_t, Entity>& oldToNew, std::vector<Entity>& newIds) {
    const Entity created = world->CreateEntity();
    if (created == NoEntity)
        return;  // not reached: the free ids were counted before
    const auto id = element.FindMember("id");
    // Without a saved id the entity is still created and filled, but it is never returned by
    // LoadPrefab.
    if (id != element.MemberEnd()) {
        oldToNew[id->value.GetUint64()] = created;
        newIds.push_back(created);
    }
    ReadTag(created, element);
    const auto active = element.FindMember("active");
    // A missing "active" leaves the entity inactive.
    world->SetEntityActive(created, active != element.MemberEnd() && active->value.IsTrue());
    for (const auto& member : element.GetObject()) {
        const std::string_view name(member.name.GetString(), member.name.GetStringLength());
        // The element's own keys are offered too; no component takes them.
        if (!world->AddComponentByName(created, name, member.value) && name != "id" && name != "tag" &&
            name != "active" && name != "parent" && name != "componentActive" && name != "children")
            NoteUnknownComponent(member.value);
    }
    // Runs after the loop, so the components have been added before the saved word is applied.
    ReadComponentActive(created, element);
    const auto childList = element.FindMember("children");
    if (childList != element.MemberEnd())
        children.emplace_back(created, &childList->value);
}

// [SECTION] Single-object file ---------------------------------------------------------------

bool Serializer::SaveObject(std::string path, Serialization::SerializarInterface* object) {
    FreshDocument();
    writing = true;
    bool saved = false;
    if (!world || path.empty() || !object) {
        Platform::Log(Platform::LogLevel::Error, "SaveObject: %s; nothing saved.\n",
                      !world         ? "no world set"
                      : path.empty() ? "no file name given"
                                     : "no object given");
    } else {
        currentValue.SetObject();
        // The object is stored under the path as its key, and LoadObject looks for that same text.
        // A file loaded through a differently spelled path is read, but its object is not found.
        currentKey.SetString(path.c_str(), Allocator());
        openObjectEmpty = false;
        object->Serialize();
        // AddMember moves currentValue into the document, leaving it null; the key is copied with
        // the allocator because path ends with this call.
        document.AddMember(Value(path.c_str(), Allocator()), currentValue, Allocator());
        saved = Serialization::WriteJsonFile(path, document);
    }
    writing = false;
    ResetCursor();
    return saved;
}

// The result tells only whether the file could be read: a missing world, an empty path or an
// absent member also gives true. A null object just has the file parsed.
bool Serializer::LoadObject(std::string path, Serialization::SerializarInterface* object) {
    // May run inside a scene or prefab load: an own document, and the reading state restored.
    const bool previous = reading;
    reading = true;
    // What this file's reads note is another document's: the load under way never reports it.
    const std::size_t noted = readProblems.size();
    if (!world || path.empty()) {
        reading = previous;
        return true;
    }
    // Destroyed on return, so the value handed to Deserialize is valid only during that call.
    Document own(rapidjson::kObjectType);
    const bool read = Serialization::ReadJsonFile(path, own);  // board files are only read
    if (read && object) {
        const auto member = own.FindMember(path.c_str());
        if (member != own.MemberEnd())
            object->Deserialize(member->value);
    }
    // Drops what was appended since the count was taken: with 2 noted before and 3 during this
    // read, 2 remain.
    readProblems.resize(noted);
    reading = previous;
    return read;
}

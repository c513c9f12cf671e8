// The scene file: SaveScene writes every live entity with its tag, enabled-component word and
// components, the parent links, the active flags and the registered sections; loading checks
// the whole file first (ParseSceneFile) and only then rebuilds the World from it
// (ReadParsedScene), keeping the stored ids. The World is read and changed through its own
// operations only. Depends on the ECS world and serialization/JsonFile.h.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/World.h"
#include "platform/Log.h"
#include "serialization/JsonFile.h"
#include "serialization/Serializer.h"

namespace {

using Value = rapidjson::Value;

// Formats printf-style into a 256-byte buffer. Longer text is cut to 255 characters and stays
// terminated, so a long section name shortens the message. The arguments go through C varargs:
// each one must match its specifier, and a std::string has to be passed as c_str().
template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Checks an id list member (children, active states): non-negative integers naming entities of the file.
std::string CheckIdList(const Value& list, const char* what, const std::array<bool, MaxEntities>& inFile) {
    // An empty result means the list is sound. Otherwise the text starts with `what`, so the
    // caller can return it as the whole problem.
    if (!list.IsArray())
        return Format("%s is not an array", what);
    for (const Value& item : list.GetArray()) {
        // IsUint64 is false for -1, 2.5 and "3" alike, so GetUint64 below is called only on a
        // value it can return.
        if (!item.IsUint64())
            return Format("%s holds a value that is not a non-negative integer", what);
        const uint64_t id = item.GetUint64();
        // The range test has to come before inFile[id], since the id is used as an index there.
        // The highest id accepted is MaxEntities - 1.
        if (id >= MaxEntities)
            return Format("%s names id %llu, outside 0 to %zu", what, static_cast<unsigned long long>(id),
                          MaxEntities - 1);
        if (!inFile[id])
            return Format("%s names entity %llu, which the file does not hold", what,
                          static_cast<unsigned long long>(id));
    }
    return {};
}

// Everything the reader relies on, checked before the World is touched; empty when the file is
// sound. `ids` receives the id of each entity element: the stored one, or the lowest id no earlier
// element used.
std::string CheckScene(const Value& root, const std::map<std::string, Serialization::SerializarInterface*>& sections,
                       std::vector<Entity>& ids) {
    // The caller passes a vector it keeps between loads, so ids of an earlier file are dropped
    // first.
    ids.clear();
    // One flag per possible id, set once an entity element claims it. The parent and active lists
    // are checked against it, so "Entities" has to be gone through before them.
    std::array<bool, MaxEntities> inFile{};
    const auto entities = root.FindMember("Entities");
    if (entities != root.MemberEnd()) {
        if (!entities->value.IsArray())
            return "\"Entities\" is not an array";
        ids.reserve(entities->value.Size());
        std::size_t index = 0;
        // Only moves forward. That is enough because flags in inFile are set and never cleared, so
        // no id below it can become free again.
        Entity nextImplicit = 0;
        for (const Value& element : entities->value.GetArray()) {
            if (!element.IsObject())
                return Format("entity element %zu is not an object", index);
            Entity id;
            // A stored id wins over a chosen one. Elements with ids 0, none, 2, none get 0, 1, 2,
            // 3. If the first element has no id and the second stores 0, the first has already
            // taken 0 and the file is refused as holding id 0 twice.
            if (const Value* idMember = Serialization::FindMember(element, "id")) {
                if (!idMember->IsUint64())
                    return Format("entity element %zu has an \"id\" that is not a non-negative integer", index);
                id = static_cast<Entity>(idMember->GetUint64());
                if (id >= MaxEntities)
                    return Format("entity element %zu has id %llu, outside 0 to %zu", index, id, MaxEntities - 1);
            } else {
                // Takes the lowest id no earlier element used, as the reader does.
                while (nextImplicit < MaxEntities && inFile[nextImplicit])
                    ++nextImplicit;
                if (nextImplicit == MaxEntities)
                    return Format("entity element %zu has no \"id\" and every id is used", index);
                id = nextImplicit;
            }
            if (inFile[id])
                return Format("entity id %llu appears twice in \"Entities\"", id);
            inFile[id] = true;
            // Each element that passes adds exactly one id, so ids[i] belongs to element i.
            // ReadParsedScene pairs the two by position and depends on this.
            ids.push_back(id);
            const Value* tag = Serialization::FindMember(element, "tag");
            // A missing "tag" or "componentActive" is accepted; only a value of the wrong kind
            // refuses the file.
            if (tag && !tag->IsString())
                return Format("entity %llu has a \"tag\" that is not a string", id);
            const Value* word = Serialization::FindMember(element, "componentActive");
            if (word && !word->IsUint64())
                return Format("entity %llu has a \"componentActive\" that is not a non-negative integer", id);
            ++index;
        }
    }

    const auto parents = root.FindMember("Parents");
    if (parents != root.MemberEnd()) {
        if (!parents->value.IsArray())
            return "\"Parents\" is not an array";
        for (const Value& element : parents->value.GetArray()) {
            if (!element.IsObject())
                return "\"Parents\" holds an element that is not an object";
            const auto idMember = element.FindMember("id");
            if (idMember == element.MemberEnd())
                continue;  // skipped by the reader
            // The order of the three tests matters: GetUint64 needs the kind test before it, and
            // the index into inFile needs the range test before it.
            if (!idMember->value.IsUint64() || idMember->value.GetUint64() >= MaxEntities ||
                !inFile[idMember->value.GetUint64()])
                return "\"Parents\" names a parent id that is not an entity of the file";
            const auto children = element.FindMember("children");
            // A parent without "children" is accepted and links nothing; ReadParsedScene passes
            // over it in the same way.
            if (children == element.MemberEnd())
                continue;
            const std::string what =
                Format("the \"children\" of parent %llu", static_cast<unsigned long long>(idMember->value.GetUint64()));
            std::string problem = CheckIdList(children->value, what.c_str(), inFile);
            if (!problem.empty())
                return problem;
        }
    }

    const auto activeStates = root.FindMember("ActiveStates");
    if (activeStates != root.MemberEnd()) {
        if (!activeStates->value.IsObject())
            return "\"ActiveStates\" is not an object";
        // The name occurs twice on purpose of the format: the root member "ActiveStates" is an
        // object, and the id list is its member of the same name, just as SaveScene writes it.
        const auto list = activeStates->value.FindMember("ActiveStates");
        if (list != activeStates->value.MemberEnd()) {
            std::string problem = CheckIdList(list->value, "\"ActiveStates\"", inFile);
            if (!problem.empty())
                return problem;
        }
    }

    // Only the kind of a section is checked here. A registered section that the file lacks is no
    // problem, and its contents are left to its own Deserialize.
    for (const auto& [name, section] : sections) {
        const auto member = root.FindMember(name.c_str());
        if (member != root.MemberEnd() && !member->value.IsObject())
            return Format("the section \"%s\" is not an object", name.c_str());
    }
    return {};
}

}  // namespace

// [SECTION] Entity tables shared with the prefab file ----------------------------------------

void Serializer::WriteTag(Entity entity) {
    // Untagged (255) and unnamed indices are written as "" without adding a name to the registry.
    if (!writing)
        return;
    AddStringMember("tag", world->GetTagName(entity));
    // AddStringMember does not touch this flag, unlike the typed writes. Without this line, an
    // element holding nothing but a tag would count as empty and NextArrayElement would drop it.
    openObjectEmpty = false;
}

// A missing tag leaves the entity's current tag as it is. This does not test `reading`, so it acts
// whenever it is called.
void Serializer::ReadTag(Entity entity, const Value& element) {
    const Value* tag = Serialization::FindMember(element, "tag");
    if (!tag || !tag->IsString())
        return;
    world->SetTag(entity, tag->GetString());  // a name not yet known is registered
}

// Call this after the entity's components are added, because bits of components it does not have
// yet are lost. The cast keeps the low half of the number: a stored 4294967301 (2^32 + 5) is
// applied as 5.
void Serializer::ReadComponentActive(Entity entity, const Value& element) {
    const Value* member = Serialization::FindMember(element, "componentActive");
    if (!member || !member->IsUint64())
        return;
    // Low 32 bits; the world drops the bits of components the entity lacks.
    world->SetActiveComponents(entity, Signature(static_cast<uint32_t>(member->GetUint64())));
}

// [SECTION] Saving ---------------------------------------------------------------------------

bool Serializer::SaveScene(std::string* text) {
    // Saving builds its tree in the same document that loading uses, so a parsed scene still
    // waiting for ReadParsedScene is discarded here.
    FreshDocument();
    writing = true;
    bool saved = false;
    if (!world || path.empty()) {
        Platform::Log(Platform::LogLevel::Error, "SaveScene: %s; nothing saved.\n",
                      world ? "no file name given" : "no world set");
    } else {
        const BKCS::EntityManager& entities = world->Entities();
        // The loop runs over a copy, so it does not depend on the world's own container while the
        // components serialize themselves.
        const std::vector<Entity> live(world->LiveEntities().begin(), world->LiveEntities().end());

        BeginArray("Entities");
        for (Entity entity : live) {
            const uint64_t id = entity;
            WriteUInt64("id", &id);
            WriteTag(entity);
            // Stored as a signed number, yet the checks on loading ask for a non-negative one. The
            // two agree as long as the top bit of the 64-bit word is clear.
            const int64_t word = static_cast<int64_t>(entities.activeSignatures[entity].to_ullong());
            WriteInt64("componentActive", &word);
            world->SerializeComponents(entity);
            // Moves the finished entity into the array. It is also needed after the last element,
            // because EndArray does nothing while an element with content is still open.
            NextArrayElement();
        }
        EndArray();

        // Only live ids are written, so every file written here passes the reader's checks.
        BeginArray("Parents");
        for (Entity parent = 0; parent < MaxEntities; ++parent) {
            // HasChildren alone is not enough: a parent that is not alive has no element in
            // "Entities", and naming it here would make the loader refuse the file.
            if (!entities.HasChildren(parent) || !world->IsAlive(parent))
                continue;
            const uint64_t id = parent;
            WriteUInt64("id", &id);
            std::vector<int> children;
            // Children that are not alive are left out for the same reason. If none remain, the
            // parent is written with an empty list, which links nothing on loading.
            for (Entity child : entities.GetChildren(parent)) {
                if (world->IsAlive(child))
                    children.push_back(static_cast<int>(child));
            }
            WriteIntArray("children", &children);
            NextArrayElement();
        }
        EndArray();

        std::vector<int> active;
        for (Entity entity = 0; entity < MaxEntities; ++entity) {
            if (entities.IsActive(entity) && world->IsAlive(entity))
                active.push_back(static_cast<int>(entity));
        }
        // The object is built directly in currentValue and added to the root by hand, because
        // closing a level opened with BeginObject adds it to the enclosing object and not to the
        // document.
        currentValue.SetObject();
        openObjectEmpty = false;
        WriteIntArray("ActiveStates", &active);
        document.AddMember("ActiveStates", currentValue, Allocator());

        for (const auto& [name, section] : sections) {
            // Drops any level the previous section left open. It also sets openObjectEmpty to
            // true, so it has to come before the two lines that open the new object.
            ResetCursor();
            currentValue.SetObject();
            // Tells the cursor that an object is open. If the flag were true and the section began
            // with BeginArray, its object would not be put on the stack, and the array would go to
            // the document root instead.
            openObjectEmpty = false;
            // A name registered with a null pointer is still written, as an empty object; loading
            // skips it.
            if (section)
                section->Serialize();
            document.AddMember(Value(name.c_str(), Allocator()), currentValue, Allocator());
        }

        saved = Serialization::WriteJsonFile(path, document, text);
    }
    // Reached on the failing path as well, so the typed writes are inert again after every call.
    writing = false;
    ResetCursor();
    return saved;
}

// [SECTION] Loading --------------------------------------------------------------------------

bool Serializer::LoadScene() {
    // The world is touched only if the first step succeeds, so a file that fails its checks leaves
    // the current scene in place.
    return ParseSceneFile() && ReadParsedScene();
}

bool Serializer::ParseSceneFile() {
    // The path is required even when the text comes from memory, since it names the source for the
    // parser and in the messages.
    if (!world || path.empty()) {
        Platform::Log(Platform::LogLevel::Error, "LoadScene: %s; nothing loaded.\n",
                      world ? "no file name given" : "no world set");
        return false;
    }
    // A scene parsed earlier and not yet read is given up here, even if the new one then turns out
    // to be unusable.
    FreshDocument();
    if (!(sceneText ? Serialization::ParseJsonText(path, *sceneText, document)
                    : Serialization::ReadJsonFile(path, document))) {
        Platform::Log(Platform::LogLevel::Error, "The scene is unchanged.\n");
        return false;
    }
    const std::string problem = CheckScene(document, sections, parsedIds);
    if (!problem.empty()) {
        Platform::Log(Platform::LogLevel::Error, "Could not load \"%s\": %s. The scene is unchanged.\n", path.c_str(),
                      problem.c_str());
        // Frees the refused tree, so none of it can be taken for a checked scene later.
        FreshDocument();
        return false;
    }
    parsedScene = true;
    return true;
}

// Borrows the text for the length of this call only. The pointer is cleared afterwards, so that
// the next ParseSceneFile reads from the path again.
bool Serializer::ParseSceneText(const std::string& text) {
    sceneText = &text;
    const bool parsed = ParseSceneFile();
    sceneText = nullptr;
    return parsed;
}

bool Serializer::ReadParsedScene() {
    if (!world || !parsedScene) {
        Platform::Log(Platform::LogLevel::Error,
                      "ReadParsedScene: no checked scene file is waiting; nothing loaded.\n");
        return false;
    }
    // A checked scene can be read once. A second call without a new parse ends at the test above
    // and leaves the world alone.
    parsedScene = false;

    const std::vector<Entity> ids = std::move(parsedIds);
    // The typed reads store nothing unless this is set, so it has to be on before the first
    // Deserialize.
    reading = true;
    world->DestroyAllEntities();  // also resets the entity tables and the free-id queue
    ResetCursor();

    // Sections first, before any entity exists.
    for (const auto& [name, section] : sections) {
        const auto member = document.FindMember(name.c_str());
        if (member != document.MemberEnd() && section)
            section->Deserialize(member->value);
    }

    // The stored ids come alive in ascending order; the unused ones stay free, in ascending order.
    if (!world->CreateEntitiesWithIds(ids)) {
        // This way out must switch reading off too. The former entities have already been
        // destroyed at this point.
        reading = false;
        return false;
    }
    const auto elements = document.FindMember("Entities");
    if (elements != document.MemberEnd()) {
        std::size_t index = 0;
        for (const Value& element : elements->value.GetArray()) {
            // The index advances with every element, matching the order in which CheckScene filled
            // the ids.
            const Entity id = ids[index++];
            ReadTag(id, element);
            // Every other member is offered as a component; the entity's own keys name none.
            for (const auto& member : element.GetObject()) {
                const std::string_view name(member.name.GetString(), member.name.GetStringLength());
                // The three name tests come first, so AddComponentByName is not called for the
                // entity's own keys. When it returns false, the record is noted as an unknown
                // component and loading goes on.
                if (name != "id" && name != "tag" && name != "componentActive" &&
                    !world->AddComponentByName(id, name, member.value))
                    NoteUnknownComponent(member.value);
            }
            ReadComponentActive(id, element);
        }
    }
    // A new scene lets each prefab warning be logged once more.
    prefabWarnings.clear();
    ReportReadProblems(&ids);

    // Links are made only now, when every entity of the file exists. The values are used without
    // kind or range tests because CheckScene has already refused files where they would fail.
    const auto parents = document.FindMember("Parents");
    if (parents != document.MemberEnd()) {
        for (const Value& element : parents->value.GetArray()) {
            const auto idMember = element.FindMember("id");
            if (idMember == element.MemberEnd())
                continue;
            const auto children = element.FindMember("children");
            if (children == element.MemberEnd())
                continue;
            for (const Value& child : children->value.GetArray())
                world->SetParent(idMember->value.GetUint64(), child.GetUint64());
        }
    }

    // Active flags last: creation and linking leave no trace in them.
    for (Entity id : ids)
        world->SetEntityActive(id, false, false);
    // The flags have just been switched off for all loaded ids, so this list alone decides which
    // are switched on. Without it, nothing here activates an entity.
    const auto activeStates = document.FindMember("ActiveStates");
    if (activeStates != document.MemberEnd()) {
        const auto list = activeStates->value.FindMember("ActiveStates");
        if (list != activeStates->value.MemberEnd()) {
            for (const Value& id : list->value.GetArray())
                world->SetEntityActive(id.GetUint64(), true, false);
        }
    }
    reading = false;
    return true;
}

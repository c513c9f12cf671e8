// The components that own outside resources (physics actor, audio channels, script objects,
// board instances): what a copy, a removal swap, a release and a clear do to them. The outside
// services are stood in for by counting hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/Components.h"
#include "components/hooks/AudioHooks.h"
#include "components/hooks/BoardHooks.h"
#include "components/hooks/ScriptHooks.h"
#include "ecs/World.h"

using namespace BK::Component;

namespace {

// ---------------------------------------------------------------------------------------------
// Stand-ins for the physics back end, the audio layer, the C# runtime and the board manager.

struct CountingActor : BK::Physics::Actor {
    // The count is shared by all actors, so SetUp sets it back to zero for each test. Since the
    // destructor runs on deletion through the base pointer, the count shows a body destroyed twice
    // as well as one that was lost.
    static inline int destroyed = 0;
    ~CountingActor() override { ++destroyed; }
};

struct CountingTexture : BK::Asset::Texture {
    // Not reset by SetUp; a test that reads this count sets it to zero itself.
    static inline int deleted = 0;
    CountingTexture() : Texture("frame") {}
    ~CountingTexture() override { ++deleted; }
};

// Records the stops in the order they arrive, so tests can check the order as well as the number.
struct AudioLog {
    std::vector<FMOD::ChannelGroup*> groupsStopped;
    std::vector<BK::Asset::AudioClip*> clipsStopped;
};
AudioLog audioLog;

// Makes a distinct address from a number, for instance 16 for n = 1. It is only stored and
// compared, never dereferenced. n = 0 would give null, which stands for no group, so callers pass
// 1 or more.
FMOD::ChannelGroup* FakeGroup(std::uintptr_t n) {
    return reinterpret_cast<FMOD::ChannelGroup*>(n * 16);
}
// The same number gives the same pointer, so an expected value can be written as FakeClip(1)
// without keeping the first one.
BK::Asset::AudioClip* FakeClip(std::uintptr_t n) {
    return reinterpret_cast<BK::Asset::AudioClip*>(n * 16);
}

struct FakeScript {
    std::string className;
    float speed = 0.0f;
};

// The objects stay owned here until the next SetUp, even after their handle is freed, because the
// free hook only writes to the log. A test can therefore still read a script that its component
// has let go. The calls form one log across all scripts, which makes their relative order visible.
struct FakeRuntime {
    std::vector<std::unique_ptr<FakeScript>> objects;
    std::vector<std::string> calls;
    uint32_t nextHandle = 1;
};
FakeRuntime runtime;

// Needs an instance with an object: a null one would be dereferenced, so the hooks below rely on
// the component not passing them an empty entry.
FakeScript& Script(const BK::Scripting::ScriptInstance& instance) {
    return *static_cast<FakeScript*>(instance.object);
}

// Board instances are opaque to the components; the fake manager keeps its own records and
// hands out shared pointers to them under the opaque type.
using BK::BlackBoardNS::BlackBoardData;

struct FakeInstance {
    int board;
    Entity owner;
};

// The manager holds the owning pointers and components hold weak ones, so erasing an instance here
// makes the components' references expire unless a test keeps a pointer of its own.
struct FakeBoardManager {
    std::vector<std::shared_ptr<BlackBoardData>> instances;
    int removals = 0;

    // The record is stored under a type the fake never defines, so the deleter casts back to
    // FakeInstance before deleting. The vector keeps one owner, which lets the caller drop the
    // returned pointer and keep just a weak reference.
    std::shared_ptr<BlackBoardData> Make(int board, Entity owner) {
        auto* record = new FakeInstance{board, owner};
        std::shared_ptr<BlackBoardData> instance(reinterpret_cast<BlackBoardData*>(record),
                                                 [](BlackBoardData* p) { delete reinterpret_cast<FakeInstance*>(p); });
        instances.push_back(instance);
        return instance;
    }
};
FakeBoardManager boards;

// The pointer from lock() is gone when this returns, so the reference is good only while the
// manager or the test still holds the instance. An expired reference would be dereferenced as
// null.
FakeInstance& Record(const BK::VisualScripting::BoardInstanceRef& ref) {
    return *reinterpret_cast<FakeInstance*>(ref.lock().get());
}

// Gives each test a new world with the components registered and the hooks pointing at the fakes.
// The fakes and the hook tables are globals that outlive a test, so SetUp resets the records and
// TearDown empties the tables.
class ResourceComponents : public ::testing::Test {
protected:
    void SetUp() override {
        CountingActor::destroyed = 0;
        audioLog = {};
        runtime.objects.clear();
        runtime.calls.clear();
        runtime.nextHandle = 1;
        boards.instances.clear();
        boards.removals = 0;

        auto& audio = BK::Audio::GetAudioHooks();
        audio.stopChannelGroup = [](FMOD::ChannelGroup* group) { audioLog.groupsStopped.push_back(group); };
        audio.stopClip = [](BK::Asset::AudioClip* clip) { audioLog.clipsStopped.push_back(clip); };

        auto& scripts = BK::Scripting::GetScriptHooks();
        // Each object has its own allocation, so the raw pointer in the returned instance stays
        // valid when the vector grows. Handles count up from 1 within a test.
        scripts.createScriptObject = [](const std::string& className) {
            runtime.objects.push_back(std::make_unique<FakeScript>(FakeScript{className}));
            return BK::Scripting::ScriptInstance{runtime.nextHandle++, runtime.objects.back().get()};
        };
        // Logs the method, the class name passed in and the class of the object itself, as in
        // "OnDestroy Mover Mover". If a component paired a name with the wrong object, the two
        // names would differ.
        scripts.invokeMethod = [](const std::string& className, const BK::Scripting::ScriptInstance& instance,
                                  const char* method) {
            runtime.calls.push_back(std::string(method) + " " + className + " " + Script(instance).className);
        };
        // The entity number is part of the entry, so a script told the wrong owner after a swap or
        // a copy would be seen.
        scripts.removeEntityScript = [](const BK::Scripting::ScriptInstance& instance, unsigned long long entity) {
            runtime.calls.push_back("RemoveEntityScript " + Script(instance).className + " " + std::to_string(entity));
        };
        // Carries over the one field a fake script has and writes nothing to the log, so a
        // duplicated component can be expected to leave the log empty.
        scripts.copyScriptFields = [](const std::string&, const BK::Scripting::ScriptInstance& from,
                                      const BK::Scripting::ScriptInstance& to) {
            Script(to).speed = Script(from).speed;
        };
        scripts.freeHandle = [](uint32_t handle) { runtime.calls.push_back("free " + std::to_string(handle)); };

        auto& board = BK::VisualScripting::GetBoardHooks();
        // A clone keeps the board number but gets the new owner, and it is a separate record in
        // the manager. An expired source gives an empty reference, as there is nothing to read the
        // number from.
        board.cloneBlackboardData = [](const BK::VisualScripting::BoardInstanceRef& source, unsigned long long owner) {
            if (source.expired())
                return BK::VisualScripting::BoardInstanceRef{};
            return BK::VisualScripting::BoardInstanceRef(boards.Make(Record(source).board, owner));
        };
        // Erases by pointer identity. The counter goes up on each call, even for a reference that
        // has expired, so it measures how often components ask for a removal and not how many
        // instances went away.
        board.removeBlackboardData = [](const BK::VisualScripting::BoardInstanceRef& ref) {
            auto instance = ref.lock();
            std::erase(boards.instances, instance);
            ++boards.removals;
        };

        RegisterAllComponents(world);
    }

    void TearDown() override {
        // Must come before the hooks are emptied: the components still in the world release their
        // resources here and need the fakes for it. The world itself is destroyed only after
        // TearDown.
        world.DestroyAllEntities();
        BK::Audio::GetAudioHooks() = {};
        BK::Scripting::GetScriptHooks() = {};
        BK::VisualScripting::GetBoardHooks() = {};
    }

    // Builds a script the way a loaded component would hold it: an object with a value, an entry
    // in scripts and an enabled flag. It leaves activeChanged alone. The returned reference points
    // into the component's map, so it must not be used after that entry is erased.
    BK::Scripting::ScriptInstance& AddScript(MonoComponent& component, const std::string& className, float speed) {
        auto instance = BK::Scripting::GetScriptHooks().createScriptObject(className);
        Script(instance).speed = speed;
        component.enabled[className] = true;
        return component.scripts[className] = instance;
    }

    BKCS::World world;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Physics

TEST_F(ResourceComponents, DuplicatedPhysicsComponentHasNoActorAndIsDirty) {
    // Settings and runtime state are set separately: mass, axis lock and shapes must reach the
    // duplicate, while actor, material and the dirty flag must not.
    const Entity source = world.CreateEntity();
    PhysicsComponent settings;
    settings.mass = 7.0f;
    settings.lockAxisY = true;
    // A shape inside a vector shows that the copy goes into the containers and not just over the
    // plain fields.
    settings.m_spheres.push_back({physx::PxSphereGeometry(2.0f), {}});
    ASSERT_TRUE(world.AddComponent(source, settings));
    auto& original = world.GetComponent<PhysicsComponent>(source);
    original.actor = new CountingActor;
    original.material = reinterpret_cast<BK::Physics::Material*>(&original);  // any non-null handle
    // Cleared on the source, so the true found on the duplicate must have been set by copying. A
    // component without an actor needs the flag to get one built.
    original.dirty = false;

    const Entity copy = world.DuplicateEntity(source);
    ASSERT_NE(copy, BKCS::NoEntity);
    const auto& duplicate = world.GetComponent<PhysicsComponent>(copy);
    EXPECT_EQ(duplicate.actor, nullptr);
    EXPECT_EQ(duplicate.material, nullptr);
    EXPECT_TRUE(duplicate.dirty);
    EXPECT_EQ(duplicate.owner, copy);
    EXPECT_EQ(duplicate.mass, 7.0f);
    EXPECT_TRUE(duplicate.lockAxisY);
    ASSERT_EQ(duplicate.m_spheres.size(), 1u);
    EXPECT_EQ(duplicate.m_spheres[0].geometry.radius, 2.0f);

    // Destroying the copy leaves the source's body alone.
    world.DestroyEntity(copy);
    EXPECT_EQ(CountingActor::destroyed, 0);
    // Looked up again instead of using the earlier reference, since adding and removing components
    // may move them between slots.
    EXPECT_NE(world.GetComponent<PhysicsComponent>(source).actor, nullptr);
    world.DestroyEntity(source);
    // One body was created in this test and one destruction is counted, at the moment its own
    // entity goes.
    EXPECT_EQ(CountingActor::destroyed, 1);
}

// Follows two actors through copy, assignment, move and release. Each must be destroyed once, so
// the counter goes from 0 to 1 at the assignment and to 2 at the first release.
TEST_F(ResourceComponents, PhysicsCopiesAndReleasesNeverShareOrRepeat) {
    PhysicsComponent owning;
    // An owner other than the default tells the two operations apart: a copy drops it to NoEntity,
    // a move keeps the 3.
    owning.owner = 3;
    owning.actor = new CountingActor;

    PhysicsComponent constructed(owning);
    EXPECT_EQ(constructed.actor, nullptr);
    EXPECT_EQ(constructed.owner, BKCS::NoEntity);
    EXPECT_TRUE(constructed.dirty);

    // Assigning over a component that has a body destroys that body rather than losing it.
    PhysicsComponent target;
    // The assigned value has no actor, so without a destruction in the assignment this one would
    // be overwritten and leak.
    target.actor = new CountingActor;
    target = constructed;
    EXPECT_EQ(CountingActor::destroyed, 1);
    EXPECT_EQ(target.actor, nullptr);
    target = target;  // self-assignment changes nothing
    EXPECT_TRUE(target.dirty);

    // A move hands the actor over; the source keeps none.
    PhysicsComponent moved(std::move(owning));
    EXPECT_NE(moved.actor, nullptr);
    EXPECT_EQ(moved.owner, 3u);
    // The source must be left null, or its destructor at the end of the test would destroy the
    // body a second time.
    EXPECT_EQ(owning.actor, nullptr);

    // The first call destroys the actor and clears the pointer; the second finds null and does
    // nothing, so the count stays at 2.
    moved.Release();
    moved.Release();
    EXPECT_EQ(CountingActor::destroyed, 2);
    EXPECT_EQ(moved.actor, nullptr);
}

// Removal keeps the array dense by moving the last component into the freed slot. With a, b and c
// in slots 0, 1 and 2, removing a puts c into slot 0, and its actor has to travel along.
TEST_F(ResourceComponents, RemovalSwapMovesThePhysicsActorWithItsComponent) {
    const Entity a = world.CreateEntity(), b = world.CreateEntity(), c = world.CreateEntity();
    for (Entity e : {a, b, c})
        ASSERT_TRUE(world.AddComponent<PhysicsComponent>(e));
    auto* actorC = new CountingActor;
    world.GetComponent<PhysicsComponent>(c).actor = actorC;
    // The removed component gets a body as well, so the single destruction counted below is this
    // one and not that of c.
    world.GetComponent<PhysicsComponent>(a).actor = new CountingActor;

    world.RemoveComponent<PhysicsComponent>(a);
    EXPECT_EQ(CountingActor::destroyed, 1);
    auto& array = world.Components().ArrayOf<PhysicsComponent>();
    EXPECT_EQ(array.SlotOf(c), 0u);
    // Were the swap an ordinary copy, this would be null, because copies drop the actor.
    EXPECT_EQ(world.GetComponent<PhysicsComponent>(c).actor, actorC);
    EXPECT_EQ(world.GetComponent<PhysicsComponent>(c).owner, c);
}

// ---------------------------------------------------------------------------------------------
// Clearing the four arrays of resource-owning components, every one of the 5000 slots in use

TEST_F(ResourceComponents, ClearReleasesEverySlotOnceAndIsHarmlessAgain) {
    // These arrays stand alone, outside the world, so Clear is called on them directly and no
    // entity bookkeeping takes part.
    BKCS::ComponentArray<PhysicsComponent> physics;
    BKCS::ComponentArray<AudioEmitterComponent> audio;
    BKCS::ComponentArray<MonoComponent> mono;
    BKCS::ComponentArray<VideoRendererComponent> video;

    // SetUp does not reset this count.
    CountingTexture::deleted = 0;

    for (Entity e = 0; e < MaxEntities; ++e) {
        ASSERT_TRUE(physics.Insert(e, {}));
        ASSERT_TRUE(audio.Insert(e, {}));
        ASSERT_TRUE(mono.Insert(e, {}));
        ASSERT_TRUE(video.Insert(e, {}));
    }
    // Every tenth entity owns something of each kind.
    for (Entity e = 0; e < MaxEntities; e += 10) {
        physics.GetUnchecked(e).actor = new CountingActor;
        auto& emitter = audio.GetUnchecked(e);
        // One is added because entity 0 would otherwise get a null group and a null clip, and the
        // totals would come out one short.
        emitter.channelGroup = FakeGroup(e + 1);
        emitter.clips["clip.wav"] = {FakeClip(e + 1), nullptr};
        AddScript(mono.GetUnchecked(e), "Mover", 1.0f);
        video.GetUnchecked(e).frameTexture = new CountingTexture;
    }

    physics.Clear();
    audio.Clear();
    mono.Clear();
    video.Clear();
    // Every tenth of the 5000 entities, 0 to 4990, owns a resource, which makes 500 of each kind.
    // A higher count would mean a slot was released twice, a lower one that a slot was missed.
    EXPECT_EQ(CountingActor::destroyed, 500);
    EXPECT_EQ(audioLog.clipsStopped.size(), 500u);
    EXPECT_EQ(audioLog.groupsStopped.size(), 500u);
    EXPECT_EQ(CountingTexture::deleted, 500);
    EXPECT_EQ(std::count(runtime.calls.begin(), runtime.calls.end(), "OnDestroy Mover Mover"), 500);
    EXPECT_EQ(physics.Size(), 0u);
    EXPECT_EQ(mono.Size(), 0u);

    // Covers the whole log, including entity removals and freed handles, so the second Clear may
    // not add a single entry of any kind.
    const std::size_t scriptCalls = runtime.calls.size();
    physics.Clear();
    audio.Clear();
    mono.Clear();
    video.Clear();
    EXPECT_EQ(CountingActor::destroyed, 500);
    EXPECT_EQ(audioLog.clipsStopped.size(), 500u);
    EXPECT_EQ(CountingTexture::deleted, 500);
    EXPECT_EQ(runtime.calls.size(), scriptCalls);

    // The slots take new components after a clear.
    EXPECT_TRUE(physics.Insert(4999, {}));
    // 4999 is the highest entity id, and its new component must not show an actor left over from
    // before the clear.
    EXPECT_EQ(physics.GetUnchecked(4999).actor, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Audio emitter

TEST_F(ResourceComponents, CopiedEmitterSharesClipsButNotTheChannelGroup) {
    const Entity source = world.CreateEntity();
    ASSERT_TRUE(world.AddComponent<AudioEmitterComponent>(source));
    auto& emitter = world.GetComponent<AudioEmitterComponent>(source);
    emitter.volume = 0.25f;
    emitter.channelGroup = FakeGroup(1);
    emitter.channelGroupCreated = true;
    // A crossfade in progress belongs to what the source is playing, so it is added to check that
    // the duplicate starts without one.
    emitter.crossfades.push_back({});
    emitter.clips["a.wav"] = {FakeClip(1), nullptr};

    const Entity copy = world.DuplicateEntity(source);
    const auto& duplicate = world.GetComponent<AudioEmitterComponent>(copy);
    EXPECT_EQ(duplicate.volume, 0.25f);
    EXPECT_EQ(duplicate.owner, copy);
    EXPECT_EQ(duplicate.channelGroup, nullptr);  // the audio system makes the copy its own group
    EXPECT_FALSE(duplicate.channelGroupCreated);
    EXPECT_TRUE(duplicate.crossfades.empty());
    ASSERT_EQ(duplicate.clips.size(), 1u);
    // The clip pointer is the same, not a second load: both tables refer to one clip.
    EXPECT_EQ(duplicate.clips.at("a.wav").clip, FakeClip(1));

    // Releasing the copy does not touch the source's group.
    world.RemoveComponent<AudioEmitterComponent>(copy);
    EXPECT_TRUE(audioLog.groupsStopped.empty());
    // If the duplicate had kept the source's group, its removal would have silenced the source.
    EXPECT_EQ(world.GetComponent<AudioEmitterComponent>(source).channelGroup, FakeGroup(1));
}

TEST_F(ResourceComponents, EmitterReleaseStopsItsGroupAndClipsAndEmptiesTheTable) {
    AudioEmitterComponent silent;
    // Inserted in reverse order, so that the stop order below must come from the sorted keys and
    // not from the insertion.
    silent.clips["b.wav"] = {FakeClip(2), nullptr};
    silent.clips["a.wav"] = {FakeClip(1), nullptr};
    silent.Release();  // never played: no group to stop
    EXPECT_TRUE(audioLog.groupsStopped.empty());
    EXPECT_EQ(audioLog.clipsStopped, (std::vector<BK::Asset::AudioClip*>{FakeClip(1), FakeClip(2)}));  // key order
    EXPECT_TRUE(silent.clips.empty());

    AudioEmitterComponent playing;
    playing.channelGroup = FakeGroup(5);
    playing.channelGroupCreated = true;
    playing.volume = 0.5f;
    playing.Release();
    // Only the group is expected in this log; the component had no clips in its table.
    EXPECT_EQ(audioLog.groupsStopped, std::vector<FMOD::ChannelGroup*>{FakeGroup(5)});
    // The group, its flag and the settings stay.
    EXPECT_EQ(playing.channelGroup, FakeGroup(5));
    EXPECT_TRUE(playing.channelGroupCreated);
    EXPECT_EQ(playing.volume, 0.5f);
}

// Unlike a copy, the swap has to keep the group and its flag. Otherwise the emitter of b would
// lose the sound it is playing just because another entity dropped its component.
TEST_F(ResourceComponents, RemovalSwapMovesTheEmitterGroupWithItsComponent) {
    const Entity a = world.CreateEntity(), b = world.CreateEntity();
    ASSERT_TRUE(world.AddComponent<AudioEmitterComponent>(a));
    ASSERT_TRUE(world.AddComponent<AudioEmitterComponent>(b));
    world.GetComponent<AudioEmitterComponent>(a).channelGroup = FakeGroup(1);
    world.GetComponent<AudioEmitterComponent>(b).channelGroup = FakeGroup(2);
    world.GetComponent<AudioEmitterComponent>(b).channelGroupCreated = true;

    world.RemoveComponent<AudioEmitterComponent>(a);
    const auto& moved = world.GetComponent<AudioEmitterComponent>(b);
    EXPECT_EQ(moved.channelGroup, FakeGroup(2));
    EXPECT_TRUE(moved.channelGroupCreated);
    EXPECT_EQ(moved.owner, b);
    // One stop, for the group of a. A second entry would mean that the swap had released the moved
    // emitter as well.
    EXPECT_EQ(audioLog.groupsStopped, std::vector<FMOD::ChannelGroup*>{FakeGroup(1)});
}

// ---------------------------------------------------------------------------------------------
// Script component

TEST_F(ResourceComponents, RemovingAScriptComponentRunsOnDestroyThenRemoveEntityScriptInClassOrder) {
    const Entity entity = world.CreateEntity();
    MonoComponent scripts;
    ASSERT_TRUE(world.AddComponent(entity, scripts));
    auto& component = world.GetComponent<MonoComponent>(entity);
    // Adding a component marks it initialized but not started, as no script has run yet.
    EXPECT_TRUE(component.initialized);
    EXPECT_FALSE(component.started);
    // Zebra is added first and gets handle 1, Apple gets 2. In class order the log must therefore
    // end with "free 2" and then "free 1".
    AddScript(component, "Zebra", 1.0f);
    AddScript(component, "Apple", 2.0f);
    // Read now, because removal empties the script table.
    const uint32_t apple = component.scripts["Apple"].gcHandle;
    const uint32_t zebra = component.scripts["Zebra"].gcHandle;

    world.RemoveComponent<MonoComponent>(entity);
    const std::string id = std::to_string(entity);
    const std::vector<std::string> expected = {"OnDestroy Apple Apple",         "RemoveEntityScript Apple " + id,
                                               "OnDestroy Zebra Zebra",         "RemoveEntityScript Zebra " + id,
                                               "free " + std::to_string(apple), "free " + std::to_string(zebra)};
    EXPECT_EQ(runtime.calls, expected);

    // The released component is empty: clearing the array later runs nothing again.
    world.DestroyAllEntities();
    EXPECT_EQ(runtime.calls, expected);
}

TEST_F(ResourceComponents, DuplicatedScriptsAreNewObjectsWithTheSourceValues) {
    const Entity source = world.CreateEntity();
    ASSERT_TRUE(world.AddComponent<MonoComponent>(source));
    auto& original = world.GetComponent<MonoComponent>(source);
    AddScript(original, "Mover", 3.5f);
    // Both values differ from what a new script has: enabled must carry over to the duplicate,
    // while started must not.
    original.enabled["Mover"] = false;
    original.started = true;

    const Entity copy = world.DuplicateEntity(source);
    auto& duplicate = world.GetComponent<MonoComponent>(copy);
    ASSERT_EQ(duplicate.scripts.size(), 1u);
    const auto& copied = duplicate.scripts.at("Mover");
    // Fetched from the world again, so the comparison uses the source as it is after the
    // duplication.
    const auto& kept = world.GetComponent<MonoComponent>(source).scripts.at("Mover");
    EXPECT_NE(copied.object, kept.object);
    // Separate handles matter because each component frees its own; a shared one would be freed
    // twice.
    EXPECT_NE(copied.gcHandle, kept.gcHandle);
    EXPECT_EQ(Script(copied).speed, 3.5f);
    EXPECT_FALSE(duplicate.enabled.at("Mover"));
    // AddScript made no such entry for the source, so copying must have created it, with the value
    // false.
    EXPECT_FALSE(duplicate.activeChanged.at("Mover"));
    EXPECT_TRUE(duplicate.initialized);
    EXPECT_FALSE(duplicate.started);     // the script host starts the copy's scripts
    EXPECT_TRUE(runtime.calls.empty());  // no script ran and no handle was freed
}

// The swap must pass on the script objects themselves. Cloning them would lose whatever state they
// had gathered, and releasing them would run OnDestroy on scripts that are still in use.
TEST_F(ResourceComponents, RemovalSwapKeepsTheMovedScriptsAndTheirEntity) {
    const Entity a = world.CreateEntity(), b = world.CreateEntity(), c = world.CreateEntity();
    for (Entity e : {a, b, c})
        ASSERT_TRUE(world.AddComponent<MonoComponent>(e));
    AddScript(world.GetComponent<MonoComponent>(c), "Mover", 1.0f);
    // Kept as the identity of the object, to be compared after the move.
    void* object = world.GetComponent<MonoComponent>(c).scripts["Mover"].object;

    world.RemoveComponent<MonoComponent>(a);
    auto& moved = world.GetComponent<MonoComponent>(c);
    EXPECT_EQ(moved.scripts.at("Mover").object, object);
    EXPECT_EQ(moved.owner, c);
    // Component a had no scripts, so an entry here could come only from the swap itself.
    EXPECT_TRUE(runtime.calls.empty());

    // Its scripts are told their own entity when they go.
    world.RemoveComponent<MonoComponent>(c);
    // Entry 0 is OnDestroy and entry 1 the removal, which must name c although the component now
    // sits in the slot that a had.
    EXPECT_EQ(runtime.calls[1], "RemoveEntityScript Mover " + std::to_string(c));
}

// Sets the two ways out against each other: Release runs the script callbacks, while a component
// that is merely destroyed frees its handles and calls no script.
TEST_F(ResourceComponents, ScriptEntryWithoutObjectWarnsOnReleaseAndDestructorCallsNoScript) {
    MonoComponent component;
    // An entry with no object behind it. Release has to pass over it, because the invoke hook
    // would dereference the null object.
    component.scripts["Broken"] = {};
    AddScript(component, "Fine", 0.0f);
    ::testing::internal::CaptureStdout();
    component.Release();
    // Compared letter for letter, with the newline, so this text and the one in the component must
    // change together.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "WARNING: Empty MonoClas Object Found\n");
    EXPECT_TRUE(component.scripts.empty());

    uint32_t handle = 0;
    {
        MonoComponent dropped;
        handle = AddScript(dropped, "Fine", 0.0f).gcHandle;
        // Emptied just before the component goes out of scope, so the log below holds what its
        // destructor did and nothing else.
        runtime.calls.clear();
    }
    EXPECT_EQ(runtime.calls, std::vector<std::string>{"free " + std::to_string(handle)});
}

// ---------------------------------------------------------------------------------------------
// Board component

TEST_F(ResourceComponents, CopyAssignedBoardsAreFreshClonesForTheTargetOwner) {
    BlackboardComponent source;
    source.boardDatas = {boards.Make(1, 10), boards.Make(2, 10)};
    BlackboardComponent target;
    // Owner and init are set to values that let the test see which one survives: the owner stays
    // 20, init is cleared.
    target.ownerID = 20;
    target.init = true;
    target.boardDatas = {boards.Make(3, 20)};

    target = source;
    // Board 3, which the target held before, was taken out of the manager and not merely
    // forgotten.
    EXPECT_EQ(boards.removals, 1);
    ASSERT_EQ(target.boardDatas.size(), 2u);
    EXPECT_EQ(Record(target.boardDatas[0]).board, 1);
    EXPECT_EQ(Record(target.boardDatas[1]).board, 2);
    EXPECT_EQ(Record(target.boardDatas[0]).owner, 20u);
    EXPECT_NE(target.boardDatas[0].lock(), source.boardDatas[0].lock());
    EXPECT_FALSE(target.init);
    EXPECT_EQ(target.ownerID, 20u);
    // Counted through: 2 source boards and 1 target board make 3, minus the removed one, plus 2
    // clones, gives 4.
    EXPECT_EQ(boards.instances.size(), 4u);  // the source's two and the two clones

    // Source and target are the same here, so removing the old boards first would leave nothing to
    // clone; the list must come through as it is.
    target = target;
    EXPECT_EQ(target.boardDatas.size(), 2u);
    EXPECT_EQ(boards.instances.size(), 4u);
}

TEST_F(ResourceComponents, RemovingABoardComponentTakesItsInstancesOutOfTheManager) {
    const Entity a = world.CreateEntity(), b = world.CreateEntity();
    ASSERT_TRUE(world.AddComponent<BlackboardComponent>(a));
    ASSERT_TRUE(world.AddComponent<BlackboardComponent>(b));
    auto& first = world.GetComponent<BlackboardComponent>(a);
    first.ownerID = a;
    first.boardDatas = {boards.Make(1, a), boards.Make(2, a)};
    auto& second = world.GetComponent<BlackboardComponent>(b);
    second.ownerID = b;
    second.init = true;
    // This extra owner keeps the instance alive for the comparisons below, even if the manager
    // dropped it by mistake; the checks on the manager's list would reveal that.
    auto kept = boards.Make(3, b);
    second.boardDatas = {kept};

    // Takes boards 1 and 2 out and moves the component of b into the freed slot, so one instance
    // must remain, and it must be the one b had.
    world.RemoveComponent<BlackboardComponent>(a);
    ASSERT_EQ(boards.instances.size(), 1u);
    EXPECT_EQ(boards.instances[0], kept);

    // The component moved into the freed slot keeps its owner and instances, init cleared;
    // the vacated slot holds none.
    auto& array = world.Components().ArrayOf<BlackboardComponent>();
    EXPECT_EQ(array.SlotOf(b), 0u);
    const auto& moved = world.GetComponent<BlackboardComponent>(b);
    EXPECT_EQ(moved.ownerID, b);
    ASSERT_EQ(moved.boardDatas.size(), 1u);
    EXPECT_EQ(moved.boardDatas[0].lock(), kept);
    EXPECT_FALSE(moved.init);
    ASSERT_TRUE(world.AddComponent<BlackboardComponent>(a));
    // The new component lands in the slot that b left, which is where stale references from the
    // move would be found.
    EXPECT_EQ(array.SlotOf(a), 1u);
    EXPECT_TRUE(world.GetComponent<BlackboardComponent>(a).boardDatas.empty());

    // The last one removed leaves the manager empty.
    world.RemoveComponent<BlackboardComponent>(b);
    // Erased from the list although the test still holds a pointer to it, so only the manager's
    // share is gone.
    EXPECT_TRUE(boards.instances.empty());
}

TEST_F(ResourceComponents, DuplicatedBoardsAreClonedAndDestroyedComponentsRemoveTheirInstances) {
    const Entity source = world.CreateEntity();
    ASSERT_TRUE(world.AddComponent<BlackboardComponent>(source));
    world.GetComponent<BlackboardComponent>(source).boardDatas = {boards.Make(4, source)};

    const Entity copy = world.DuplicateEntity(source);
    const auto& duplicate = world.GetComponent<BlackboardComponent>(copy);
    ASSERT_EQ(duplicate.boardDatas.size(), 1u);
    EXPECT_EQ(Record(duplicate.boardDatas[0]).board, 4);
    // The source's board and its clone; a duplicate sharing the instance would leave the count at
    // 1.
    EXPECT_EQ(boards.instances.size(), 2u);

    // A baseline, so the check below does not depend on removals made while duplicating.
    const int removalsBefore = boards.removals;
    {
        BlackboardComponent temporary;
        // The manager holds the only lasting owner of board 5, so taking it off the list in the
        // next step makes this reference expire.
        temporary.boardDatas = {boards.Make(5, 0)};
        boards.instances.pop_back();  // dropped by the manager already: skipped
        temporary.boardDatas.push_back(boards.Make(6, 0));
    }
    // Two references, one removal: the hook counts each call, so a request for the expired board 5
    // would have made it two. Only board 6 was still alive.
    EXPECT_EQ(boards.removals, removalsBefore + 1);
    // Back to the source's board and its clone, so the temporary left nothing behind.
    EXPECT_EQ(boards.instances.size(), 2u);
}

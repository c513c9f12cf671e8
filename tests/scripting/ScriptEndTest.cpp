// Scripts in the running engine at their end and in their output: "OnDestroy" finds its entity
// whole (name, placement) when the entity is destroyed during play and when every entity goes at
// shutdown; text a script writes to the console keeps its characters under a UTF-8 locale.
#include <gmock/gmock.h>

#include <cstdlib>

#include "ScriptFixture.h"
#include "components/TransformComponent.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

const char* const Scripts = R"(using System;

namespace BK
{
    public class Ender : BraskBehaviour
    {
        void Place() { Transform.SetPosition(entity, new Vector3(entity + 1, 2.5f, -3)); }
        void Die() { DestroyEntity(entity); }
        void OnDestroy()
        {
            Vector3 p = Transform.GetGlobalPosition(entity);
            Log.Add("OnDestroy " + GetEntityname(entity) + " " + p.x + " " + p.y + " " + p.z + " active " +
                    GetEntityActive(entity));
        }
    }

    public class Talker : BraskBehaviour
    {
        void Speak() { Console.WriteLine("h\u00e9 \u65e5\u672c \u00fcber"); }
    }
}
)";

class ScriptEnd : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() {
        // A UTF-8 locale in the environment, as a user's shell has it; the engine takes it at start.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        StartEngine(Scripts);
    }
    static void TearDownTestSuite() { StopEngine(); }

    static BKCS::Entity AddEnder(const std::string& name) {
        const BKCS::Entity entity = AddScripted(name, {"Ender"});
        World().AddComponent(entity, BK::Component::TransformComponent{});
        Run(entity, "Ender", "Place");
        return entity;
    }

    static std::string Placed(BKCS::Entity entity, const std::string& name) {
        return "OnDestroy " + name + " " + std::to_string(entity + 1) + " 2.5 -3 active True";
    }
};

TEST_F(ScriptEnd, OnDestroyOfAnEntityDestroyedDuringPlayReadsItsNameAndPlacement) {
    const BKCS::Entity doomed = AddEnder("Doomed");
    const BKCS::Entity child = AddEnder("Child");
    World().SetParent(doomed, child);
    std::string out = Printed([&] { Run(doomed, "Ender", "Die"); });
    EXPECT_TRUE(World().IsAlive(doomed)) << "destroyed at the end of the frame";
    EXPECT_TRUE(Calls().empty());
    out += Printed([] { World().DestroyQueuedEntities(); });
    EXPECT_FALSE(World().IsAlive(doomed));
    EXPECT_FALSE(World().IsAlive(child));
    // The child goes first; each still has its name, placement and active flag. The child's
    // placement is its world one, under its parent.
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0], HasSubstr("OnDestroy Child "));
    EXPECT_EQ(calls[1], Placed(doomed, "Doomed"));
    EXPECT_THAT(out, Not(HasSubstr("has no")));
    EXPECT_THAT(out, Not(HasSubstr("is not alive")));
}

TEST_F(ScriptEnd, OnDestroyAtShutdownReadsItsNameAndPlacement) {
    const BKCS::Entity first = AddEnder("First");
    const BKCS::Entity second = AddEnder("Second");
    // What the engine's shutdown does first: every entity destroyed, the scripts' components with them.
    const std::string out = Printed([] { World().DestroyAllEntities(); });
    EXPECT_THAT(Calls(), UnorderedElementsAre(Placed(first, "First"), Placed(second, "Second")));
    EXPECT_THAT(out, Not(HasSubstr("has no")));
    EXPECT_THAT(out, Not(HasSubstr("is not alive")));
}

TEST_F(ScriptEnd, ConsoleOutputOfAScriptKeepsItsCharacters) {
    const BKCS::Entity talker = AddScripted("Talker", {"Talker"});
    EXPECT_EQ(Printed([&] { Run(talker, "Talker", "Speak"); }),
              "h\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xc3\xbc"
              "ber\n");
}

}  // namespace

// BK.Renderer, BK.ParticleEmitter and BK.Light through real C# scripts: every particle setting
// set and read back from one table (which also writes the C# that runs it) and checked in the
// component; play and stop seen by the particle simulation; meshes and texture maps loaded by
// path, with paths that do not load keeping the asset in use; the renderer's half extents of a
// model of known size; light colour and intensity unclamped; and every call of the family on an
// entity without the component and on ids that are not entities.
#include <assimp/scene.h>
#include <epoxy/gl.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <rapidjson/document.h>
#include <assimp/Exporter.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "assets/AssetManager.h"
#include "components/CameraComponent.h"
#include "components/LightComponent.h"
#include "components/ParticleEmitterComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/LightingSystem.h"
#include "rendering/RendererSystem.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/CallSupport.h"
#include "serialization/Serializer.h"

namespace {

namespace fs = std::filesystem;
using BK::Color;
using BK::Component::LightComponent;
using BK::Component::ParticleEmitterComponent;
using BK::Component::RendererComponent;
using BK::Component::TransformComponent;
using BK::Math::Vec3;

// ---------------------------------------------------------------------------------------------
// The particle settings: name, member, a value that differs from the default and from every
// other row of its type. Ranges with the minimum above the maximum, negative speeds and
// lifetimes and a frame count of 0 pass unchanged.

template <class T>
struct Setting {
    // The script-side spelling: it is appended to "Set" and "Get" in the generated C# and is also
    // the first word of the logged line, so it must match the C# API rather than the C++ member.
    const char* name;
    // A pointer to member lets one generic loop read any row's field from whichever component
    // instance a test holds.
    T ParticleEmitterComponent::*member;
    // Used twice: written into the C# as the setter's argument, and compared with both the logged
    // text and the component's field.
    T value;
};

// Channels outside 0 to 1, such as 2.5 and -1 in StartColorMax, would come back changed if a
// setter or getter clamped them. The row order also fixes the order of the logged lines.
const Setting<Color> colourSettings[] = {
    {"StartColorMin", &ParticleEmitterComponent::startColorMin, {0.25f, 0.5f, 0.75f, 0.125f}},
    {"StartColorMax", &ParticleEmitterComponent::startColorMax, {2.5f, -1.0f, 0.0f, 1.0f}},
    {"EndColorMin", &ParticleEmitterComponent::endColorMin, {0.1f, 0.2f, 0.3f, 0.4f}},
    {"EndColorMax", &ParticleEmitterComponent::endColorMax, {0.0f, 0.0f, 0.0f, 0.0f}},
};
// EndScaleMax puts 1e-7 and 123456 in one vector, so a text form that rounded to a few decimals
// would lose the first component.
const Setting<Vec3> vectorSettings[] = {
    {"StartScaleMin", &ParticleEmitterComponent::startScaleMin, {2.0f, 3.0f, 4.0f}},
    {"StartScaleMax", &ParticleEmitterComponent::startScaleMax, {0.5f, 0.25f, 0.125f}},
    {"EndScaleMin", &ParticleEmitterComponent::endScaleMin, {-1.0f, 0.0f, 1.5f}},
    {"EndScaleMax", &ParticleEmitterComponent::endScaleMax, {1e-7f, 123456.0f, -0.75f}},
};
// Some script names differ from their members: StartingRotationMin is stored in rotationMin and
// StartingRotationMax in rotationMax. These rows are where that mapping is pinned down.
const Setting<float> floatSettings[] = {
    {"StartSpeedMin", &ParticleEmitterComponent::startSpeedMin, 7.5f},
    {"StartSpeedMax", &ParticleEmitterComponent::startSpeedMax, -3.25f},
    {"EndSpeedMin", &ParticleEmitterComponent::endSpeedMin, 0.3f},
    {"EndSpeedMax", &ParticleEmitterComponent::endSpeedMax, 0.0f},
    {"StartRadiusMin", &ParticleEmitterComponent::startRadiusMin, 4.0f},
    {"StartRadiusMax", &ParticleEmitterComponent::startRadiusMax, 2.0f},
    {"EndRadiusMin", &ParticleEmitterComponent::endRadiusMin, 8.25f},
    {"EndRadiusMax", &ParticleEmitterComponent::endRadiusMax, 16.5f},
    {"LifetimeMin", &ParticleEmitterComponent::lifetimeMin, -1.5f},
    {"LifetimeMax", &ParticleEmitterComponent::lifetimeMax, 12.0f},
    {"StartingRotationMin", &ParticleEmitterComponent::rotationMin, 45.0f},
    {"StartingRotationMax", &ParticleEmitterComponent::rotationMax, -90.0f},
    {"AngularVelocityMin", &ParticleEmitterComponent::angularVelocityMin, 0.7f},
    {"AngularVelocityMax", &ParticleEmitterComponent::angularVelocityMax, 1e20f},
    {"SpawnRate", &ParticleEmitterComponent::spawnRate, 0.05f},
};
// Both values are small enough to be exact as floats, which matters because the log is compared as
// float lists.
const Setting<int> intSettings[] = {
    {"XFrames", &ParticleEmitterComponent::xFrames, 0},
    {"YFrames", &ParticleEmitterComponent::yFrames, 7},
};
// LocalSimSpace and UniformScale are the script names of localSimulationSpace and uniformScaling.
// The scripts log these values as 1 or 0.
const Setting<bool> boolSettings[] = {
    {"LocalSimSpace", &ParticleEmitterComponent::localSimulationSpace, true},
    {"AdditiveBlend", &ParticleEmitterComponent::additiveBlend, false},
    {"UniformScale", &ParticleEmitterComponent::uniformScaling, false},
};

// C# literals and the text the scripts log for each type (floats round-trip exactly).
std::string Literal(float value) {
    // Nine significant digits are enough to identify any float, and the longest such text with
    // sign, exponent and suffix fits well inside 32 characters. For example 0.05f becomes
    // "0.0500000007f", 12 becomes "12f" and 1e20f becomes "1.00000002e+20f", each of which C#
    // parses back to the same float.
    char text[32];
    std::snprintf(text, sizeof text, "%.9gf", value);
    return text;
}
// Builds on the float overload, so the first colour row becomes "new Color(0.25f, 0.5f, 0.75f,
// 0.125f)".
std::string Literal(const Color& c) {
    return "new Color(" + Literal(c.red) + ", " + Literal(c.green) + ", " + Literal(c.blue) + ", " + Literal(c.alpha) +
           ")";
}
std::string Literal(const Vec3& v) {
    return "new Vector3(" + Literal(v.x) + ", " + Literal(v.y) + ", " + Literal(v.z) + ")";
}
std::string Literal(int value) {
    return std::to_string(value);
}
// A separate bool overload is needed because a bool would otherwise convert to int and yield 1 or
// 0, which C# does not accept as a bool argument.
std::string Literal(bool value) {
    return value ? "true" : "false";
}

// The floats of a logged line after its first word; bools log as 0 or 1.
std::vector<float> Floats(const std::string& line) {
    // Everything up to the first space is dropped. "StartScaleMin 2 3 4" gives {2, 3, 4}, while an
    // unnamed line "1 0.05 0.005" would lose its first number, so callers with such lines put a
    // space in front. With no space at all, npos + 1 wraps to 0 and the whole line is parsed.
    std::istringstream in(line.substr(line.find(' ') + 1));
    std::vector<float> floats;
    // A word that is not a number makes std::stof throw, which ends the test with an exception
    // instead of a wrong comparison.
    for (std::string word; in >> word;)
        floats.push_back(std::stof(word));
    return floats;
}
// This and the overloads below turn expected values into the same list form as a parsed line, so a
// single EXPECT_EQ serves every setting type and compares element count as well as values.
std::vector<float> Floats(const Color& c) {
    return {c.red, c.green, c.blue, c.alpha};
}
std::vector<float> Floats(const Vec3& v) {
    return {v.x, v.y, v.z};
}
std::vector<float> Floats(float value) {
    return {value};
}
std::vector<float> Floats(int value) {
    return {static_cast<float>(value)};
}
std::vector<float> Floats(bool value) {
    return {value ? 1.0f : 0.0f};
}

// The body must be a generic callable, since it is instantiated once for each of the five value
// types. The order of the loops is a contract: the script generator and the test that reads the
// log both walk the settings through here, so line n of the log belongs to setting n.
template <class Body>
void ForEachSetting(Body&& body) {
    for (const auto& s : colourSettings)
        body(s);
    for (const auto& s : vectorSettings)
        body(s);
    for (const auto& s : floatSettings)
        body(s);
    for (const auto& s : intSettings)
        body(s);
    for (const auto& s : boolSettings)
        body(s);
}

// Set then get of every setting on the script's own entity; and the whole family called on
// one id (Probe), each getter's result logged.
std::string ParticleTableMethods() {
    // Both methods grow in the same pass and differ in their first argument: the script's own
    // entity in SetThenGet, the parameter id in Probe. For SpawnRate the pass emits a SetSpawnRate
    // call with 0.0500000007f and then a Log.Add of "SpawnRate " and the getter's result. C# picks
    // the right S overload from the getter's return type.
    std::string setThenGet = "        void SetThenGet()\n        {\n";
    std::string probe = "        void Probe(int id)\n        {\n";
    ForEachSetting([&](const auto& s) {
        const std::string name = s.name;
        const std::string literal = Literal(s.value);
        setThenGet += "            ParticleEmitter.Set" + name + "(entity, " + literal + ");\n";
        setThenGet += "            Log.Add(\"" + name + " \" + S(ParticleEmitter.Get" + name + "(entity)));\n";
        probe += "            ParticleEmitter.Set" + name + "(id, " + literal + ");\n";
        probe += "            Log.Add(\"" + name + " \" + S(ParticleEmitter.Get" + name + "(id)));\n";
    });
    // These calls have no table row, so they are written out by hand. Setters without a getter can
    // be observed only through what the engine prints; the three Log.Add lines add HalfExtents,
    // LightColor and LightIntensity to the log. The raw string hands the doubled backslashes to
    // C#, which reads each pair as one.
    probe += R"(            ParticleEmitter.Play(id);
            ParticleEmitter.Stop(id);
            ParticleEmitter.SetXYFrames(id, 4, 2);
            ParticleEmitter.SetTexture(id, "Resources\\Textures\\defaultBlack.bkt");
            Renderer.SetTint(id, new Color(1, 0, 0, 1));
            Renderer.SetMesh(id, "Resources\\Models\\cube.bkm");
            Renderer.SetAlbedoMap(id, "Resources\\Textures\\defaultBlack.bkt");
            Renderer.SetNormalMap(id, "Resources\\Textures\\defaultBlack.bkt");
            Renderer.SetMRAMap(id, "Resources\\Textures\\defaultBlack.bkt");
            Renderer.SetEmissiveMap(id, "Resources\\Textures\\defaultBlack.bkt");
            Renderer.SetEmissiveIntensity(id, 3);
            Log.Add("HalfExtents " + S(Renderer.GetRendererHalfExtents(id)));
            Light.SetColor(id, new Color(1, 2, 3, 4));
            Light.SetIntensity(id, 5);
            Log.Add("LightColor " + S(Light.GetColor(id)));
            Log.Add("LightIntensity " + S(Light.GetIntensity(id)));
)";
    // The closing brace of each method is added here, after the loop has filled both bodies.
    return setThenGet + "        }\n\n" + probe + "        }\n";
}

// The C# class is assembled around the generated methods. target and lamp are static so that
// native code can set them without passing arguments to a method. The R helper uses the round-trip
// format with the invariant culture, because a decimal comma from the machine's locale would break
// the parsing in Floats.
std::string Scripts() {
    return R"(using System;
using System.Globalization;

namespace BK
{
    public class Rendering : BraskBehaviour
    {
        public static int target = -1;
        public static int lamp = -1;

        static string R(float f) { return f.ToString("R", CultureInfo.InvariantCulture); }
        static string S(Color c) { return R(c.r) + " " + R(c.g) + " " + R(c.b) + " " + R(c.a); }
        static string S(Vector3 v) { return R(v.x) + " " + R(v.y) + " " + R(v.z); }
        static string S(float f) { return R(f); }
        static string S(int i) { return i.ToString(CultureInfo.InvariantCulture); }
        static string S(bool b) { return b ? "1" : "0"; }

)" + ParticleTableMethods() +
           R"(
        void ProbeOwn() { Probe(entity); }
        void ProbeBadIds() { Probe(-1); Probe(5000); Probe(target); }

        void Stop() { ParticleEmitter.Stop(target); }
        void Play() { ParticleEmitter.Play(target); }
        void StopThenPlay() { ParticleEmitter.Stop(target); ParticleEmitter.Play(target); }

        void Frames()
        {
            ParticleEmitter.SetXYFrames(target, 4, 2);
            Log.Add(S(ParticleEmitter.GetXFrames(target)) + " " + S(ParticleEmitter.GetYFrames(target)));
        }

        void GoodAssets()
        {
            ParticleEmitter.SetTexture(target, "Resources\\Textures\\defaultBlack.bkt");
            Renderer.SetMesh(target, "Resources\\Models\\slab.bkm");
            Renderer.SetAlbedoMap(target, "Resources\\Textures\\defaultBlack.bkt");
            Renderer.SetNormalMap(target, "Resources\\Textures\\defaultParticle.bkt");
            Renderer.SetMRAMap(target, "Resources\\Textures\\defaultNormal.bkt");
            Renderer.SetEmissiveMap(target, "Resources\\Textures\\default.bkt");
            Log.Add(S(Renderer.GetRendererHalfExtents(target)));
        }

        void BadAssets()
        {
            string[] paths = { "Resources\\Textures\\missing.bkt", null };
            foreach (string path in paths)
            {
                ParticleEmitter.SetTexture(target, path);
                Renderer.SetAlbedoMap(target, path);
                Renderer.SetNormalMap(target, path);
                Renderer.SetMRAMap(target, path);
                Renderer.SetEmissiveMap(target, path);
            }
            Renderer.SetMesh(target, "Resources\\Models\\missing.bkm");
            Renderer.SetMesh(target, "Resources\\Models\\missing.fbx");
            Renderer.SetMesh(target, "");
            Renderer.SetMesh(target, null);
            Log.Add(S(Renderer.GetRendererHalfExtents(target)));
        }

        void TintAndIntensity()
        {
            Renderer.SetTint(target, new Color(0.5f, -2, 3.5f, 0.25f));
            Renderer.SetEmissiveIntensity(target, -4.5f);
            Log.Add(S(Renderer.GetRendererHalfExtents(target)));
        }

        void PaintRed() { Renderer.SetTint(target, new Color(1, 0, 0, 1)); }
        void GreenLight()
        {
            Renderer.SetTint(target, new Color(1, 1, 1, 1));
            Light.SetColor(lamp, new Color(0, 1, 0, 1));
        }
        void Glow()
        {
            Light.SetIntensity(lamp, 0);
            Renderer.SetEmissiveMap(target, "Resources\\Textures\\default.bkt");
            Renderer.SetEmissiveIntensity(target, 1);
        }

        void LightSetThenGet()
        {
            Light.SetColor(target, new Color(2.5f, -0.5f, 1e-8f, 100));
            Light.SetIntensity(target, -7.25f);
            Log.Add(S(Light.GetColor(target)) + " " + S(Light.GetIntensity(target)));
        }
    }
}
)";
}

// A slab 2000 x 100 x 10 units (2 x 0.1 x 0.01 after the 0.001 load scale), one four-sided face.
void WriteSlab(const fs::path& file) {
    // The exporter opens a file but does not create its folders, so they have to exist first.
    fs::create_directories(file.parent_path());
    aiScene scene;
    // The scene's destructor frees the node, material, mesh and their arrays, so each part is
    // allocated with new or new[] and none may be deleted here or point to stack memory.
    scene.mRootNode = new aiNode("Root");
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial* [1] { new aiMaterial() };
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh* [1] { new aiMesh() };
    aiMesh& mesh = *scene.mMeshes[0];
    mesh.mName = aiString("Slab");
    mesh.mPrimitiveTypes = aiPrimitiveType_POLYGON;
    mesh.mNumVertices = 4;
    // The corners run from -500 to 1500 in x, so the slab is off centre. Its half extent is 2000 /
    // 2 * 0.001 = 1, whereas taking the largest coordinate would give 1.5. In y and z the same sum
    // gives 0.05 and 0.005, three different values that reveal swapped axes.
    mesh.mVertices = new aiVector3D[4]{{-500, 0, 0}, {1500, 0, 0}, {1500, 100, 10}, {-500, 100, 10}};
    mesh.mNumFaces = 1;
    mesh.mFaces = new aiFace[1];
    mesh.mFaces[0].mNumIndices = 4;
    mesh.mFaces[0].mIndices = new unsigned[4]{0, 1, 2, 3};
    // The node has to refer to mesh 0 by index; a mesh listed in the scene alone has no place in
    // the node tree.
    scene.mRootNode->mNumMeshes = 1;
    scene.mRootNode->mMeshes = new unsigned[1]{0};
    Assimp::Exporter exporter;
    // The file is in Assimp's binary format whatever its extension. A failed ASSERT returns from
    // this helper only, so the calling test still runs on and fails at its own checks.
    ASSERT_EQ(exporter.Export(&scene, "assbin", file.string()), AI_SUCCESS) << exporter.GetErrorString();
}

// Shared ground for the tests: one engine serves the whole suite, while the driver entity and the
// targets are made anew in each test. A test prepares a target, runs a script method by name, then
// compares three sources: the printed text, the logged lines and the component itself.
class RenderingCalls : public ScriptTest::ScriptFixture {
protected:
    // The C# source is generated once here, before any test runs, so a changed table row reaches
    // the scripts without further edits.
    static void SetUpTestSuite() { StartEngine(Scripts()); }
    static void TearDownTestSuite() { StopEngine(); }

    static BK::Manager::AssetManager& Assets() { return *Engine().assetManager; }

    // The scripted entity that the tests drive, and the entity its calls work on.
    BKCS::Entity script = BKCS::NoEntity;

    // Creates an entity with a transform and just the requested components, then points the
    // script's target at it. A second call moves target to the new entity while the old one lives
    // on, which some tests use on purpose.
    BKCS::Entity Target(bool renderer, bool emitter, bool light) {
        const BKCS::Entity entity = World().CreateEntity();
        World().AddComponent(entity, TransformComponent());
        if (renderer)
            World().AddComponent(entity, RendererComponent());
        if (emitter)
            World().AddComponent(entity, ParticleEmitterComponent());
        if (light)
            World().AddComponent(entity, LightComponent());
        SetTarget(entity);
        return entity;
    }

    // Writes an entity id into a static field of the C# class, "target" unless another name is
    // given. The driver is created on first use and kept for the rest of the test, because a
    // managed instance is needed to reach its class.
    void SetTarget(BKCS::Entity entity, const char* name = "target") {
        if (script == BKCS::NoEntity)
            script = AddScripted("Driver", {"Rendering"});
        MonoClass* monoClass = mono_object_get_class(Object(script, "Rendering"));
        MonoClassField* field = mono_class_get_field_from_name(monoClass, name);
        // Static fields exist once per application domain, so the vtable must come from the domain
        // that runs the scripts.
        MonoVTable* table = mono_class_vtable(Host().scriptDomain, monoClass);
        // Mono copies the value from the given address, and a C# int is 32 bits wide. The id is
        // therefore narrowed into a local of exactly that size first.
        int32_t id = static_cast<int32_t>(entity);
        mono_field_static_set_value(table, field, &id);
    }

    // Runs a method of the driving script; returns what the engine printed.
    std::string Call(const char* method) {
        // The expectation sits inside the captured action, so a method that is missing or throws
        // is reported by name while the printed text is still returned for inspection.
        return Printed([&] { EXPECT_TRUE(Run(script, "Rendering", method)) << method; });
    }

    // Takes the names from the registration itself rather than from a list kept here. A call newly
    // added to the family but not to Probe makes the tests that loop over these names fail.
    static std::vector<std::string> FamilyNames() {
        std::vector<BK::Scripting::Calls::InternalCall> table;
        BK::Scripting::Calls::AddRenderingCalls(table);
        std::vector<std::string> names;
        for (const auto& call : table)
            names.push_back(call.name);
        return names;
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(RenderingCalls, EveryParticleSettingIsWrittenToItsFieldAndReadBack) {
    // A bystander with its own emitter, and also the script's static target. SetThenGet works on
    // its own entity instead, so a setter that reached the wrong emitter would show up here.
    const BKCS::Entity other = Target(false, true, false);
    const BKCS::Entity own = AddScripted("Own", {"Rendering"});
    World().AddComponent(own, ParticleEmitterComponent());
    const std::string printed = Printed([&] { EXPECT_TRUE(Run(own, "Rendering", "SetThenGet")); });
    // An empty text proves that no setter or getter reported an error along the way.
    EXPECT_EQ(printed, "");
    const std::vector<std::string> log = Calls();

    const auto& component = World().GetComponent<ParticleEmitterComponent>(own);
    std::size_t line = 0;
    ForEachSetting([&](const auto& s) {
        // Inside the lambda a failed ASSERT leaves only this one call, so the walk continues. The
        // check still guards each read of log[line], because line does not advance after a
        // failure.
        ASSERT_LT(line, log.size());
        EXPECT_EQ(log[line].substr(0, log[line].find(' ')), s.name);
        EXPECT_EQ(Floats(log[line]), Floats(s.value)) << log[line];
        // The member access binds tighter than the pointer-to-member operator, so this reads the
        // field of component that s.member designates. It catches a setter and getter that agree
        // with each other but use the wrong field.
        EXPECT_EQ(Floats(component.*s.member), Floats(s.value)) << s.name << " in the component";
        ++line;
    });
    // Equality rules out extra lines as well: the table has 4 + 4 + 15 + 2 + 3 = 28 rows, and the
    // script must have logged exactly that many.
    EXPECT_EQ(line, log.size());
    // The play flag, the texture and its path are no settings of this table.
    EXPECT_TRUE(component.playing);
    EXPECT_EQ(component.texturePath, "Resources\\Textures\\defaultParticle.bkt");
    // The script set 0.05 on its own emitter; the bystander must still hold the default 0.1.
    EXPECT_EQ(World().GetComponent<ParticleEmitterComponent>(other).spawnRate, 0.1f);
}

TEST_F(RenderingCalls, StopEndsSpawningButKeepsLiveParticlesAndPlayResumes) {
    const BKCS::Entity entity = Target(false, true, false);
    auto& emitter = World().GetComponent<ParticleEmitterComponent>(entity);
    const auto& transform = World().GetComponent<TransformComponent>(entity);
    BK::System::ParticleUpdateSystem& simulation = *Engine().particleUpdateSystem;
    // The test advances five steps of 0.2 s, 1 s in total, so with a lifetime of 10 s no particle
    // can expire and every change in the count comes from spawning.
    emitter.lifetimeMin = emitter.lifetimeMax = 10.0f;
    // Drives the simulation by hand, spawning before updating, and returns the live count. While
    // playing, a step is expected to add one particle, which gives the sequence 1, 1, 1, 2, 3 over
    // the test.
    const auto step = [&] {
        simulation.Spawn(emitter, transform, entity, 0.2f);
        simulation.UpdateParticles(emitter, transform, 0.2f);
        return emitter.liveSlots.size();
    };
    ASSERT_EQ(step(), 1u);

    Call("Stop");
    EXPECT_FALSE(emitter.playing);
    // The count stays at 1 for two stopped steps: a 0 would mean that stopping cleared the live
    // particle, a 2 that spawning went on.
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(step(), 1u);

    Call("StopThenPlay");
    EXPECT_TRUE(emitter.playing);
    // Exactly one new particle is expected, so the 0.4 s spent stopped must not be made up for in
    // a burst.
    EXPECT_EQ(step(), 2u);

    // The same pair as before, now from two separate script runs instead of within one method.
    Call("Stop");
    Call("Play");
    EXPECT_EQ(step(), 3u);
}

TEST_F(RenderingCalls, XYFramesSetsColumnsThenRows) {
    const BKCS::Entity entity = Target(false, true, false);
    Call("Frames");
    // The two numbers differ so that swapped arguments would show. The log checks the getters and
    // the lines below check the fields, since a swap in both setter and getter would cancel out in
    // the log.
    EXPECT_EQ(Calls(), std::vector<std::string>{"4 2"});
    EXPECT_EQ(World().GetComponent<ParticleEmitterComponent>(entity).xFrames, 4);
    EXPECT_EQ(World().GetComponent<ParticleEmitterComponent>(entity).yFrames, 2);
}

TEST_F(RenderingCalls, MeshesAndMapsLoadByPathAndSavingNamesTheNewAssets) {
    // Must come before GoodAssets, which loads this file. It is written with forward slashes and
    // requested with backslashes, so the load succeeds only if both spellings lead to the same
    // file.
    WriteSlab("Resources/Models/slab.bkm");
    const BKCS::Entity entity = Target(true, true, false);
    // A copy, not a reference, so it still holds the old paths after the script has changed the
    // component.
    const RendererComponent before = World().GetComponent<RendererComponent>(entity);
    ASSERT_NE(before.mesh, nullptr);
    EXPECT_EQ(Call("GoodAssets"), "");

    // Half the slab's size after the load scale, not the entity's (unit) scale.
    const std::vector<std::string> log = Calls();
    ASSERT_EQ(log.size(), 1u);
    // This line has no name in front; the added space keeps Floats from dropping the first number.
    const std::vector<float> half = Floats(" " + log[0]);
    ASSERT_EQ(half.size(), 3u);
    EXPECT_NEAR(half[0], 1.0f, 1e-6f);
    EXPECT_NEAR(half[1], 0.05f, 1e-6f);
    EXPECT_NEAR(half[2], 0.005f, 1e-6f);

    auto& renderer = World().GetComponent<RendererComponent>(entity);
    auto& emitter = World().GetComponent<ParticleEmitterComponent>(entity);
    // Pointers are compared, so these checks rely on the asset manager handing out the same object
    // for a path it has already loaded. The four renderer maps use four different textures, which
    // exposes a setter that fills the wrong slot.
    EXPECT_EQ(renderer.mesh, Assets().GetModel("Resources\\Models\\slab.bkm"));
    EXPECT_EQ(renderer.albedoMap, Assets().GetTexture("Resources\\Textures\\defaultBlack.bkt"));
    EXPECT_EQ(renderer.normalMap, Assets().GetTexture("Resources\\Textures\\defaultParticle.bkt"));
    EXPECT_EQ(renderer.mraMap, Assets().GetTexture("Resources\\Textures\\defaultNormal.bkt"));
    EXPECT_EQ(renderer.emissiveMap, Assets().GetTexture("Resources\\Textures\\default.bkt"));
    EXPECT_EQ(emitter.texture, Assets().GetTexture("Resources\\Textures\\defaultBlack.bkt"));
    // The path fields stay until the component is saved, which writes the assets in use.
    EXPECT_EQ(renderer.meshPath, before.meshPath);
    EXPECT_EQ(renderer.albedoMapPath, before.albedoMapPath);
    EXPECT_EQ(emitter.texturePath, "Resources\\Textures\\defaultParticle.bkt");

    // One row per saved path: the component to save, the JSON key to look up and the path expected
    // there. The common serializer interface lets renderer and emitter share the loop.
    struct Saved {
        Serialization::SerializarInterface* component;
        const char* key;
        const char* path;
    };
    const Saved saved[] = {
        {&renderer, "MeshPath", "Resources\\Models\\slab.bkm"},
        {&renderer, "AlbedoMapPath", "Resources\\Textures\\defaultBlack.bkt"},
        {&renderer, "EmissiveMapPath", "Resources\\Textures\\default.bkt"},
        {&emitter, "Texture", "Resources\\Textures\\defaultBlack.bkt"},
    };
    for (const Saved& s : saved) {
        // Each row saves its component afresh to the same file, so the document parsed below
        // describes this row's component.
        ASSERT_TRUE(Serializer::Instance().SaveObject("saved.json", s.component));
        rapidjson::Document document;
        document.Parse(ReadFile("saved.json").c_str());
        // The order matters: RapidJSON asserts when HasMember is asked of a value that is not an
        // object, and also when a missing key is indexed. The component's record is filed under
        // the file name.
        ASSERT_TRUE(document.IsObject() && document.HasMember("saved.json"));
        const rapidjson::Value& record = document["saved.json"];
        ASSERT_TRUE(record.HasMember(s.key)) << s.key;
        EXPECT_STREQ(record[s.key].GetString(), s.path) << s.key;
    }
    fs::remove("saved.json");
}

TEST_F(RenderingCalls, PathsThatDoNotLoadReportAndKeepTheAssetsInUse) {
    WriteSlab("Resources/Models/slab.bkm");
    const BKCS::Entity entity = Target(true, true, false);
    // Moves every slot to a known asset first, so that a failed load which reset a slot to its
    // default would be noticed.
    Call("GoodAssets");
    // The result is dropped on purpose: it takes the line logged by GoodAssets, leaving the count
    // at the end to cover BadAssets alone.
    Calls();
    // Copies of the asset pointers from before the failing calls, to be compared with the live
    // components afterwards.
    const RendererComponent renderer = World().GetComponent<RendererComponent>(entity);
    BK::Asset::Texture* const texture = World().GetComponent<ParticleEmitterComponent>(entity).texture;

    const std::string printed = Call("BadAssets");
    // The script passes each of these setters a missing file and then null, and the two cases have
    // separate messages. Only SetTexture belongs to the emitter, hence the choice of prefix.
    for (const char* call : {"SetTexture", "SetAlbedoMap", "SetNormalMap", "SetMRAMap", "SetEmissiveMap"}) {
        const std::string prefix = std::string(call) == "SetTexture" ? "BK.ParticleEmitter::" : "BK.Renderer::";
        EXPECT_NE(printed.find(prefix + call +
                               ": texture \"Resources\\Textures\\missing.bkt\" could not be loaded; the texture "
                               "in use stays\n"),
                  std::string::npos)
            << call << "\n"
            << printed;
        EXPECT_NE(printed.find(prefix + call + ": the path is null; the asset in use stays\n"), std::string::npos)
            << call;
    }
    for (const char* path : {"Resources\\Models\\missing.bkm", "Resources\\Models\\missing.fbx", ""})
        EXPECT_NE(printed.find("BK.Renderer::SetMesh: model \"" + std::string(path) +
                               "\" could not be loaded; the mesh in use stays\n"),
                  std::string::npos)
            << path << "\n"
            << printed;
    // For a mesh too, null is reported with a message of its own and is not treated as a file that
    // failed to load.
    EXPECT_NE(printed.find("BK.Renderer::SetMesh: the path is null"), std::string::npos);

    const auto& after = World().GetComponent<RendererComponent>(entity);
    EXPECT_EQ(after.mesh, renderer.mesh);
    EXPECT_EQ(after.albedoMap, renderer.albedoMap);
    EXPECT_EQ(after.normalMap, renderer.normalMap);
    EXPECT_EQ(after.mraMap, renderer.mraMap);
    EXPECT_EQ(after.emissiveMap, renderer.emissiveMap);
    EXPECT_EQ(World().GetComponent<ParticleEmitterComponent>(entity).texture, texture);
    EXPECT_EQ(Calls().size(), 1u);  // and the slab's half extents still answer
}

TEST_F(RenderingCalls, HalfExtentsOfTheDefaultCubeNoRendererAndNoMesh) {
    // The cube after the load scale, whatever the entity's scale; a renderer without a mesh;
    // an entity without a renderer (quietly).
    const BKCS::Entity cube = Target(true, false, false);
    // If the entity's scale entered the result, the cube would answer 1.5 instead of the expected
    // 0.5.
    World().GetComponent<TransformComponent>(cube).scale = Vec3(3.0f);
    EXPECT_EQ(Call("TintAndIntensity"), "");
    const auto& renderer = World().GetComponent<RendererComponent>(cube);
    EXPECT_EQ(Floats(renderer.color), (std::vector<float>{0.5f, -2.0f, 3.5f, 0.25f}));
    EXPECT_EQ(renderer.emissiveIntensity, -4.5f);

    // With no mesh to measure, the renderer is expected to answer 0 on each axis.
    World().GetComponent<RendererComponent>(cube).mesh = nullptr;
    Call("TintAndIntensity");
    // Moves target to an entity with just a transform. The setters may report the absent renderer,
    // so the next line looks only for the name of the half extents call.
    Target(false, false, false);
    EXPECT_EQ(Call("TintAndIntensity").find("GetRendererHalfExtents"), std::string::npos);
    const std::vector<std::string> log = Calls();
    // One value per run, in order: the cube, the renderer without a mesh, the entity without a
    // renderer. The last falls back to 0.5, the same as the default cube, and not to zero.
    const float expected[3] = {0.5f, 0.0f, 0.5f};
    ASSERT_EQ(log.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<float> half = Floats(" " + log[i]);
        ASSERT_EQ(half.size(), 3u) << log[i];
        for (float value : half)
            EXPECT_NEAR(value, expected[i], 1e-6f) << log[i];
    }
}

TEST_F(RenderingCalls, TintLightColourAndEmissionChangeTheDrawnScene) {
    // A unit cube at the origin, seen from (0, 0, 3), lit head-on by a directional light.
    const BKCS::Entity camera = World().CreateEntity();
    World().AddComponent(camera, TransformComponent());
    BK::Component::CameraComponent lens;
    lens.view = glm::lookAt(Vec3(0, 0, 3), Vec3(0), Vec3(0, 1, 0));
    lens.projection = glm::perspective(glm::radians(70.0f), 16.0f / 9.0f, 0.01f, 2000.0f);
    World().AddComponent(camera, lens);
    // The world matrix is set by hand to the inverse of the view, so the camera's position and
    // orientation agree with the matrix used for drawing.
    World().GetComponent<TransformComponent>(camera).worldMatrix = glm::inverse(lens.view);
    Engine().cameraSystem->activeCamera = camera;
    // Fog would mix its own colour into the pixel and blur the comparisons below.
    Engine().rendererSystem->fogEnable = false;

    const BKCS::Entity lamp = Target(false, false, true);
    // A half turn about the y axis: it sends local +z to world -z, which is the direction the
    // camera looks in.
    World().GetComponent<TransformComponent>(lamp).worldMatrix =
        BK::Math::Mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, -1, 0), glm::vec4(0, 0, 0, 1));
    World().GetComponent<LightComponent>(lamp).lightType = 0;
    World().GetComponent<LightComponent>(lamp).intensity = 2.0f;
    // Order matters here. Target has just pointed the static target at the lamp; this stores the
    // same id in the lamp field, and the next call moves target on to the cube, so the script ends
    // up with both.
    SetTarget(lamp, "lamp");
    Target(true, false, false);

    // Draws one frame and returns the red, green and blue of its middle pixel, which lies on the
    // cube because the camera looks at the origin. Lighting is updated before the renderer so that
    // a change made by the script reaches this same frame.
    const auto centre = [&] {
        Engine().lightingSystem->Update(0.0f);
        Engine().rendererSystem->Update(0.0f);
        const BK::Framebuffer<1>& scene = *Engine().fboManager->GetFramebuffer(0);
        // The read buffer is state of the bound read framebuffer, so binding has to come before
        // glReadBuffer and glReadPixels. The default framebuffer is bound again afterwards.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        unsigned char pixel[4] = {};
        glReadPixels(scene.width / 2, scene.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return std::vector<int>{pixel[0], pixel[1], pixel[2]};
    };
    // The sky's ambient light is bluish; the lamp adds the same to every channel of a white cube.
    const std::vector<int> white = centre();
    // The later checks ask for a drop of more than 30 and for channels below 10; they would mean
    // little if the white cube were already nearly black.
    ASSERT_GT(white[0], 60);

    Call("PaintRed");
    const std::vector<int> red = centre();
    // A red tint leaves the red channel as it was, within rounding, and removes the other two
    // almost wholly, the ambient share included.
    EXPECT_NEAR(red[0], white[0], 3);
    EXPECT_LT(red[1], 10);
    EXPECT_LT(red[2], 10);

    // A green lamp keeps the green it lit and takes away its red and blue; the sky's share stays.
    Call("GreenLight");
    // GreenLight first sets the tint back to white, so the difference from the first frame comes
    // from the lamp's colour alone.
    const std::vector<int> green = centre();
    EXPECT_NEAR(green[1], white[1], 3);
    EXPECT_LT(green[0], white[0] - 30);
    EXPECT_LT(green[2], white[2] - 30);

    Call("Glow");
    // The lamp's intensity is now 0, so the near-maximum value in each channel has to come from
    // the emissive map rather than from the lamp.
    for (int channel : centre())
        EXPECT_GE(channel, 250);
}

TEST_F(RenderingCalls, LightColourAndIntensityAreStoredUnclamped) {
    const BKCS::Entity entity = Target(false, false, true);
    EXPECT_EQ(Call("LightSetThenGet"), "");
    const std::vector<std::string> log = Calls();
    ASSERT_EQ(log.size(), 1u);
    // Four colour channels and the intensity share one line. Negative values, 100 and 1e-8 are
    // compared exactly, so clamping or rounding on the way in or out would fail.
    EXPECT_EQ(Floats(" " + log[0]), (std::vector<float>{2.5f, -0.5f, 1e-8f, 100.0f, -7.25f}));
    const auto& light = World().GetComponent<LightComponent>(entity);
    EXPECT_EQ(Floats(light.color), (std::vector<float>{2.5f, -0.5f, 1e-8f, 100.0f}));
    EXPECT_EQ(light.intensity, -7.25f);
}

TEST_F(RenderingCalls, EveryCallOnAnEntityWithoutItsComponentReportsAndGivesANeutralResult) {
    // This script probes its own entity, which is alive but was given no renderer, emitter or
    // light, so the calls get past the liveness test and stop at the component lookup.
    const BKCS::Entity own = AddScripted("Bare", {"Rendering"});
    const std::string printed = Printed([&] { EXPECT_TRUE(Run(own, "Rendering", "ProbeOwn")); });
    const std::string id = std::to_string(own);
    for (const std::string& name : FamilyNames()) {
        // The text ends before the component's name, because that differs between the calls of the
        // family.
        const std::string message = name + ": entity " + id + " has no ";
        if (name == "BK.Renderer::GetRendererHalfExtents")
            EXPECT_EQ(printed.find(name), std::string::npos);  // its own presence test
        else
            EXPECT_NE(printed.find(message), std::string::npos) << message << "\n" << printed;
    }
    for (const std::string& line : Calls()) {
        const std::vector<float> values = Floats(line);
        // rfind with position 0 tests whether the line starts with the word. Neutral means 0.5 per
        // axis for the half extents and 0 for each number of every other getter, with false logged
        // as 0.
        const float expected = line.rfind("HalfExtents", 0) == 0 ? 0.5f : 0.0f;
        for (float value : values)
            EXPECT_EQ(value, expected) << line;
    }
}

TEST_F(RenderingCalls, EveryCallRefusesIdsThatAreNotLiveEntities) {
    // It has all three components while alive, so nothing but its destruction can explain a
    // refusal. Its id stays in the script's target field, which ProbeBadIds uses as the third id.
    const BKCS::Entity gone = Target(true, true, true);
    World().DestroyEntity(gone);
    // Destruction is queued; this call carries it out, and without it the entity could still count
    // as alive when the script runs.
    World().DestroyQueuedEntities();
    ASSERT_FALSE(World().IsAlive(gone));
    const std::string printed = Call("ProbeBadIds");
    for (const std::string& id : {std::string("-1"), std::string("5000"), std::to_string(gone)})
        for (const std::string& name : FamilyNames()) {
            // Here the half extents call has to report as well, unlike for a live entity without a
            // renderer.
            const std::string message = name + ": entity " + id + " is not alive\n";
            EXPECT_NE(printed.find(message), std::string::npos) << message;
        }
    const std::vector<std::string> log = Calls();
    // The added 3 stands for the HalfExtents, LightColor and LightIntensity lines: 3 ids times (28
    // + 3) gives 93. A refused call that threw would cut Probe short and leave fewer lines.
    EXPECT_EQ(log.size(), 3 * (std::size(colourSettings) + std::size(vectorSettings) + std::size(floatSettings) +
                               std::size(intSettings) + std::size(boolSettings) + 3));
    for (const std::string& line : log) {
        const float expected = line.rfind("HalfExtents", 0) == 0 ? 0.5f : 0.0f;
        for (float value : Floats(line))
            EXPECT_EQ(value, expected) << line;
    }
}

}  // namespace

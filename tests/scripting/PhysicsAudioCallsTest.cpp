// BK.Physics and BK.Audio through real C# scripts: velocities, forces, mass, damping and
// kinematic targets on Bullet bodies stepped by the physics system; the contact points of a real
// collision, readable only while it is reported, and their byte layout both ways; clips on an
// emitter's channels of the audio layer (no device: mixed at real-time pace and discarded), the
// category volumes and DSP parameters; and the neutral results and messages of bad arguments.
#include <mono/metadata/loader.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "audio/AudioSystem.h"
#include "components/AudioEmitterComponent.h"
#include "components/PhysicsComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "events/PhysicsEvents.h"
#include "gameplay/TransformSystems.h"
#include "managers/FileManager.h"
#include "managers/TimeManager.h"
#include "physics/PhysicsSystem.h"
#include "platform/Audio.h"
#include "scripting/calls/CallSupport.h"

namespace {

using namespace BK::Component;
using physx::PxContactPairPoint;

// The C# side of the tests, handed to StartEngine. Tests invoke the Body and Speaker methods by
// name, the methods write results with Log.Add, and the tests read those lines back through Calls.
// Text.R prints floats in the round-trip format, so a parsed number equals the float the script
// held. Echo.Contact is no engine call: SetUpTestSuite binds it to EchoContact below.
const char* const Scripts = R"(using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Echo
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static ContactPoint Contact(int tag, ContactPoint p, float scale);
    }

    public class Text
    {
        public static string R(float f) { return f.ToString("R"); }
        public static string V(Vector3 v) { return R(v.x) + " " + R(v.y) + " " + R(v.z); }
        public static string C(ContactPoint p)
        {
            return V(p.position) + " " + R(p.separation) + " " + V(p.normal) + " " + p.internalFaceIndex0 + " " +
                   V(p.impulse) + " " + p.internalFaceIndex1;
        }
    }

    public class Body : BraskBehaviour
    {
        void Read()
        {
            Log.Add(Physics.GetPhysicsState(entity) + " | " + Text.V(Physics.GetVelocity(entity)) + " | " +
                    Text.R(Physics.GetMass(entity)) + " " + Text.R(Physics.GetLinearDampener(entity)) + " " +
                    Text.R(Physics.GetAngularDampener(entity)));
        }
        void Push() { Physics.SetVelocity(entity, new Vector3(6, 0, 0)); }
        void Force() { Physics.AddForceOneShot(entity, new Vector3(120, 0, 0)); }
        void Spin() { Physics.AddRotationalForceOneShot(entity, new Vector3(0, 5, 0)); Physics.AddRotationalForce(entity, new Vector3(0, 5, 0)); }
        void Clear() { Physics.ClearForce(entity); Physics.ClearTorque(entity); }
        void Tune() { Physics.SetMass(entity, 4); Physics.SetLinearDampener(entity, 0.25f); Physics.SetAngularDampener(entity, 0.75f); }
        void Turn() { Physics.MoveKinematic(entity, new Vector3(0, 0, 0), new Quaternion(0, 0.70710677f, 0, 0.70710677f)); }
        void Contacts()
        {
            Log.Add(Text.C(Physics.GetContactPoint(entity, 0)));
            Log.Add(Text.C(Physics.GetContactPoint(entity, 1)));
            Log.Add(Text.C(Physics.GetContactPoint(entity, 2)));
            Log.Add(Text.C(Physics.GetContactPoint(entity, -1)));
        }
        void RoundTrip()
        {
            ContactPoint p = new ContactPoint();
            p.position = new Vector3(1, 2, 3); p.separation = 4; p.normal = new Vector3(5, 6, 7);
            p.internalFaceIndex0 = 8; p.impulse = new Vector3(9, 10, 11); p.internalFaceIndex1 = 12;
            Log.Add(Text.C(Echo.Contact(7, p, 2)));
        }
        void OnCollisionEnter(EntityPair pair, int count)
        {
            Log.Add("enter " + pair.first + " " + pair.second + " " + count);
            for (int i = 0; i < count; ++i)
                Log.Add(Text.C(Physics.GetContactPoint(entity, i)));
            Log.Add(Text.C(Physics.GetContactPoint(entity, count)));
        }
    }

    public class Speaker : BraskBehaviour
    {
        void State(string clip)
        {
            Log.Add(Audio.IsClipPlaying(entity, clip) + " " + Audio.IsAnyClipPlaying(entity) + " " + Audio.GetClipLength(entity, clip));
        }
        void Loop() { Audio.PlayMusic(entity, "tone.wav", 1); State("tone.wav"); }
        void Once() { Audio.PlayClip(entity, "start.wav", 0); State("start.wav"); }
        void Missing() { Audio.PlayClip(entity, "missing.wav", 0); Audio.PlayMusic(entity, null, 0); State("missing.wav"); }
        void PauseLonger() { Audio.PauseClip(entity, "tone.wav.old", true); }
        void Pause() { Audio.PauseClip(entity, "tone.wav", true); }
        void PauseAll() { Audio.PauseAllClips(entity, "ignored", true); }
        void Resume() { Audio.PauseAllClips(entity, null, false); }
        void StopLonger() { Audio.StopClip(entity, "tone.wav.old"); State("tone.wav"); }
        void StopAll() { Audio.StopAllClips(entity); State("tone.wav"); }
        void Fade() { Audio.CrossfadePlayClip(entity, "tone.wav", "hum.wav", 1.0f, 0.8f, 0); }
        void Settings()
        {
            Log.Add(Audio.GetAudioSettingValue(0) + " " + Audio.GetAudioSettingValue(1) + " " +
                    Audio.GetAudioSettingValue(2) + " " + Audio.GetAudioSettingValue(4));
            Audio.SetAudioSettingValue(0, 0.25f);
            Audio.SetAudioSettingValue(1, 0.5f);
            Audio.SetAudioSettingValue(2, 0.75f);
            Audio.SetAudioSettingValue(4, 0.125f);
            Audio.SetAudioSettingValue(3, 9);
            Audio.SetAudioSettingValue(-1, 9);
            Log.Add(Audio.GetAudioSettingValue(0) + " " + Audio.GetAudioSettingValue(1) + " " +
                    Audio.GetAudioSettingValue(2) + " " + Audio.GetAudioSettingValue(4));
        }
        void WrongSetting() { Log.Add(Audio.GetAudioSettingValue(3)); }
        void Dsp()
        {
            Audio.SetDSPFloat("Hall", 3, 0, 1200);
            Audio.SetDSPBool("Hall", 18, 6, false);
            Audio.SetDSPInt("Hall", 27, 0, 2);
            Audio.SetDSPFloat("Nowhere", 3, 0, 900);
            Audio.SetDSPFloat(null, 3, 0, 900);
            Log.Add(Audio.GetDSPFloat("Hall", 3, 0) + " " + Audio.GetDSPBool("Hall", 18, 6) + " " + Audio.GetDSPInt("Hall", 27, 0));
            Log.Add(Audio.GetDSPFloat("Nowhere", 3, 0) + " " + Audio.GetDSPBool(null, 18, 6) + " " + Audio.GetDSPInt("Hall", 20, 0) +
                    " " + Audio.GetDSPFloat("Hall", 3, 9));
            Log.Add(Audio.GetDSPParamType("Hall", 3, 0) + " " + Audio.GetDSPParamType("Hall", 27, 0) + " " +
                    Audio.GetDSPParamType("Hall", 18, 6) + " " + Audio.GetDSPParamType("Hall", 18, 5) + " " +
                    Audio.GetDSPParamType("Hall", 3, 2) + " " + Audio.GetDSPParamType("Hall", 3, -1) + " " +
                    Audio.GetDSPParamType("Nowhere", 3, 0) + " " + Audio.GetDSPParamType(null, 3, 0));
        }
        void Profile() { Log.Add("[" + Audio.GetClipDSPProfileName("tone.wav") + "] [" + Audio.GetClipDSPProfileName(null) + "]"); }
    }
}
)";

// The time handed to each physics update. The expected values are worked out from it: a speed of 6
// covers 6 / 60 = 0.1 units in one update.
constexpr float Step = 1.0f / 60.0f;

// The engine side of the echo: what arrived, and the floats scaled on the way back.
struct EchoRecord {
    // The tag stands before the struct in the argument list and the scale after it, so a struct
    // passed with the wrong size or in the wrong way would show in its neighbours too.
    int32_t tag = 0;
    // Kept as raw bytes so that the test can compare the layout and not only the values of the
    // fields.
    unsigned char bytes[sizeof(PxContactPairPoint)] = {};
    float scale = 0.0f;
} echoed;

// The parameters have to match the C# declaration of Echo.Contact in order and type, because the
// runtime passes them through a plain function pointer. The bytes are copied before the scaling,
// so the record holds what the script sent and the return value holds the changed point.
PxContactPairPoint EchoContact(int32_t tag, PxContactPairPoint point, float scale) {
    echoed.tag = tag;
    std::memcpy(echoed.bytes, &point, sizeof point);
    echoed.scale = scale;
    // Only the floats are scaled. The two face indices go back as they came, which shows that
    // integers and floats keep their own places in the returned struct.
    for (physx::PxVec3* v : {&point.position, &point.normal, &point.impulse})
        *v = physx::PxVec3(v->x * scale, v->y * scale, v->z * scale);
    point.separation *= scale;
    return point;
}

// A contact point as the test scripts print it: 14 numbers.
std::vector<float> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<float> numbers;
    // std::stof throws on a token that is no number, so this takes the lines of Text.C and not the
    // "enter" line, which begins with a word.
    for (std::string token; in >> token;)
        numbers.push_back(std::stof(token));
    return numbers;
}

// The order is that of Text.C, so a printed line and an engine point compare element by element.
// The face indices become floats here as they do when parsed: 4294967295 rounds to the same float
// on both sides, so the comparison still holds.
std::vector<float> Numbers(const PxContactPairPoint& p) {
    return {p.position.x, p.position.y, p.position.z, p.separation,
            p.normal.x,   p.normal.y,   p.normal.z,   static_cast<float>(p.internalFaceIndex0),
            p.impulse.x,  p.impulse.y,  p.impulse.z,  static_cast<float>(p.internalFaceIndex1)};
}

// What Text.C prints for an empty contact point: nine vector components, the separation and two
// face indices.
const std::vector<float> Zeros(12, 0.0f);

// A mono 16-bit tone of the length, for clips longer than the sample game's.
void WriteTone(const std::filesystem::path& path, float seconds, float frequency) {
    // One channel of two-byte samples: three seconds give 66150 frames and 132300 bytes.
    const uint32_t rate = 22050, frames = static_cast<uint32_t>(seconds * rate), bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // The integers are written as they lie in memory, which is the little-endian order WAV needs
    // only on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, the sample rate, bytes per second,
    // bytes per frame and bits per sample, in this order.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // The peak of 8000 stays well inside the 16-bit range, so the cast to int16_t cannot overflow.
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000.0 * std::sin(6.2831853 * frequency * i / rate))));
}

// One engine serves the whole suite, so a test that changes engine state such as the time scale
// leaves it to the next one unless it is put back. The helpers build entities, run script methods
// on them and look at the physics actors and audio channels behind the calls.
class PhysicsAudioCalls : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() {
        StartEngine(Scripts);
        mono_add_internal_call("BK.Echo::Contact", reinterpret_cast<const void*>(&EchoContact));
        if (!started)
            return;
        // The tones go into the started engine's project folder, so this has to wait until
        // StartEngine has succeeded.
        const std::filesystem::path audio = root / "Game" / "Resources" / "Audio";
        WriteTone(audio / "tone.wav", 3.0f, 440.0f);
        WriteTone(audio / "hum.wav", 3.0f, 220.0f);
        BK::Manager::FileManager& files = *Engine().fileManager;
        // The files were written behind the file manager's back. The refresh lets it pick them up,
        // so that scripts can play them by name.
        files.RefreshFolder(files.FindFolder("Audio"));
    }
    static void TearDownTestSuite() { StopEngine(); }

    // A failed ASSERT leaves a test at once, perhaps with time stopped or at half speed. Resetting
    // the scale here keeps that from reaching the next test.
    void TearDown() override {
        if (started)
            Engine().timeManager->timeScale = 1.0f;
        ScriptFixture::TearDown();
    }

    static BK::System::PhysicsSystem& PhysicsSystem() { return *Engine().physicsSystem; }
    static BK::System::AudioSystem& AudioSystem() { return *Engine().audioSystem; }

    // An entity with a transform and a physics component of the kind, a unit box (unless `box`
    // is false) and no damping; scripted with "Body" unless `scripted` is false.
    static BKCS::Entity Body(uint32_t colType, const BK::Math::Vec3& at, bool scripted = true, bool box = true) {
        // An entity without the script never writes to the log, which matters where a test counts
        // the lines of a collision.
        const BKCS::Entity entity = scripted ? AddScripted("Body", {"Body"}) : World().CreateEntity();
        if (!scripted)
            World().AddComponent(entity, ObjectComponent{"Plain"});
        TransformComponent transform;
        transform.position = at;
        World().AddComponent(entity, transform);
        PhysicsComponent component;
        // As the tests use it, 0 is a dynamic body, 1 a static one, 2 a kinematic one, 3 a trigger
        // and 4 no body. Scripts read the same number through GetPhysicsState.
        component.colType = colType;
        // With mass 2 a force of 120 accelerates by 60, which is a velocity change of 1 in a step
        // of 1/60 s.
        component.mass = 2.0f;
        component.linearDamping = 0.0f;
        component.angularDamping = 0.0f;
        component.restitution = 0.0f;
        if (box) {
            BoxCollider collider;
            // PxBoxGeometry takes half extents, so 0.5 makes a box one unit wide.
            collider.geometry = physx::PxBoxGeometry(0.5f, 0.5f, 0.5f);
            component.m_boxes.push_back(collider);
        }
        World().AddComponent(entity, component);
        return entity;
    }

    // Builds the actors of every body, as play does.
    static void Play() {
        // The transform passes come first so that the actors are built from current positions.
        // Call this after the last body and parent link has been set up; until then the components
        // have no actors.
        Engine().transformSystem->Update(0.0f);
        Engine().parentChildTransformSystem->Update(0.0f);
        PhysicsSystem().OnScenePlay();
    }

    static void Steps(int count) {
        for (int i = 0; i < count; ++i)
            PhysicsSystem().Update(Step);
    }

    static PhysicsComponent& P(BKCS::Entity entity) { return World().GetComponent<PhysicsComponent>(entity); }
    static physx::PxRigidDynamic& Actor(BKCS::Entity entity) {
        // The cast is unchecked. It holds for dynamic and kinematic bodies after Play, but not for
        // a static actor, an articulation link or a component whose actor is null.
        return *static_cast<physx::PxRigidDynamic*>(P(entity).actor);
    }
    static float X(BKCS::Entity entity) { return Actor(entity).getGlobalPose().p.x; }

    // Runs the method with the script's entity field pointed at `id` (any id, also a bad one).
    static std::vector<std::string> RunAs(BKCS::Entity scripted, const std::string& className, int32_t id,
                                          const char* method) {
        // Mono takes a value argument as a pointer to it, hence the address of id. The object
        // looked up belongs to `scripted`, while its later calls act on `id`; the new id stays in
        // the object until the next BehaviourInit.
        void* arguments[] = {&id};
        Host().InvokeMethod(Object(scripted, className), "BraskBehaviour", "BehaviourInit", arguments);
        Run(scripted, className, method);
        return Calls();
    }

    // Returns the lines logged by this run, so a second Read gives one line and not two.
    static std::vector<std::string> Do(BKCS::Entity entity, const std::string& className, const char* method) {
        Run(entity, className, method);
        return Calls();
    }

    static BKCS::Entity Speaker() {
        const BKCS::Entity entity = AddScripted("Speaker", {"Speaker"});
        World().AddComponent(entity, TransformComponent{});
        World().AddComponent(entity, AudioEmitterComponent{});
        return entity;
    }
    static AudioEmitterComponent& Emitter(BKCS::Entity entity) {
        return World().GetComponent<AudioEmitterComponent>(entity);
    }
    // The emitter's channels, in the group's order.
    static std::vector<FMOD::Channel*> Channels(BKCS::Entity entity) {
        std::vector<FMOD::Channel*> channels;
        FMOD::ChannelGroup* group = Emitter(entity).channelGroup;
        int count = 0;
        // An emitter may have no channel group yet. That gives an empty list, just like a group in
        // which nothing plays.
        if (group)
            group->getNumChannels(&count);
        for (int i = 0; i < count; ++i) {
            FMOD::Channel* channel = nullptr;
            group->getChannel(i, &channel);
            channels.push_back(channel);
        }
        return channels;
    }
    // The mode the clip was loaded with (from the play request).
    static FMOD_MODE SoundMode(FMOD::Channel* channel) {
        FMOD::Sound* sound = nullptr;
        FMOD_MODE mode = 0;
        // Without a current sound the mode stays 0, so a check for a set bit fails instead of
        // reading through a null pointer.
        if (channel->getCurrentSound(&sound) == FMOD_OK && sound)
            sound->getMode(&mode);
        return mode;
    }
    static bool Paused(FMOD::Channel* channel) {
        bool paused = false;
        channel->getPaused(&paused);
        return paused;
    }
};

// [SECTION] Physics ---------------------------------------------------------------------------------

TEST_F(PhysicsAudioCalls, VelocityForcesMassAndDampingActOnADynamicBody) {
    const BKCS::Entity body = Body(0, {0, 0, 0});
    Play();
    // Actor dereferences this pointer, so the test has to stop here if Play built nothing.
    ASSERT_NE(P(body).actor, nullptr);
    EXPECT_EQ(Do(body, "Body", "Read"), std::vector<std::string>{"0 | 0 0 0 | 2 0 0"});

    // Six units a second for one step: a tenth of a unit.
    Do(body, "Body", "Push");
    Steps(1);
    EXPECT_NEAR(X(body), 0.1f, 1e-4f);
    EXPECT_EQ(Do(body, "Body", "Read"), std::vector<std::string>{"0 | 6 0 0 | 2 0 0"});

    // A force of 120 on mass 2 for one step of 1/60 s adds 1 to the velocity, once.
    Do(body, "Body", "Force");
    // The second step is the check for "once": a force that stayed on would bring the velocity to
    // 8 instead of 7.
    Steps(2);
    EXPECT_NEAR(Actor(body).getLinearVelocity().x, 7.0f, 1e-4f);

    // Forces given while time stands still are dropped, also once time runs again.
    Engine().timeManager->timeScale = 0.0f;
    Do(body, "Body", "Force");
    Do(body, "Body", "Spin");
    // Time has to run again before the step. The velocity staying at 7 then shows that the calls
    // were dropped and not merely held back.
    Engine().timeManager->timeScale = 1.0f;
    Steps(1);
    EXPECT_NEAR(Actor(body).getLinearVelocity().x, 7.0f, 1e-4f);
    EXPECT_EQ(Actor(body).getAngularVelocity().y, 0.0f);

    // Cleared before the step, a force and a torque do nothing.
    Do(body, "Body", "Force");
    Do(body, "Body", "Spin");
    Do(body, "Body", "Clear");
    Steps(1);
    EXPECT_NEAR(Actor(body).getLinearVelocity().x, 7.0f, 1e-4f);
    EXPECT_EQ(Actor(body).getAngularVelocity().y, 0.0f);
    // Both torque calls act.
    Do(body, "Body", "Spin");
    Steps(1);
    EXPECT_GT(Actor(body).getAngularVelocity().y, 0.0f);

    // Mass and damping change the body only, not the saved settings.
    Do(body, "Body", "Tune");
    const std::vector<std::string> tuned = Do(body, "Body", "Read");
    ASSERT_EQ(tuned.size(), 1u);
    // Only the end of the line is matched, because the velocity before it is known only within a
    // tolerance.
    EXPECT_NE(tuned[0].find("| 4 0.25 0.75"), std::string::npos) << tuned[0];
    EXPECT_EQ(Actor(body).getMass(), 4.0f);
    EXPECT_EQ(P(body).mass, 2.0f);
    EXPECT_EQ(P(body).linearDamping, 0.0f);
    EXPECT_EQ(P(body).angularDamping, 0.0f);
}

TEST_F(PhysicsAudioCalls, KinematicBodiesMoveToTheTargetsTheCallsSet) {
    // Three bodies can share one place here because kinematic bodies go to their targets and are
    // not pushed apart by contacts.
    const BKCS::Entity pushed = Body(2, {1, 0, 0});
    const BKCS::Entity turned = Body(2, {1, 0, 0});
    const BKCS::Entity slow = Body(2, {1, 0, 0});
    const BKCS::Entity dynamic = Body(0, {5, 0, 0});
    Play();

    // One scaled fixed step along the velocity, the rotation kept.
    Do(pushed, "Body", "Push");
    physx::PxTransform target;
    // The target is read before the step, since PhysX uses it up when it simulates. 1 + 6 / 60
    // gives 1.1.
    ASSERT_TRUE(Actor(pushed).getKinematicTarget(target));
    EXPECT_FLOAT_EQ(target.p.x, 1.1f);
    EXPECT_EQ(target.q.w, 1.0f);
    Engine().timeManager->timeScale = 0.5f;
    Do(slow, "Body", "Push");
    ASSERT_TRUE(Actor(slow).getKinematicTarget(target));
    // At half speed the same velocity covers half the way: 1 + 6 / 60 * 0.5 = 1.05.
    EXPECT_FLOAT_EQ(target.p.x, 1.05f);
    Engine().timeManager->timeScale = 1.0f;

    // A quarter turn about y turns the body about the world origin: (1, 0, 0) goes to (0, 0, -1).
    Do(turned, "Body", "Turn");
    // The movement passed in is zero, so the whole change of position comes from rotating the
    // position itself. A body at the origin would only turn in place.
    ASSERT_TRUE(Actor(turned).getKinematicTarget(target));
    EXPECT_NEAR(target.p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(target.p.z, -1.0f, 1e-6f);
    EXPECT_NEAR(target.q.y, 0.70710677f, 1e-6f);
    EXPECT_NEAR(target.q.w, 0.70710677f, 1e-6f);

    Steps(1);
    EXPECT_NEAR(X(pushed), 1.1f, 1e-5f);
    // The step also carries the new pose back into the transform component, not only into the
    // actor.
    EXPECT_NEAR(World().GetComponent<TransformComponent>(pushed).position.x, 1.1f, 1e-5f);
    EXPECT_NEAR(Actor(turned).getGlobalPose().p.z, -1.0f, 1e-5f);

    // A dynamic body takes no kinematic move.
    const std::string printed = Printed([&] { Do(dynamic, "Body", "Turn"); });
    // The call is dropped without a message here, unlike for the articulation link in the next
    // test.
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(Actor(dynamic).getKinematicTarget(target));
}

TEST_F(PhysicsAudioCalls, AnArticulationLinkIsRefusedKinematicTargets) {
    const BKCS::Entity root = Body(2, {0, 0, 0});
    const BKCS::Entity link = Body(2, {0, 2, 0});
    // The parent has to be set before Play, because the kind of actor is settled when it is built.
    World().SetParent(root, link);
    Play();
    ASSERT_NE(P(link).actor, nullptr);
    // Makes sure the refusal is tested on a real link. A link is no PxRigidDynamic, so Actor must
    // not be used on it.
    ASSERT_EQ(P(link).actor->getType(), physx::PxActorType::eARTICULATION_LINK);
    for (const char* method : {"Push", "Turn"}) {
        const std::string printed = Printed([&] { Do(link, "Body", method); });
        EXPECT_NE(printed.find("cannot be moved kinematically"), std::string::npos) << method << ": " << printed;
    }
    Steps(1);
}

TEST_F(PhysicsAudioCalls, BodiesTheCallsDoNotActOnGiveNeutralResults) {
    const BKCS::Entity fixed = Body(1, {0, 0, 0});
    const BKCS::Entity trigger = Body(3, {3, 0, 0});
    const BKCS::Entity none = Body(4, {6, 0, 0});
    const BKCS::Entity bare = Body(1, {9, 0, 0}, true, false);  // no collider: a dynamic actor
    // Has the script but no physics component. Its script object is pointed at every id in turn,
    // so the dead ids need no script of their own.
    const BKCS::Entity plain = AddScripted("Plain", {"Body"});
    const BKCS::Entity unplayed = Body(0, {12, 0, 0});
    Play();
    // Only the actor goes; the component stays with its mass of 2. The expected line still shows
    // state 0 but mass 0, so the state comes from the component and the mass from the actor.
    World().GetComponent<PhysicsComponent>(unplayed).Release();  // as before play: no actor
    ASSERT_EQ(P(unplayed).actor, nullptr);

    struct Case {
        int32_t id;
        std::string read;
        std::string message;  // printed by the read, empty for none
    };
    const int32_t id = static_cast<int32_t>(plain);
    // Read makes five calls and each can report. The last four rows look for the message of a
    // different call each, so together they cover GetMass, GetPhysicsState, GetVelocity and
    // GetAngularDampener.
    const std::vector<Case> cases = {
        {static_cast<int32_t>(fixed), "1 | 0 0 0 | 0 0 0", ""},
        {static_cast<int32_t>(trigger), "3 | 0 0 0 | 0 0 0", ""},
        {static_cast<int32_t>(none), "4 | 0 0 0 | 0 0 0", ""},
        {static_cast<int32_t>(bare), "1 | 0 0 0 | 0 0 0", ""},
        {static_cast<int32_t>(unplayed), "0 | 0 0 0 | 0 0 0", ""},
        {id, "4 | 0 0 0 | 0 0 0", "BK.Physics::GetMass: entity " + std::to_string(id) + " has no"},
        {-1, "4 | 0 0 0 | 0 0 0", "BK.Physics::GetPhysicsState: entity -1 is not alive"},
        {5000, "4 | 0 0 0 | 0 0 0", "BK.Physics::GetVelocity: entity 5000 is not alive"},
        {4999, "4 | 0 0 0 | 0 0 0", "BK.Physics::GetAngularDampener: entity 4999 is not alive"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        const std::string printed = Printed([&] { log = RunAs(plain, "Body", c.id, "Read"); });
        EXPECT_EQ(log, std::vector<std::string>{c.read}) << c.id;
        if (c.message.empty())
            EXPECT_EQ(printed, "") << c.id;
        else
            EXPECT_NE(printed.find(c.message), std::string::npos) << c.id << ": " << printed;
        // Every setter leaves such bodies alone and nothing crashes.
        Printed([&] {
            for (const char* method : {"Push", "Force", "Spin", "Clear", "Tune", "Turn", "Contacts"})
                RunAs(plain, "Body", c.id, method);
        });
    }
    // The bare body is a dynamic actor of a static component: velocity is set, but reads 0.
    EXPECT_EQ(Actor(bare).getLinearVelocity().x, 6.0f);
    Steps(1);
}

TEST_F(PhysicsAudioCalls, ContactPointsAreReadableOnlyWhileTheirCollisionIsReported) {
    const BKCS::Entity mover = Body(0, {0, 0, 0});
    // The boxes reach 0.5 and 0.8 on x, which leaves a gap of 0.3. At 0.1 per step they meet after
    // about three steps. The wall has no script, so the log holds the mover's lines alone.
    const BKCS::Entity wall = Body(1, {1.3f, 0, 0}, false);
    std::vector<OnCollisionEnter> enters;
    // An empty object whose address identifies the subscription, so that the same address can end
    // it.
    struct Listener {
    } listener;
    EventBus::Subscribe<OnCollisionEnter>(&listener, [&](const OnCollisionEnter* event) {
        // The event is copied because the contact points are compared after the callback has
        // returned.
        enters.push_back(*event);
        return false;
    });
    Play();
    // Set on the actor directly, so that no script method runs and the log holds nothing but the
    // collision's lines.
    Actor(mover).setLinearVelocity(physx::PxVec3(6, 0, 0));
    std::string printed;
    // Stops at the first collision, with 60 steps as the limit if none comes. The output is
    // collected over all steps because the step that reports is not known beforehand.
    for (int i = 0; i < 60 && enters.empty(); ++i)
        printed += Printed([] { Steps(1); });
    // The listener captures a local by reference, so it has to go before an ASSERT can leave the
    // test.
    EventBus::Unsubscribe(&listener);
    ASSERT_EQ(enters.size(), 1u);
    const std::vector<PxContactPairPoint>& points = enters[0].contacts;
    ASSERT_FALSE(points.empty());

    const std::vector<std::string> log = Calls();
    // One "enter" line, one line per point and one for the read just past the end: four points
    // make six lines.
    ASSERT_EQ(log.size(), points.size() + 2);
    EXPECT_EQ(log[0], "enter " + std::to_string(enters[0].entity1) + " " + std::to_string(enters[0].entity2) + " " +
                          std::to_string(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(Numbers(log[i + 1]), Numbers(points[i])) << "point " << i;
    // Index equal to the count: the message, without a line end, and zeros.
    EXPECT_EQ(Numbers(log.back()), Zeros);
    EXPECT_NE(printed.find("Something went wrong during indexing for Contact Point"), std::string::npos) << printed;
    // The script calls read the points through this pointer, so it has to be null again once the
    // report is over.
    EXPECT_EQ(P(mover).contacts, nullptr);
    EXPECT_EQ(P(wall).contacts, nullptr);

    // Outside the collision methods every index gives the message and zeros.
    std::vector<std::string> outside;
    printed = Printed([&] { outside = Do(mover, "Body", "Contacts"); });
    ASSERT_EQ(outside.size(), 4u);
    for (const std::string& line : outside)
        EXPECT_EQ(Numbers(line), Zeros);
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += "Something went wrong during indexing for Contact Point";
    // Comparing the whole output shows that each of the four reads, at 0, 1, 2 and -1, prints
    // exactly one message and nothing between them.
    EXPECT_EQ(printed, expected);
}

TEST_F(PhysicsAudioCalls, AContactPointCrossesByValueWithTheEnginesLayout) {
    // Script to engine and back: the bytes as C# laid them out, the scaled floats returned.
    const BKCS::Entity body = Body(0, {0, 0, 0});
    const std::vector<std::string> echo = Do(body, "Body", "RoundTrip");
    PxContactPairPoint sent;
    sent.position = {1, 2, 3};
    sent.separation = 4;
    sent.normal = {5, 6, 7};
    sent.internalFaceIndex0 = 8;
    sent.impulse = {9, 10, 11};
    sent.internalFaceIndex1 = 12;
    EXPECT_EQ(echoed.tag, 7);
    EXPECT_EQ(echoed.scale, 2.0f);
    // A byte comparison is valid because the struct is twelve four-byte fields without padding, so
    // no undefined bytes take part.
    EXPECT_EQ(std::memcmp(echoed.bytes, &sent, sizeof sent), 0);
    // With a scale of 2 the separation 4 comes back as 8 and the normal 5 6 7 as 10 12 14, while
    // the face indices stay 8 and 12.
    EXPECT_EQ(echo, std::vector<std::string>{"2 4 6 8 10 12 14 8 18 20 22 12"});

    // Engine to script: GetContactPoint returns the list's elements whole.
    std::vector<PxContactPairPoint> points(2);
    points[0].position = {0.1f, -2.5f, 3e7f};
    points[0].separation = -0.015625f;
    points[0].normal = {0, 1, 0};
    // The largest 32-bit value shows that the index stays unsigned: a signed one would print as
    // -1.
    points[0].internalFaceIndex0 = 0xFFFFFFFFu;
    points[0].impulse = {1.5f, 2.25f, -3.125f};
    points[0].internalFaceIndex1 = 77;
    points[1] = sent;
    // The component only borrows the local list. No Play is needed, because the read goes through
    // this pointer and not through an actor.
    P(body).contacts = &points;
    const std::vector<std::string> read = Do(body, "Body", "Contacts");
    // Taken back before the first ASSERT, which could otherwise leave the component pointing at a
    // list that no longer exists.
    P(body).contacts = nullptr;
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0], "0.1 -2.5 3E+07 -0.015625 0 1 0 4294967295 1.5 2.25 -3.125 77");
    EXPECT_EQ(Numbers(read[1]), Numbers(sent));
    // Index 2 equals the size and -1 lies below the range; both give the empty point.
    EXPECT_EQ(Numbers(read[2]), Zeros);
    EXPECT_EQ(Numbers(read[3]), Zeros);
}

// [SECTION] Audio -----------------------------------------------------------------------------------

TEST_F(PhysicsAudioCalls, ClipsPlayPauseAndStopOnTheEmittersChannels) {
    const BKCS::Entity speaker = Speaker();

    // Music loops: a three-second tone of 3000 ms.
    EXPECT_EQ(Do(speaker, "Speaker", "Loop"), std::vector<std::string>{"True True 3000"});
    ASSERT_EQ(Channels(speaker).size(), 1u);
    FMOD::Channel* music = Channels(speaker)[0];
    // The mode carries further bits, so it is masked down to the two that matter here.
    EXPECT_EQ(SoundMode(music) & (FMOD_LOOP_NORMAL | FMOD_3D_INVERSEROLLOFF),
              FMOD_LOOP_NORMAL | FMOD_3D_INVERSEROLLOFF);

    // Pausing needs the exact name; PauseAllClips takes every channel, whatever the name.
    Do(speaker, "Speaker", "PauseLonger");
    EXPECT_FALSE(Paused(music));
    Do(speaker, "Speaker", "Pause");
    EXPECT_TRUE(Paused(music));
    Do(speaker, "Speaker", "Resume");
    EXPECT_FALSE(Paused(music));

    // The same music twice: two looping channels; both pause together.
    Do(speaker, "Speaker", "Loop");
    ASSERT_EQ(Channels(speaker).size(), 2u);
    Do(speaker, "Speaker", "PauseAll");
    for (FMOD::Channel* channel : Channels(speaker))
        EXPECT_TRUE(Paused(channel));
    Do(speaker, "Speaker", "Resume");

    // Stopping matches a clip name that begins with the sound's name: one channel at a time.
    EXPECT_EQ(Do(speaker, "Speaker", "StopLonger"), std::vector<std::string>{"True True 3000"});
    // "tone.wav.old" begins with "tone.wav", so one of the two channels stops. The other is why
    // the line above still says the tone is playing.
    EXPECT_EQ(Channels(speaker).size(), 1u);
    // The length falls to 0 along with the playing state, although the file is still there.
    EXPECT_EQ(Do(speaker, "Speaker", "StopAll"), std::vector<std::string>{"False False 0"});
    EXPECT_TRUE(Channels(speaker).empty());

    // A clip plays once: the sample game's 350 ms start sound, without the loop bit.
    EXPECT_EQ(Do(speaker, "Speaker", "Once"), std::vector<std::string>{"True True 350"});
    ASSERT_FALSE(Channels(speaker).empty());
    EXPECT_EQ(SoundMode(Channels(speaker)[0]) & (FMOD_LOOP_NORMAL | FMOD_3D_INVERSEROLLOFF), FMOD_3D_INVERSEROLLOFF);
    Do(speaker, "Speaker", "StopAll");

    // No file of the name (or no name): a message and nothing plays.
    std::vector<std::string> log;
    const std::string printed = Printed([&] { log = Do(speaker, "Speaker", "Missing"); });
    EXPECT_EQ(log, std::vector<std::string>{"False False 0"});
    EXPECT_NE(printed.find("BK.Audio::PlayClip: no clip file named \"missing.wav\""), std::string::npos) << printed;
    // PlayMusic was given null, which is reported as an empty name instead of failing in the
    // script.
    EXPECT_NE(printed.find("BK.Audio::PlayMusic: no clip file named \"\""), std::string::npos) << printed;
    EXPECT_TRUE(Channels(speaker).empty());
}

TEST_F(PhysicsAudioCalls, EntitiesWithoutAnEmitterAndBadIdsAreReportedAndChangeNothing) {
    const BKCS::Entity speaker = Speaker();
    const BKCS::Entity quiet = AddScripted("Quiet", {"Speaker"});
    const int32_t quietId = static_cast<int32_t>(quiet);
    for (const int32_t id : {quietId, -1, 5000, 4999}) {
        std::string printed;
        std::vector<std::string> log;
        printed = Printed([&] {
            // Loop, Once and StopLonger log lines as well. Each run overwrites log, so only the
            // line of StopAll is checked in the end.
            for (const char* method : {"Loop", "Once", "Pause", "PauseAll", "Resume", "StopLonger", "Fade"})
                log = RunAs(quiet, "Speaker", id, method);
            log = RunAs(quiet, "Speaker", id, "StopAll");
        });
        EXPECT_EQ(log, std::vector<std::string>{"False False 0"}) << id;
        // A live entity without an emitter and an id that is not alive get different messages, so
        // the expected text depends on the id.
        const std::string expected = id == quietId
                                         ? "BK.Audio::StopAllClips: entity " + std::to_string(id) + " has no"
                                         : "BK.Audio::StopAllClips: entity " + std::to_string(id) + " is not alive";
        EXPECT_NE(printed.find(expected), std::string::npos) << id << ": " << printed;
        EXPECT_NE(printed.find("BK.Audio::PlayMusic: entity " + std::to_string(id)), std::string::npos) << printed;
    }
    // The one real emitter stays silent, so no bad id was turned into another entity's emitter.
    EXPECT_TRUE(Channels(speaker).empty());
}

TEST_F(PhysicsAudioCalls, CrossfadeStartsTheToClipSilentAndOnlyBesideAPlayingFromClip) {
    const BKCS::Entity speaker = Speaker();
    // The from clip is not playing: the to clip does not start.
    Do(speaker, "Speaker", "Fade");
    EXPECT_TRUE(Channels(speaker).empty());
    EXPECT_TRUE(Emitter(speaker).crossfades.empty());

    Do(speaker, "Speaker", "Loop");
    ASSERT_EQ(Channels(speaker).size(), 1u);
    FMOD::Channel* from = Channels(speaker)[0];
    // A volume other than 1 shows that the fade starts from the channel's current volume and not
    // from a fixed one.
    from->setVolume(0.6f);
    Do(speaker, "Speaker", "Fade");
    ASSERT_EQ(Channels(speaker).size(), 2u);
    // The group lists the channel started last at the end.
    FMOD::Channel* to = Channels(speaker)[1];
    float volume = -1.0f;
    to->getVolume(&volume);
    EXPECT_EQ(volume, 0.0f);
    ASSERT_EQ(Emitter(speaker).crossfades.size(), 1u);
    // Refers into the emitter's list, so it must not be used after the updates below, which remove
    // the entry.
    const BK::Audio::AudioCrossfade& fade = Emitter(speaker).crossfades.front();
    EXPECT_EQ(fade.fromChannel, from);
    EXPECT_EQ(fade.toChannel, to);
    EXPECT_FLOAT_EQ(fade.fromVolume, 0.6f);
    EXPECT_EQ(fade.toVolume, 0.0f);
    // A rate is the volume change per second: (0 - 0.6) / 1 for the from clip and (0.8 - 0) / 1
    // for the to clip.
    EXPECT_FLOAT_EQ(fade.fromRate, -0.6f);
    EXPECT_FLOAT_EQ(fade.toRate, 0.8f);
    EXPECT_EQ(fade.duration, 1.0f);
    EXPECT_EQ(fade.targetVolume, 0.8f);
    EXPECT_EQ(fade.elapsed, 0.0f);

    // The audio system runs the ramp and stops the from clip once the duration has passed.
    AudioSystem().Update(0.6f);
    AudioSystem().Update(0.6f);
    AudioSystem().Update(0.1f);
    EXPECT_TRUE(Emitter(speaker).crossfades.empty());
    // Starts as true, so the first check passes only if isPlaying writes false. The second then
    // needs it to write true.
    bool playing = true;
    from->isPlaying(&playing);
    EXPECT_FALSE(playing);
    to->isPlaying(&playing);
    EXPECT_TRUE(playing);
}

TEST_F(PhysicsAudioCalls, CategoryVolumesAreReadAndSetByType) {
    const BKCS::Entity speaker = Speaker();
    std::vector<std::string> log;
    std::string printed = Printed([&] { log = Do(speaker, "Speaker", "Settings"); });
    // The script also sets types 3 and -1 to 9 before the second line is logged. The line shows
    // only the four valid values, and nothing was printed, so those two calls are ignored
    // silently.
    EXPECT_EQ(log, (std::vector<std::string>{"0.5 1 1 1", "0.25 0.5 0.75 0.125"}));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(AudioSystem().sfxVolume, 0.25f);
    EXPECT_EQ(AudioSystem().musicVolume, 0.5f);
    EXPECT_EQ(AudioSystem().dialogueVolume, 0.75f);
    EXPECT_EQ(AudioSystem().groupVolume, 0.125f);

    printed = Printed([&] { log = Do(speaker, "Speaker", "WrongSetting"); });
    // Reading the unknown type 3 gives -1 and a message, while setting it printed nothing.
    EXPECT_EQ(log, std::vector<std::string>{"-1"});
    EXPECT_EQ(printed, "Wrong setting type passed in. Returning default value");
}

TEST_F(PhysicsAudioCalls, DSPParametersAreFoundByProfileNameAndType) {
    BK::System::AudioSystem& audio = AudioSystem();
    // Two profiles of one name: the walk goes on to the second for a type the first lacks.
    BK::Audio::DSPProfile& first = audio.profiles.emplace_back("Hall");
    first.AddDSP(FMOD_DSP_TYPE_LOWPASS, audio.system);
    first.AddDSP(FMOD_DSP_TYPE_COMPRESSOR, audio.system);
    BK::Audio::DSPProfile& second = audio.profiles.emplace_back("Hall");
    // Only the second profile has the pan unit, so the script's calls for type 27 succeed only if
    // the search goes past the first "Hall".
    second.AddDSP(FMOD_DSP_TYPE_PAN, audio.system);
    const BKCS::Entity speaker = Speaker();

    // The first line reads back the values just set. The second shows the neutral results for an
    // unknown profile, a null name, a type in neither profile and parameter 9, which is out of
    // range. In the third, 0 to 3 are FMOD's float, int, bool and data types, and 4 means that no
    // such parameter was found.
    EXPECT_EQ(Do(speaker, "Speaker", "Dsp"),
              (std::vector<std::string>{"1200 False 2", "0 False 0 0", "0 1 2 3 4 4 4 4"}));
    float cutoff = 0.0f;
    first.Find(FMOD_DSP_TYPE_LOWPASS)->getParameterFloat(0, &cutoff, nullptr, 0);
    // The script also sent 900 to an unknown profile and to a null name. The cutoff still being
    // 1200 shows that neither reached this unit.
    EXPECT_EQ(cutoff, 1200.0f);
    int panMode = 0;
    second.Find(FMOD_DSP_TYPE_PAN)->getParameterInt(0, &panMode, nullptr, 0);
    EXPECT_EQ(panMode, 2);

    // A clip's profile is read from its record: none before the clip is loaded.
    EXPECT_EQ(Do(speaker, "Speaker", "Profile"), std::vector<std::string>{"[] []"});
    Do(speaker, "Speaker", "Loop");
    // The record exists only once Loop has loaded the clip, which is why it is looked up here and
    // not at the start.
    BK::System::AudioClipRecord* record = audio.FindClip("tone.wav");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Do(speaker, "Speaker", "Profile"), std::vector<std::string>{"[] []"});
    // The record only points at the profile, so the name the script reads follows this pointer.
    // The null name still gives an empty string.
    record->profile = &second;
    EXPECT_EQ(Do(speaker, "Speaker", "Profile"), std::vector<std::string>{"[Hall] []"});
    // The engine outlives this test, so the borrowed pointer is taken back and later tests find
    // the clip without a profile.
    record->profile = nullptr;
}

}  // namespace

// The thirteen self-persisting components as test cases: for each, a filling with values that
// differ from every default (Fill), and a text of everything its scene record carries and of
// what reading resolves from it (Describe), so that two components compare equal exactly when
// they persist the same. The key is the component's object in a scene file.
#pragma once

#include <cstring>
#include <sstream>
#include <string>

#include "PersistenceFixture.h"

namespace PersistenceTest {

// Nine significant digits are enough to tell any two floats apart, so two components give the same
// text only if their values match bit for bit, NaNs aside. Fewer digits would hide small losses:
// 0.1f becomes "0.100000001", where six digits would give "0.1" for its neighbours too.
inline std::string Text(float value) {
    char text[32];
    // The longest results, such as "-1.17549435e-38", take 15 characters and the NUL, so 32 bytes
    // hold every float.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Tests compare with this format literally, for instance "(1 0.5 1 1)", so the member order, the
// single spaces and the brackets are part of what they expect.
inline std::string Text(const BK::Color& c) {
    return "(" + Text(c.red) + " " + Text(c.green) + " " + Text(c.blue) + " " + Text(c.alpha) + ")";
}

inline std::string Text(const BK::Math::Vec3& v) {
    return "(" + Text(v.x) + " " + Text(v.y) + " " + Text(v.z) + ")";
}

// The rotation comes first as x y z w, then the position after a bar. The identity reads "[0 0 0 1
// | 0 0 0]".
inline std::string Text(const physx::PxTransform& t) {
    return "[" + Text(t.q.x) + " " + Text(t.q.y) + " " + Text(t.q.z) + " " + Text(t.q.w) + " | " + Text(t.p.x) + " " +
           Text(t.p.y) + " " + Text(t.p.z) + "]";
}

template <class Asset>
std::string Text(const Asset* asset) {
    return asset ? "<" + asset->path + ">" : "<none>";
}

// Declared without a body on purpose of use: a component type that has no specialization stops the
// build instead of running with an empty case. A specialization supplies Key, Fill and Describe.
template <class T>
struct Case;

template <>
struct Case<RendererComponent> {
    // The key has to match the component's object name in the scene file exactly. It also becomes
    // part of the test name through KeyNames.
    static constexpr const char* Key = "renderercomponent";
    // Sets the paths but not the asset pointers. Describe prints both, so a component that was
    // only filled differs from one whose paths were resolved by reading.
    static void Fill(RendererComponent& c) {
        // Four different values, all exact in binary, so swapped channels show up and rounding
        // plays no part.
        c.color = {0.25f, 0.5f, 0.75f, 0.125f};
        c.meshPath = "Resources\\Models\\ship.bkm";
        c.albedoMapPath = "Resources\\Textures\\hull.bkt";
        c.normalMapPath = "Resources\\Textures\\hullNormal.bkt";
        c.mraMapPath = "Resources\\Textures\\hullMRA.bkt";
        c.emissiveMapPath = "Resources\\Textures\\hullGlow.bkt";
        c.emissiveIntensity = 2.5f;
    }
    static std::string Describe(const RendererComponent& c) {
        return Text(c.color) + " " + c.meshPath + " " + c.albedoMapPath + " " + c.normalMapPath + " " + c.mraMapPath +
               " " + c.emissiveMapPath + " " + Text(c.emissiveIntensity) + " " + Text(c.mesh) + Text(c.albedoMap) +
               Text(c.normalMap) + Text(c.mraMap) + Text(c.emissiveMap);
    }
};

template <>
struct Case<AudioEmitterComponent> {
    static constexpr const char* Key = "audioemittercomponent";
    // Clips are not put into the component's map here. They go in by publishing a load that names
    // the component as its emitter, so the component must stay at this address while Fill runs.
    static void Fill(AudioEmitterComponent& c) {
        c.playOnAwake = true;
        c.muted = true;
        c.volume = 0.75f;
        c.minDistance = 2.0f;
        c.maxDistance = 90.5f;
        // Comes before the loads, because the first of them names this profile.
        Audio().Profile("Cave");
        for (const char* clip : {"Step.wav", "Music.mp3"}) {
            LoadEmitterClip load;
            load.emitter = &c;
            load.clipName = clip;
            // The first letter picks the values: "Step.wav" gets load type 1, mode tags 0x100000,
            // setting 0 and the profile "Cave", while "Music.mp3" gets 2, 0x10, 1 and "nil". The
            // two clips thus differ in every field, and a mix-up between them changes the text.
            load.loadType = clip[0] == 'M' ? 2 : 1;
            load.modeTags = clip[0] == 'M' ? 0x10 : 0x100000;
            load.settingType = clip[0] == 'M' ? 1 : 0;
            // "nil" stands for a clip without a profile. It is also what the writer puts under
            // "ProfileName" for a clip published with no profile name.
            load.profileName = clip[0] == 'M' ? "nil" : "Cave";
            Publish(load);
        }
    }
    static std::string Describe(const AudioEmitterComponent& c) {
        std::string text = std::to_string(c.playOnAwake) + std::to_string(c.muted) + " " + Text(c.volume) + " " +
                           Text(c.minDistance) + " " + Text(c.maxDistance);
        for (const auto& [name, entry] : c.clips) {
            // The map entry holds a handle. Clip turns it into the fake clip, whose values are
            // printed, so the text shows what arrived at the audio side and not just the name kept
            // in the component.
            const FakeClip& clip = Clip(entry.clip);
            text += " " + name + ":" + clip.name + "/" + std::to_string(clip.loadType) + "/" +
                    std::to_string(clip.modeTags) + "/" + std::to_string(clip.settingType) + "/" +
                    (entry.profile ? reinterpret_cast<const FakeProfile*>(entry.profile)->name : "none");
        }
        return text;
    }
};

template <>
struct Case<AudioListenerComponent> {
    static constexpr const char* Key = "audiolistenercomponent";
    // The two radii differ, so a reader that swapped them would be caught.
    static void Fill(AudioListenerComponent& c) {
        c.isActiveListener = true;
        c.maxAudibleRadius = 250.0f;
        c.minAudibleRadius = 3.0f;
    }
    static std::string Describe(const AudioListenerComponent& c) {
        return std::to_string(c.isActiveListener) + " " + Text(c.maxAudibleRadius) + " " + Text(c.minAudibleRadius);
    }
};

template <>
struct Case<PhysicsComponent> {
    static constexpr const char* Key = "physicscomponent";
    // Covers the plain values, the six locks and the three shape lists. No actor is made here, and
    // Describe marks a component that has one.
    static void Fill(PhysicsComponent& c) {
        c.colType = 2;
        c.triggerState = 1;
        c.mass = 3.5f;
        c.linearDamping = 0.25f;
        c.angularDamping = 0.125f;
        // Describe prints the six locks side by side as "101010", X, Y, Z of the angular group and
        // then of the linear one, so a lock stored under its neighbour's key changes the text.
        c.lockAxisX = c.lockAxisZ = c.lockLinearY = true;
        c.dirty = false;
        c.staticFriction = 0.9f;
        c.dynamicFriction = 0.7f;
        c.restitution = 0.1f;
        // Two boxes test both the order of the list and the pairing of shape and offset. The first
        // has no rotation, the second a quarter turn about y, since 0.7071068 is the sine and
        // cosine of 45 degrees.
        c.m_boxes = {{physx::PxBoxGeometry(1, 2, 3), physx::PxTransform(physx::PxVec3(4, 5, 6))},
                     {physx::PxBoxGeometry(0.5f, 0.5f, 0.5f),
                      physx::PxTransform(physx::PxVec3(0, 1, 0), physx::PxQuat(0, 0.7071068f, 0, 0.7071068f))}};
        c.m_spheres = {{physx::PxSphereGeometry(1.5f), physx::PxTransform(physx::PxVec3(-1, 0, 2))}};
        c.m_meshes = {{"Resources\\Models\\rock.bkm", physx::PxTransform(physx::PxVec3(0, -2, 0))}};
    }
    static std::string Describe(const PhysicsComponent& c) {
        std::string text = std::to_string(c.colType) + " " + std::to_string(c.triggerState) + " " + Text(c.mass) + " " +
                           Text(c.linearDamping) + " " + Text(c.angularDamping) + " " + std::to_string(c.lockAxisX) +
                           std::to_string(c.lockAxisY) + std::to_string(c.lockAxisZ) + std::to_string(c.lockLinearX) +
                           std::to_string(c.lockLinearY) + std::to_string(c.lockLinearZ) + " dirty " +
                           std::to_string(c.dirty) + " " + Text(c.staticFriction) + " " + Text(c.dynamicFriction) +
                           " " + Text(c.restitution);
        // The geometry's type goes into the text along with its sizes, so a read that overwrote
        // the type with bytes from the file would be noticed even when the sizes are right.
        for (const auto& box : c.m_boxes)
            text += " box" + std::to_string(box.geometry.getType()) +
                    Text(BK::Math::Vec3(box.geometry.halfExtents.x, box.geometry.halfExtents.y,
                                        box.geometry.halfExtents.z)) +
                    Text(box.offset);
        for (const auto& sphere : c.m_spheres)
            text += " sphere" + std::to_string(sphere.geometry.getType()) + " " + Text(sphere.geometry.radius) +
                    Text(sphere.offset);
        for (const auto& mesh : c.m_meshes)
            text += " mesh " + mesh.path + Text(mesh.offset);
        // Two components with equal values still differ in text when only one of them has an
        // actor.
        return text + (c.actor ? " actor" : "");
    }
};

template <>
struct Case<ParticleEmitterComponent> {
    static constexpr const char* Key = "particleemittercomponent";
    // The minimum and maximum of a pair get different values throughout, so a reader that takes
    // one for the other does not pass.
    static void Fill(ParticleEmitterComponent& c) {
        c.texturePath = "Resources\\Textures\\spark.bkt";
        c.xFrames = 4;
        c.yFrames = 2;
        c.additiveBlend = false;
        c.localSimulationSpace = true;
        c.prewarm = true;
        c.spawnRate = 0.05f;
        c.burstCycles = 3;
        c.burstMode = true;
        c.readyToBurst = false;
        c.destroyOnBurst = true;
        c.readyToDelete = true;
        c.count = 250;
        c.startColorMin = {1, 0, 0, 1};
        c.startColorMax = {1, 0.5f, 0, 1};
        c.endColorMin = {0, 0, 1, 0};
        c.endColorMax = {0, 1, 1, 0.5f};
        c.rotationMin = -30;
        c.rotationMax = 30;
        c.angularVelocityMin = -1;
        c.angularVelocityMax = 2;
        c.uniformScaling = false;
        c.startScaleMin = {0.1f, 0.2f, 0.3f};
        c.startScaleMax = {1, 2, 3};
        c.endScaleMin = {0, 0, 0};
        c.endScaleMax = {4, 5, 6};
        c.startSpeedMin = 2;
        c.startSpeedMax = 3;
        c.endSpeedMin = 0.5f;
        c.endSpeedMax = 0.75f;
        c.lifetimeMin = 0.5f;
        c.lifetimeMax = 4;
        c.startRadiusMin = 0.25f;
        c.startRadiusMax = 2;
        c.endRadiusMin = 3;
        c.endRadiusMax = 5;
        // The highest shape that reading accepts; 3 is refused and gives 0, so a larger value here
        // would not survive a round trip.
        c.shape = 2;
        c.forceOverTimeMin = {0, -9.8f, 0};
        c.forceOverTimeMax = {1, -4.9f, 1};
    }
    static std::string Describe(const ParticleEmitterComponent& c) {
        // Floats pass through Text even though this is a stream, because a stream prints six
        // significant digits by default and would make close values look equal.
        std::ostringstream text;
        text << c.texturePath << Text(c.texture) << " " << c.xFrames << "x" << c.yFrames << " " << c.additiveBlend
             << c.localSimulationSpace << c.prewarm << " " << Text(c.spawnRate) << " " << c.burstCycles << " "
             << c.burstMode << c.readyToBurst << c.destroyOnBurst << c.readyToDelete << " " << c.count << " "
             << Text(c.startColorMin) << Text(c.startColorMax) << Text(c.endColorMin) << Text(c.endColorMax) << " "
             << Text(c.rotationMin) << " " << Text(c.rotationMax) << " " << Text(c.angularVelocityMin) << " "
             << Text(c.angularVelocityMax) << " " << c.uniformScaling << " " << Text(c.startScaleMin)
             << Text(c.startScaleMax) << Text(c.endScaleMin) << Text(c.endScaleMax) << " " << Text(c.startSpeedMin)
             << " " << Text(c.startSpeedMax) << " " << Text(c.endSpeedMin) << " " << Text(c.endSpeedMax) << " "
             << Text(c.lifetimeMin) << " " << Text(c.lifetimeMax) << " " << Text(c.startRadiusMin) << " "
             << Text(c.startRadiusMax) << " " << Text(c.endRadiusMin) << " " << Text(c.endRadiusMax) << " shape "
             << c.shape << " " << Text(c.forceOverTimeMin) << Text(c.forceOverTimeMax);
        return text.str();
    }
};

template <>
struct Case<UIImageComponent> {
    static constexpr const char* Key = "uiimagecomponent";
    // Frames 2 to 9 lie inside the 4 by 3 grid of 12, and the unequal sides reveal swapped frame
    // counts.
    static void Fill(UIImageComponent& c) {
        c.imagePath = "Resources\\Textures\\panel.png";
        c.tintColor = {0.5f, 0.25f, 1, 0.8f};
        c.xFrames = 4;
        c.yFrames = 3;
        c.startFrame = 2;
        c.endFrame = 9;
        c.secondsPerFrame = 0.2f;
    }
    // The current frame is not part of this text. The records with "Start Frame" in
    // ForgivingReadTest.cpp check it on its own.
    static std::string Describe(const UIImageComponent& c) {
        return c.imagePath + Text(c.sprite) + " " + Text(c.tintColor) + " " + std::to_string(c.xFrames) + "x" +
               std::to_string(c.yFrames) + " " + std::to_string(c.startFrame) + "-" + std::to_string(c.endFrame) + " " +
               Text(c.secondsPerFrame);
    }
};

template <>
struct Case<UIButtonComponent> {
    static constexpr const char* Key = "uibuttoncomponent";
    static void Fill(UIButtonComponent& c) {
        c.idleSpritePath = "Resources\\Textures\\idle.png";
        c.hoverSpritePath = "Resources\\Textures\\hover.png";
        c.clickedSpritePath = "Resources\\Textures\\clicked.png";
    }
    // Puts a path directly before the asset resolved from it, so a sprite loaded into the wrong
    // slot is visible next to its path.
    static std::string Describe(const UIButtonComponent& c) {
        return c.idleSpritePath + Text(c.idleSprite) + " " + c.hoverSpritePath + Text(c.hoverSprite) + " " +
               c.clickedSpritePath + Text(c.clickedSprite);
    }
};

template <>
struct Case<UICheckboxComponent> {
    static constexpr const char* Key = "uicheckboxcomponent";
    static void Fill(UICheckboxComponent& c) {
        c.uncheckedSpritePath = "Resources\\Textures\\off.png";
        c.uncheckedHoverSpritePath = "Resources\\Textures\\offHover.png";
        c.checkedSpritePath = "Resources\\Textures\\on.png";
        c.checkedHoverSpritePath = "Resources\\Textures\\onHover.png";
        // State 2 and not 3, because writing turns the hovered state 3 into 2 and the component
        // read back would then differ from the one filled.
        c.state = 2;
    }
    static std::string Describe(const UICheckboxComponent& c) {
        return c.uncheckedSpritePath + Text(c.uncheckedSprite) + " " + c.uncheckedHoverSpritePath +
               Text(c.uncheckedHoverSprite) + " " + c.checkedSpritePath + Text(c.checkedSprite) + " " +
               c.checkedHoverSpritePath + Text(c.checkedHoverSprite) + " state " + std::to_string(c.state);
    }
};

template <>
struct Case<VideoRendererComponent> {
    static constexpr const char* Key = "videorenderercomponent";
    static void Fill(VideoRendererComponent& c) {
        c._filepath = "Resources\\Videos\\intro.mp4";
        c.play = true;
        c.loop = true;
    }
    // The last figure tells whether the video was opened. Fill does not open anything, so this
    // part depends on what reading did with the path.
    static std::string Describe(const VideoRendererComponent& c) {
        return c._filepath + " " + std::to_string(c.play) + std::to_string(c.loop) + " opened " +
               std::to_string(c.opened);
    }
};

template <>
struct Case<SpriteComponent> {
    static constexpr const char* Key = "spritecomponent";
    static void Fill(SpriteComponent& c) {
        c.localOffset = {0.5f, -2, 10};
        c.localScale = {2, 3, 1};
        c.color = {1, 0.5f, 0.25f, 0.5f};
        c.spritePath = "Resources\\Textures\\coin.png";
        c.fixedSize = true;
        c.xFrames = 8;
        c.yFrames = 2;
        c.startFrame = 3;
        // The last of the 8 by 2 frames, counted from 0.
        c.endFrame = 15;
        c.secondsPerFrame = 0.05f;
        c.layer = 4;
        c.additiveBlend = true;
    }
    static std::string Describe(const SpriteComponent& c) {
        return Text(c.localOffset) + Text(c.localScale) + Text(c.color) + " " + c.spritePath + Text(c.sprite) + " " +
               std::to_string(c.fixedSize) + " " + std::to_string(c.xFrames) + "x" + std::to_string(c.yFrames) + " " +
               std::to_string(c.startFrame) + "-" + std::to_string(c.endFrame) + " " + Text(c.secondsPerFrame) +
               " layer " + std::to_string(c.layer) + " " + std::to_string(c.additiveBlend);
    }
};

template <>
struct Case<TrailRendererComponent> {
    static constexpr const char* Key = "trailrenderercomponent";
    static void Fill(TrailRendererComponent& c) {
        c.maxLength = 12;
        c.minDistance = 0.25f;
        c.minWidth = 0.1f;
        c.maxWidth = 0.6f;
        c.minColor = {1, 1, 1, 0};
        c.maxColor = {1, 0.2f, 0.1f, 1};
    }
    static std::string Describe(const TrailRendererComponent& c) {
        // Points are counted and not listed; Fill adds none, so it checks only settings.
        return Text(c.maxLength) + " " + Text(c.minDistance) + " " + Text(c.minWidth) + " " + Text(c.maxWidth) + " " +
               Text(c.minColor) + Text(c.maxColor) + " points " + std::to_string(c.points.size());
    }
};

template <>
struct Case<MonoComponent> {
    static constexpr const char* Key = "monocomponent";
    static void Fill(MonoComponent& c) {
        for (const char* className : {"Mover", "Enemy"}) {
            // The instance comes from the same hooks the engine uses, and Script gives access to
            // the fake object behind it. Changes made through that reference reach the instance
            // stored below.
            auto instance = BK::Scripting::GetScriptHooks().createScriptObject(className);
            FakeScript& script = Script(instance);
            script.health = className[0] == 'E' ? 42 : -7;
            script.speed = className[0] == 'E' ? 0.1f : 12.5f;
            // The quotes inside the label have to be escaped in JSON and restored on reading. The
            // other script has an empty label and an empty list, the opposite edge.
            script.label = className[0] == 'E' ? "orc \"chief\"" : "";
            script.path = className[0] == 'E' ? std::vector<int>{3, -1, 4} : std::vector<int>{};
            c.scripts[className] = instance;
            // Only "Enemy" is enabled. A script without a stored flag reads as enabled, so the
            // false of "Mover" proves that the flag itself was persisted.
            c.enabled[className] = className[0] == 'E';
        }
    }
    static std::string Describe(const MonoComponent& c) {
        std::string text;
        for (const auto& [className, instance] : c.scripts) {
            // An instance without an object is marked and not looked into. A live one reads like
            // "Enemy{42 0.100000001 'orc "chief"' [3,-1,4,]}".
            text += className + (instance.object ? "" : "(no object)");
            if (instance.object) {
                const FakeScript& script = Script(instance);
                text += "{" + std::to_string(script.health) + " " + Text(script.speed) + " '" + script.label + "' [";
                for (int step : script.path)
                    text += std::to_string(step) + ",";
                text += "]}";
            }
            text += " ";
        }
        // The flags are listed on their own, so one left behind for a class that has no script
        // still shows.
        for (const auto& [className, flag] : c.enabled)
            text += className + "=" + std::to_string(flag) + " ";
        return text;
    }
};

template <>
struct Case<BlackboardComponent> {
    static constexpr const char* Key = "blackboardcomponent";
    static void Fill(BlackboardComponent& c) {
        c.ownerID = 7;
        FakeBoard* board = LoadedPatrolBoard("Resources/Boards/Patrol");
        // The board has to be loaded first, as the instance is created from it. The owner is
        // handed over here too, and Describe prints the instance's owner beside the component's.
        auto instance = BK::VisualScripting::GetBoardHooks().createBlackboardData(board, c.ownerID);
        // Relies on the board having at least three variables; the indexes are not checked. One
        // number, one vector and one text are changed.
        Instance(instance).variables[0].number = 2.5f;
        Instance(instance).variables[1].vector = {1, 2, 3};
        Instance(instance).variables[2].text = "chase";
        c.boardDatas.push_back(instance);
    }
    static std::string Describe(const BlackboardComponent& c) {
        std::string text = "owner " + std::to_string(c.ownerID);
        for (const auto& ref : c.boardDatas) {
            // The component's reference can outlive the instance, so it has to be tested before
            // Instance follows it.
            if (ref.expired()) {
                text += " <gone>";
                continue;
            }
            const FakeInstance& instance = Instance(ref);
            text +=
                " " + instance.board->path + "/" + instance.board->name + " owner " + std::to_string(instance.owner);
            // Prints the number, vector and text of a variable whatever its type is, so a value
            // stored under the wrong kind is seen as well.
            for (const FakeVariable& variable : instance.variables)
                text += " " + variable.name + ":" + variable.type + "=" + Text(variable.number) +
                        Text(variable.vector) + variable.text;
        }
        return text;
    }
};

using SelfPersisting =
    ::testing::Types<RendererComponent, BlackboardComponent, AudioEmitterComponent, AudioListenerComponent,
                     PhysicsComponent, ParticleEmitterComponent, UIImageComponent, UIButtonComponent, MonoComponent,
                     VideoRendererComponent, SpriteComponent, TrailRendererComponent, UICheckboxComponent>;

// Names typed tests after the component's key.
struct KeyNames {
    // The index that GoogleTest passes is not needed, since the keys differ from one another and
    // hold nothing but letters, which makes them valid test names.
    template <class T>
    static std::string GetName(int) {
        return Case<T>::Key;
    }
};

}  // namespace PersistenceTest

// The audio emitter panel (volume, distances, clips and the settings of one chosen clip, and an
// editor for the audio system's DSP profiles and their effects) and the audio listener panel.
// Depends on the audio system, the audio components and events, and the inspector's panel frame.
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "audio/AudioSystem.h"
#include "components/AudioEmitterComponent.h"
#include "components/AudioListenerComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/Inspector.h"
#include "editor/windows/InspectorPanel.h"
#include "events/AudioEvents.h"
#include "events/EditorEvents.h"

namespace BK::Editor {

namespace {

using Component::AudioEmitterComponent;
using Component::AudioListenerComponent;
using Component::EmitterClipEntry;

// Entry i names DSP type i + 1.
constexpr const char* DSPTypeNames[] = {
    "MIXER",
    "OSCILLATOR",
    "LOWPASS",
    "ITLOWPASS",
    "HIGHPASS",
    "ECHO",
    "FADER",
    "FLANGE",
    "DISTORTION",
    "NORMALIZE",
    "LIMITER",
    "PARAMEQ",
    "PITCHSHIFT",
    "CHORUS",
    "VSTPLUGIN",
    "WINAMPPLUGIN",
    "ITECHO",
    "COMPRESSOR",
    "SFXREVERB",
    "LOWPASS_SIMPLE",
    "DELAY",
    "TREMOLO",
    "LADSPAPLUGIN",
    "SEND",
    "RETURN",
    "HIGHPASS_SIMPLE",
    "PAN",
    "THREE_EQ",
    "FFT",
    "LOUDNESS_METER",
    "ENVELOPEFOLLOWER",
    "CONVOLUTIONREVERB",
    "CHANNELMIX",
    "TRANSCEIVER",
    "OBJECTPAN",
    "MULTIBAND_EQ",
};
// The count bounds the "Effect List" combo and the check on the chosen index. FMOD numbers its
// types from 0 (unknown), which has no name here, so the table holds one name fewer than
// FMOD_DSP_TYPE_MAX. The assertion stops a build against an FMOD header with another number of
// types, but it compares only the count: the order of the names has to be kept by hand.
constexpr int DSPTypeCount = static_cast<int>(std::size(DSPTypeNames));
static_assert(DSPTypeCount == FMOD_DSP_TYPE_MAX - 1, "one name per DSP type");

// The clip's tags that the panel sets: FMOD_3D_INVERSEROLLOFF is the layer's 3D tag.
constexpr uint32_t Tag2D = FMOD_2D;
constexpr uint32_t Tag3D = FMOD_3D_INVERSEROLLOFF;

// A null effect gives an empty string, so the result of a failed AddDSP can be passed straight in.
std::string EffectName(FMOD::DSP* dsp) {
    char name[32] = {};
    // FMOD writes a name of up to 32 bytes into the caller's buffer, hence the size. The last byte
    // is then overwritten with a NUL, which leaves at most 31 characters.
    if (dsp)
        dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    name[31] = '\0';
    return name;
}

// The selections that still name something: the clip in this emitter, the profile in the audio
// system's list, the effect in that profile.
void DropVanishedSelections(AudioEmitterSelection& selection, const AudioEmitterComponent& emitter,
                            const System::AudioSystem* audio) {
    // The selection outlives the frame and the emitter it was made in, so it is checked against
    // the present data before anything uses it. The clip is remembered by its path, the profile
    // and the effect by their addresses.
    if (selection.clip && !emitter.clips.contains(*selection.clip))
        selection.clip.reset();
    if (selection.profile) {
        // Only addresses are compared, so a profile that has left the list is never read through
        // its old pointer. Without an audio system the test is false at once and the profile is
        // dropped.
        const bool listed = audio && std::any_of(audio->profiles.begin(), audio->profiles.end(),
                                                 [&](const Audio::DSPProfile& p) { return &p == selection.profile; });
        if (!listed)
            selection.profile = nullptr;
    }
    // Has to follow the profile check: a profile dropped above makes this test false, and the
    // effect goes with it. The same happens in the next frame when another profile is picked, as
    // the old effect is not among its effects.
    if (selection.effect) {
        const bool held =
            selection.profile && std::any_of(selection.profile->dsps.begin(), selection.profile->dsps.end(),
                                             [&](const auto& entry) { return entry.second == selection.effect; });
        if (!held) {
            selection.effect = nullptr;
            selection.effectName.fill('\0');
        }
    }
}

void DrawClipList(AudioEmitterComponent& emitter, AudioEmitterSelection& selection) {
    if (!EditorWidgets::BeginCombo("Clips", "Audio Clips", EditorWidgets::EndRow))
        return;
    for (auto entry = emitter.clips.begin(); entry != emitter.clips.end(); ++entry) {
        const std::string& path = entry->first;
        // "X" follows the name on its row: at the next column it would lie under the name, which
        // takes the clicks there.
        const float width = EditorWidgets::AvailableWidth();
        // The row shows the part after the last backslash: "Audio\hit.wav" has it at 5, so the
        // text starts at 6 and reads "hit.wav". With no backslash, rfind returns npos, npos + 1
        // wraps to 0 and the whole path is shown. The row takes 80% of the width to leave room for
        // "X".
        if (EditorWidgets::Selectable(path.substr(path.rfind('\\') + 1), true, 0.8f * width, 0.0f, EditorWidgets::None))
            selection.clip = path;
        ImGui::SameLine();
        if (EditorWidgets::Selectable("X", true, EditorWidgets::AvailableWidth(), 0.0f, EditorWidgets::EndRow)) {
            // Only the emitter's entry: the clip stays loaded in the audio system.
            emitter.clips.erase(entry);
            // The erase has invalidated both the iterator and the path reference, so the loop must
            // end before it advances. The clips after the erased one are missing from the list for
            // this one frame.
            break;
        }
    }
    ImGui::EndCombo();
}

// Asks for the file named in the shared file name field to be loaded for this emitter; the loading
// itself is left to whoever handles the event. "Load Clip" passes load type 0 and "Load Stream"
// passes 2. The event carries the emitter's address, not a copy.
void PublishLoad(AudioEmitterComponent& emitter, int32_t loadType) {
    LoadEmitterClip event;
    event.emitter = &emitter;
    event.clipName = FileNameText().data();
    event.loadType = loadType;
    event.settingType = 0;
    event.modeTags = static_cast<int32_t>(Tag3D);
    EventBus::Publish(event);
}

// Needs an entry whose clip is not null, which the caller checks; the audio system may be null.
// Category and mode are written to the clip object the entry points to, while the DSP profile is
// stored in this emitter's own entry.
void DrawClipSettings(AudioEmitterComponent& emitter, EmitterClipEntry& entry, const std::string& path,
                      System::AudioSystem* audio, const Math::Vec3& position) {
    ImGui::TextUnformatted("Clip Name: ");
    ItemRegistry::Record("Clip Name: ");
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    ImGui::TextUnformatted(path.c_str());
    EditorWidgets::Layout(EditorWidgets::EndRow);
    Asset::AudioClip& clip = *entry.clip;

    // The position in this array is the stored settingType: 0 "SFX", 1 "Music", 2 "Dialouge". The
    // rows below appear in another order, so each one writes its number explicitly. A stored value
    // outside 0 to 2 shows a blank preview.
    static const char* const categories[] = {"SFX", "Music", "Dialouge"};
    const int category = clip.category.settingType;
    if (EditorWidgets::BeginCombo("Clip Type", category >= 0 && category < 3 ? categories[category] : "",
                                  EditorWidgets::None)) {
        if (EditorWidgets::Selectable("Dialouge", false, 0.0f, 0.0f, EditorWidgets::EndRow))
            clip.category.settingType = 2;
        if (EditorWidgets::Selectable("SFX", false, 0.0f, 0.0f, EditorWidgets::EndRow))
            clip.category.settingType = 0;
        if (EditorWidgets::Selectable("Music", false, 0.0f, 0.0f, EditorWidgets::EndRow))
            clip.category.settingType = 1;
        ImGui::EndCombo();
    }

    if (EditorWidgets::BeginCombo("DSP Profile", entry.profile ? entry.profile->NameText() : "None",
                                  EditorWidgets::EndRow)) {
        if (audio) {
            // Taken by reference because the entry keeps the address of the chosen profile: a loop
            // over copies would leave it pointing at a dead local.
            for (Audio::DSPProfile& profile : audio->profiles) {
                if (EditorWidgets::Selectable(profile.NameText(), true, 0.0f, 0.0f, EditorWidgets::EndRow))
                    entry.profile = &profile;
            }
        }
        ImGui::EndCombo();
    }

    const bool was3D = (clip.mode & Tag3D) != 0;
    bool is3D = was3D;
    EditorWidgets::Checkbox("3D", &is3D, EditorWidgets::EndRow);
    // The tags are touched only when the box changes state, so a clip carrying neither tag is left
    // as it is until someone clicks. The other mode bits survive: a looping 3D clip that is
    // switched to 2D still loops.
    if (is3D != was3D) {
        // Exactly one of the two tags afterwards.
        if (was3D)
            clip.mode = (clip.mode & ~Tag3D) | Tag2D;
        else
            clip.mode = (clip.mode & ~Tag2D) | Tag3D;
    }

    bool looping = (clip.mode & FMOD_LOOP_NORMAL) != 0;
    EditorWidgets::Checkbox("Looping", &looping, EditorWidgets::EndRow);
    // Written back every frame, which is harmless: setting a bit that is set, or clearing one that
    // is clear, changes nothing, and the other bits are kept.
    clip.mode = looping ? clip.mode | FMOD_LOOP_NORMAL : clip.mode & ~FMOD_LOOP_NORMAL;

    // The button is tested before the audio system, so it is drawn even when there is none; a
    // click then does nothing.
    if (EditorWidgets::Button("", "Play Audio", EditorWidgets::EndRow) && audio)
        clip.Play(emitter, audio->master, position);
}

void DrawProfileChoice(AudioEmitterSelection& selection, System::AudioSystem* audio) {
    if (!EditorWidgets::BeginCombo("DSP Profiles", selection.profile ? selection.profile->NameText() : "Profiles",
                                   EditorWidgets::EndRow))
        return;
    if (audio) {
        for (Audio::DSPProfile& profile : audio->profiles) {
            if (EditorWidgets::Selectable(profile.NameText(), true, 0.0f, 0.0f, EditorWidgets::EndRow)) {
                selection.profile = &profile;
                // Leaves only the loop over the profiles: the "New Profile" row and EndCombo still
                // run in this frame.
                break;
            }
        }
        // A list, so the profiles that clip entries refer to stay where they are.
        if (EditorWidgets::Selectable("New Profile", true, 0.0f, 0.0f, EditorWidgets::EndRow))
            selection.profile = &audio->profiles.emplace_back("NewProfile");
    }
    ImGui::EndCombo();
}

// One row for each float, int or bool parameter. The position in the list is also the index handed
// to FMOD's get and set calls, so the list must stay in FMOD's order with no entry left out.
void DrawEffectParameters(FMOD::DSP* effect) {
    const std::vector<FMOD_DSP_PARAMETER_DESC*> infos = Audio::GetDSPParameterInfos(effect);
    for (int index = 0; index < static_cast<int>(infos.size()); ++index) {
        const FMOD_DSP_PARAMETER_DESC& info = *infos[index];
        // A parameter without a name gets an empty label, since a std::string cannot be built from
        // a null pointer.
        const std::string label = info.name ? info.name : "";
        // Read and written every frame, so an edit reaches the sound before the field is left.
        switch (info.type) {
            case FMOD_DSP_PARAMETER_TYPE_FLOAT: {
                float value = 0.0f;
                effect->getParameterFloat(index, &value, nullptr, 0);
                EditorWidgets::InputFloat(label, &value);
                effect->setParameterFloat(index, value);
                break;
            }
            case FMOD_DSP_PARAMETER_TYPE_INT: {
                int value = 0;
                effect->getParameterInt(index, &value, nullptr, 0);
                EditorWidgets::InputInt(label, &value);
                effect->setParameterInt(index, value);
                break;
            }
            case FMOD_DSP_PARAMETER_TYPE_BOOL: {
                bool value = false;
                effect->getParameterBool(index, &value, nullptr, 0);
                EditorWidgets::Checkbox(label, &value, EditorWidgets::EndRow);
                effect->setParameterBool(index, value);
                break;
            }
            // Parameters of other types, such as FMOD's data blocks, get no row. The index still
            // advances past them, so the ones that follow keep their own numbers.
            default:
                break;
        }
    }
}

// Needs a selected profile. The changed flag is true in a frame where the inspector shows another
// entity than before.
void DrawProfileEditor(AudioEmitterSelection& selection, System::AudioSystem* audio, bool changed) {
    Audio::DSPProfile& profile = *selection.profile;
    // On such a change the caller has just cleared the profile, so this point is reached only if a
    // new one was picked in the same frame. The effect still selected belongs to the earlier
    // choice and must not be drawn under the new profile.
    if (changed) {
        selection.effect = nullptr;
        selection.effectName.fill('\0');
    }

    // Edited in a terminated copy: a name of the full 128 characters has no NUL of its own.
    std::array<char, Audio::DSPProfile::NameLength + 1> name{};
    std::memcpy(name.data(), profile.name, Audio::DSPProfile::NameLength);
    EditorWidgets::InputText("Profile Name", name.data(), static_cast<int>(Audio::DSPProfile::NameLength),
                             ImGuiInputTextFlags_EnterReturnsTrue);
    // All the bytes go back every frame, whatever InputText returned, so the terminator of a
    // shortened name is copied along with its text.
    std::memcpy(profile.name, name.data(), Audio::DSPProfile::NameLength);

    if (EditorWidgets::BeginCombo("DSP Effects", selection.effect ? selection.effectName.data() : "DSP",
                                  EditorWidgets::EndRow)) {
        for (const auto& [type, dsp] : profile.dsps) {
            const std::string effectName = EffectName(dsp);
            if (EditorWidgets::Selectable(effectName, true, 0.0f, 0.0f, EditorWidgets::EndRow)) {
                selection.effect = dsp;
                selection.effectName.fill('\0');
                // std::string::copy writes no terminator. The fill before it and the limit of size
                // - 1 guarantee one, and a longer name is cut.
                effectName.copy(selection.effectName.data(), selection.effectName.size() - 1);
            }
        }
        ImGui::EndCombo();
    }

    if (changed)
        selection.addEffectType = -1;
    ImGui::Indent(20.0f);
    // Read before the list is drawn, so a type picked below appears in the preview from the next
    // frame on. The value -1 means no choice and shows "Effect List".
    const int chosen = selection.addEffectType;
    // One column wide, so that "Add Effect" in the next column is not under the list's box.
    ImGui::PushItemWidth(EditorWidgets::ColumnWidth - ImGui::GetStyle().ItemSpacing.x);
    if (EditorWidgets::BeginCombo("##ADDEFFECT",
                                  chosen >= 0 && chosen < DSPTypeCount ? DSPTypeNames[chosen] : "Effect List",
                                  EditorWidgets::NextColumn)) {
        for (int i = 0; i < DSPTypeCount; ++i) {
            if (EditorWidgets::Selectable(DSPTypeNames[i], true, 0.0f, 0.0f, EditorWidgets::EndRow))
                selection.addEffectType = i;
        }
        ImGui::EndCombo();
    }
    // Stands outside the if because the width was pushed whether or not the list is open; each
    // push needs its pop.
    ImGui::PopItemWidth();
    // The list index becomes a DSP type by adding 1: "LOWPASS" is entry 2 and is added as type 3,
    // while -1 becomes 0. As with "Play Audio", the button is drawn even when no sound system
    // exists.
    if (EditorWidgets::Button("", "Add Effect", EditorWidgets::EndRow) && audio && audio->system) {
        // Type 0 (nothing chosen) is refused by the sound system, which reports it.
        selection.effect = profile.AddDSP(selection.addEffectType + 1, audio->system);
        selection.effectName.fill('\0');
        EffectName(selection.effect).copy(selection.effectName.data(), selection.effectName.size() - 1);
        selection.addEffectType = -1;
    }
    ImGui::Unindent(20.0f);

    // Tested after both the list and the button, so an effect picked or added in this frame shows
    // its parameters at once.
    if (selection.effect)
        DrawEffectParameters(selection.effect);
}

}  // namespace

// One selection shared by all emitters and kept between frames. It therefore has to be checked
// against the emitter on show, and reset when the entity changes, before it is used.
AudioEmitterSelection& EmitterSelection() {
    static AudioEmitterSelection selection;
    return selection;
}

template <>
void Inspector::DrawComponentPanel<Component::AudioEmitterComponent>(BKCS::World& world) {
    const bool changed = currentEntity != previousEntity;
    DrawPanel<AudioEmitterComponent>(
        world, currentEntity, "AudioEmitterComponent", true, [&](AudioEmitterComponent& emitter) {
            const auto audioSystem = world.GetSystem<System::AudioSystem>();
            System::AudioSystem* audio = audioSystem.get();
            AudioEmitterSelection& selection = EmitterSelection();
            DropVanishedSelections(selection, emitter, audio);
            // The vanished check is not enough here: another emitter may hold a clip under the
            // same path, and its settings would open without having been chosen.
            if (changed)
                selection.clip.reset();

            EditorWidgets::DragFloat("Emitter Volume", &emitter.volume, 0.01f, 0.0f, 1.5f);
            EditorWidgets::DragFloat("Min Distance", &emitter.minDistance, 1.0f, 0.0f, 0.0f);
            EditorWidgets::DragFloat("Max Distance", &emitter.maxDistance, 1.0f, 0.0f, 0.0f);
            DrawClipList(emitter, selection);

            // A NUL in the first place empties the field, so a file name entered for the previous
            // entity cannot be loaded into this one by mistake.
            if (changed)
                FileNameText()[0] = '\0';
            EditorWidgets::InputTextDrop("File Drop", FileNameText().data(), 512, this, "File",
                                         &Inspector::OnFileNameDropped, nullptr);
            if (EditorWidgets::Button("", "Load Clip", EditorWidgets::NextColumn))
                PublishLoad(emitter, 0);
            EditorWidgets::ColumnOffset() += 75.0f;
            if (EditorWidgets::Button("", "Load Stream", EditorWidgets::EndRow))
                PublishLoad(emitter, 2);

            // Looked up again: "X" may have erased the entry in this frame.
            if (selection.clip) {
                const auto entry = emitter.clips.find(*selection.clip);
                if (entry != emitter.clips.end() && entry->second.clip) {
                    auto [transform, placed] = world.TryGetComponent<Component::TransformComponent>(currentEntity);
                    // Column 3 of the world matrix is its translation. An entity without a
                    // transform plays its clip from the origin.
                    const Math::Vec3 position = placed ? Math::Vec3(transform->worldMatrix[3]) : Math::Vec3(0.0f);
                    DrawClipSettings(emitter, entry->second, entry->first, audio, position);
                }
            }
            EditorWidgets::SectionSeparator();

            // Cleared before the combo is drawn, so the combo starts at "Profiles" for a new
            // entity and a pick made in this frame is kept.
            if (changed)
                selection.profile = nullptr;
            DrawProfileChoice(selection, audio);
            if (selection.profile)
                DrawProfileEditor(selection, audio, changed);
        });
}

template <>
void Inspector::DrawComponentPanel<Component::AudioListenerComponent>(BKCS::World& world) {
    // The panel frame without its closing separator.
    auto [listener, found] = world.TryGetComponent<AudioListenerComponent>(currentEntity);
    if (!found || PanelHeader("Audio Listener Component") || !EnableRow<AudioListenerComponent>(world, currentEntity))
        return;
    // Any entity, 0 included: only NoEntity names none.
    if (EditorWidgets::Checkbox("Active Listener", &listener->isActiveListener, EditorWidgets::EndRow) &&
        listener->isActiveListener) {
        // Reached only when the box was clicked and is now ticked; unticking it publishes nothing.
        SetGlobalListener event;
        event.entity = currentEntity;
        EventBus::Publish(event);
    }
    // Stays last, because the listener pointer must not be used once its component has been
    // removed.
    if (EditorWidgets::Button("Delete Component", "Delete", EditorWidgets::EndRow))
        world.RemoveComponent<AudioListenerComponent>(currentEntity);
}

}  // namespace BK::Editor

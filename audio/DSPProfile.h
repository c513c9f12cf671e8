// DSPProfile: a named chain of DSP effects, at most one per effect type, attached to the channels
// a clip plays on. The effects are created by the profile and stay with the sound system.
// Depends on platform/Audio.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Audio.h"

namespace BK::Audio {

struct DSPProfile {
    static constexpr size_t NameLength = 128;

    // The name padded with NUL characters, or cut, to NameLength characters.
    explicit DSPProfile(const std::string& profileName);

    // A new effect of the type, or null when the profile already has one ("DSP Already exists in
    // profile") or the system cannot make it (the error is printed).
    FMOD::DSP* AddDSP(int type, FMOD::System* system);
    // The effect of that type, or null.
    FMOD::DSP* Find(int type) const;
    // The name's text: the part before the first NUL.
    std::string NameText() const;

    char name[NameLength];
    // Type and effect in the order the types were added (which orders the effects on a channel
    // and in the scene file).
    std::vector<std::pair<int, FMOD::DSP*>> dsps;
};

// The effect's parameter descriptions in index order; empty (with a message) for no effect.
std::vector<FMOD_DSP_PARAMETER_DESC*> GetDSPParameterInfos(FMOD::DSP* dsp);

// Prints "FMOD error! %s \n" for a failed result; true when it succeeded.
bool CheckResult(FMOD_RESULT result);

}  // namespace BK::Audio

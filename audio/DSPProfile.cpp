// DSP profiles: the padded name, effects by type in the order they were added.
#include "audio/DSPProfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"

namespace BK::Audio {

// Builds a profile's chain of FMOD effects and reads back their parameter descriptions. AddDSP
// stores each effect it creates in dsps beside its type, and Find scans that list by type.
// Creation errors pass through CheckResult, which logs them and returns false, leaving the caller
// to decide what follows.
bool CheckResult(FMOD_RESULT result) {
    if (result == FMOD_OK)
        return true;
    Platform::Log(Platform::LogLevel::Error, "FMOD error! %s \n", FMOD_ErrorString(result));
    return false;
}

DSPProfile::DSPProfile(const std::string& profileName) {
    std::memset(name, 0, sizeof name);
    // A name of 128 bytes or more fills the array and leaves no NUL, so readers need a length
    // bound, as in NameText.
    std::memcpy(name, profileName.data(), std::min(profileName.size(), NameLength));
}

std::string DSPProfile::NameText() const {
    return std::string(name, strnlen(name, NameLength));
}

FMOD::DSP* DSPProfile::Find(int type) const {
    for (const auto& [kind, dsp] : dsps) {
        if (kind == type)
            return dsp;
    }
    return nullptr;
}

FMOD::DSP* DSPProfile::AddDSP(int type, FMOD::System* system) {
    if (!system) {
        Platform::Log(Platform::LogLevel::Error, "System is nullptr. During creation of DSP in DSPProfile\n");
        std::exit(1);
    }
    // A repeated type yields null, not the effect already held; Find returns that one.
    for (const auto& entry : dsps) {
        if (entry.first == type) {
            Platform::Log(Platform::LogLevel::Warning, "DSP Already exists in profile");
            return nullptr;
        }
    }
    FMOD::DSP* dsp = nullptr;
    // A type the system refuses (a plug-in) leaves no entry, so no null effect is ever attached.
    if (CheckResult(system->createDSPByType(static_cast<FMOD_DSP_TYPE>(type), &dsp)))
        dsps.emplace_back(type, dsp);
    return dsp;
}

std::vector<FMOD_DSP_PARAMETER_DESC*> GetDSPParameterInfos(FMOD::DSP* dsp) {
    std::vector<FMOD_DSP_PARAMETER_DESC*> infos;
    if (!dsp) {
        Platform::Log(Platform::LogLevel::Error, "DSP is nullptr when trying to retrieve the param info\n");
        return infos;
    }
    int count = 0;
    dsp->getNumParameters(&count);
    for (int i = 0; i < count; ++i) {
        // A parameter whose description can't be read is skipped, so a position in infos equals
        // the parameter index only if every earlier read succeeded.
        FMOD_DSP_PARAMETER_DESC* description = nullptr;
        if (dsp->getParameterInfo(i, &description) == FMOD_OK)
            infos.push_back(description);
    }
    return infos;
}

}  // namespace BK::Audio

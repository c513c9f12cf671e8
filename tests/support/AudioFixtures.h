// What the audio tests share: tone files made with ffmpeg's sine source in a temporary folder,
// and measurements of a rendered stereo float mix (level per side, level at one frequency).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// A folder of its own under the system's temporary folder, removed at destruction.
class AudioFixtureFolder {
public:
    AudioFixtureFolder() {
        char pattern[] = "/tmp/brask_audio_XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made ? made : "/tmp";
    }
    ~AudioFixtureFolder() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // A mono sine tone of `seconds` at `frequency` Hz; the extension picks WAV or MP3. Empty
    // when ffmpeg fails.
    std::string Tone(const std::string& name, double frequency, double seconds, int rate = 44100,
                     int channels = 1) const {
        const std::string path = folder + "/" + name;
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"sine=frequency=" + std::to_string(frequency) +
            ":duration=" + std::to_string(seconds) + ":sample_rate=" + std::to_string(rate) + "\" -ac " +
            std::to_string(channels) + " \"" + path + "\"";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }

    // A file made by ffmpeg from a source and output options, whatever its name says. Empty when
    // ffmpeg fails.
    std::string Make(const std::string& name, const std::string& source, const std::string& options) const {
        const std::string path = folder + "/" + name;
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"" + source + "\" " + options + " \"" + path + "\"";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }

    std::string folder;
};

struct StereoLevel {
    double left = 0.0;
    double right = 0.0;
    double Both() const { return std::sqrt((left * left + right * right) / 2.0); }
};

// Root mean square of each side of interleaved stereo frames.
inline StereoLevel Level(const std::vector<float>& mix) {
    StereoLevel level;
    const size_t frames = mix.size() / 2;
    if (frames == 0)
        return level;
    for (size_t i = 0; i < frames; ++i) {
        level.left += double(mix[2 * i]) * mix[2 * i];
        level.right += double(mix[2 * i + 1]) * mix[2 * i + 1];
    }
    level.left = std::sqrt(level.left / frames);
    level.right = std::sqrt(level.right / frames);
    return level;
}

// Amplitude of one frequency in the left side (Goertzel).
inline double ToneAmplitude(const std::vector<float>& mix, double frequency, int rate) {
    const size_t frames = mix.size() / 2;
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double s0 = mix[2 * i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / std::max<size_t>(frames, 1);
}

}  // namespace TestSupport

// Fuzz target of the audio clip decoder (platform/AudioDecoder.cpp over libsndfile and libmpg123):
// any bytes as a ".wav" and as an ".mp3" clip, decoded whole as a sample is. Nothing may crash or
// leak; a decoded clip stays within the sample cap and holds whole frames of one or two channels.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/detail/AudioInternal.h"

namespace Detail = Platform::AudioDetail;

namespace {

std::string folder;

void Decode(const std::string& path, const uint8_t* data, size_t size) {
    Fuzz::WriteFile(path, data, size);
    FMOD_RESULT result = FMOD_OK;
    const std::unique_ptr<Detail::Decoder> decoder = Detail::OpenDecoder(path, result);
    if (!decoder)
        return;
    Fuzz::Check(decoder->channels == 1 || decoder->channels == 2, "one or two channels");
    Fuzz::Check(decoder->rate > 0, "a positive rate");
    std::vector<int16_t> pcm;
    if (Detail::DecodeSample(*decoder, path, pcm) != FMOD_OK)
        return;
    Fuzz::Check(!pcm.empty() && pcm.size() * sizeof(int16_t) <= Detail::MaxSampleBytes, "a sample within the cap");
    Fuzz::Check(pcm.size() % static_cast<size_t>(decoder->channels) == 0, "whole frames");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    folder = Fuzz::TemporaryFolder("audio");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Decode(folder + "/clip.wav", data, size);
    Decode(folder + "/clip.mp3", data, size);
    return 0;
}

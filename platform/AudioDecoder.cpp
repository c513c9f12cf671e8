// Audio file decoding for the sound layer: ".mp3" through libmpg123, ".wav" (and whatever else
// libsndfile reads) through libsndfile, both as 16-bit interleaved PCM, mono or stereo.
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/Path.h"
#include "platform/detail/AudioInternal.h"

namespace Platform::AudioDetail {

namespace {

class SndFileDecoder final : public Decoder {
public:
    explicit SndFileDecoder(SNDFILE* file, const SF_INFO& info) : file(file) {
        rate = info.samplerate;
        channels = info.channels;
        frames = info.frames;
    }
    ~SndFileDecoder() override { sf_close(file); }

    int Read(int16_t* out, int count) override { return static_cast<int>(sf_readf_short(file, out, count)); }
    bool Rewind() override { return sf_seek(file, 0, SEEK_SET) == 0; }

private:
    SNDFILE* file;
};

class Mpg123Decoder final : public Decoder {
public:
    explicit Mpg123Decoder(mpg123_handle* handle) : handle(handle) {}
    ~Mpg123Decoder() override {
        mpg123_close(handle);
        mpg123_delete(handle);
    }

    int Read(int16_t* out, int count) override {
        size_t done = 0;
        const size_t bytes = static_cast<size_t>(count) * channels * sizeof(int16_t);
        int status = mpg123_read(handle, reinterpret_cast<unsigned char*>(out), bytes, &done);
        if (status != MPG123_OK && status != MPG123_DONE && status != MPG123_NEW_FORMAT)
            return 0;
        return static_cast<int>(done / (channels * sizeof(int16_t)));
    }
    bool Rewind() override { return mpg123_seek(handle, 0, SEEK_SET) >= 0; }

private:
    mpg123_handle* handle;
};

bool IsMp3(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp3";
}

std::unique_ptr<Decoder> OpenMp3(const std::string& path, FMOD_RESULT& result) {
    // mpg123_init is a no-op since 1.27 but harmless before.
    static const bool initialised = mpg123_init() == MPG123_OK;
    (void)initialised;
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) {
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        mpg123_delete(handle);
        result = FMOD_ERR_FILE_BAD;
        return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || channels < 1 || channels > 2) {
        mpg123_close(handle);
        mpg123_delete(handle);
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    // One output format for the whole file.
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
    auto decoder = std::make_unique<Mpg123Decoder>(handle);
    decoder->rate = static_cast<int>(rate);
    decoder->channels = channels;
    mpg123_scan(handle);  // exact length, not an estimate from the first frame
    const off_t length = mpg123_length(handle);
    decoder->frames = length > 0 ? length : 0;
    return decoder;
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(const std::string& path, FMOD_RESULT& result) {
    const std::string native = NativePath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) {
        result = FMOD_ERR_FILE_NOTFOUND;
        return nullptr;
    }
    if (IsMp3(native))
        return OpenMp3(native, result);
    SF_INFO info{};
    SNDFILE* file = sf_open(native.c_str(), SFM_READ, &info);
    if (!file) {
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        sf_close(file);
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    return std::make_unique<SndFileDecoder>(file, info);
}

}  // namespace Platform::AudioDetail

// Audio file decoding for the sound layer: ".mp3" through libmpg123, ".wav" through libsndfile,
// both as 16-bit interleaved PCM, mono or stereo; decoding a whole sample within its cap.
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/GameFolder.h"
#include "platform/Log.h"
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

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The container formats a ".wav" may be: RIFF WAVE (with or without the extensible header) and
// its 64-bit form RF64.
bool IsWaveFormat(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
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
    mpg123_frameinfo frame{};
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
        mpg123_info(handle, &frame) != MPG123_OK || frame.layer != 3) {
        Platform::Log(Platform::LogLevel::Error,
                      "Audio file %s not loaded: it is named \".mp3\" but holds no MPEG layer III sound.\n",
                      path.c_str());
        mpg123_close(handle);
        mpg123_delete(handle);
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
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

// libsndfile 1.2 sums a "LIST" chunk's sub-chunk sizes in 32 bits: a size near 4 GiB wraps the sum
// and the parser then skips gigabytes a few bytes at a time, so a 171-byte file holds the load for
// minutes. Such a size (no list item comes near 2 GiB) is refused before the library sees it.
// False, with a message, for a RIFF or RF64 file with such a list.
bool WaveListsFit(const std::string& native, const std::string& path) {
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return true;  // sf_open reports it
    auto u32 = [](const unsigned char* bytes) {
        return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    };
    unsigned char header[12];
    bool fits = true;
    if (std::fread(header, 1, 12, file) == 12 &&
        (std::memcmp(header, "RIFF", 4) == 0 || std::memcmp(header, "RF64", 4) == 0) &&
        std::memcmp(header + 8, "WAVE", 4) == 0) {
        std::fseek(file, 0, SEEK_END);
        const int64_t length = std::ftell(file);
        int64_t at = 12;
        unsigned char chunk[8];
        while (fits && at + 8 <= length && std::fseek(file, at, SEEK_SET) == 0 && std::fread(chunk, 1, 8, file) == 8) {
            const uint32_t size = u32(chunk + 4);
            if (std::memcmp(chunk, "LIST", 4) == 0) {
                // As libsndfile walks a list: four-byte names, "INFO" and "adtl" alone, the others
                // each followed by a four-byte size; a zero name or "data" ends the list.
                const int64_t end = std::min<int64_t>(at + 8 + size, length);
                for (int64_t item = at + 8; fits && item + 8 <= end;) {
                    unsigned char entry[8];
                    if (std::fseek(file, item, SEEK_SET) != 0 || std::fread(entry, 1, 8, file) != 8)
                        break;
                    if (std::memcmp(entry, "INFO", 4) == 0 || std::memcmp(entry, "adtl", 4) == 0) {
                        item += 4;
                        continue;
                    }
                    if (u32(entry) == 0 || std::memcmp(entry, "data", 4) == 0)
                        break;
                    const uint32_t itemSize = u32(entry + 4);
                    fits = itemSize < (uint32_t{1} << 31);
                    item += 8 + int64_t{itemSize} + (itemSize & 1);
                }
            }
            at += 8 + int64_t{size} + (size & 1);
        }
    }
    std::fclose(file);
    if (!fits)
        Platform::Log(Platform::LogLevel::Error, "Audio file %s not loaded: its \"LIST\" chunk is broken.\n",
                      path.c_str());
    return fits;
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(const std::string& path, FMOD_RESULT& result) {
    const std::string native = NativePath(path);
    std::error_code error;
    if (RefusedOutside(native, "read") || !std::filesystem::is_regular_file(native, error)) {
        result = FMOD_ERR_FILE_NOTFOUND;
        return nullptr;
    }
    const std::string extension = LowerExtension(native);
    if (extension == ".mp3")
        return OpenMp3(native, result);
    if (extension != ".wav") {
        Platform::Log(Platform::LogLevel::Error, "Audio file %s not loaded: sounds are \".wav\" or \".mp3\" files.\n",
                      path.c_str());
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    if (!WaveListsFit(native, path)) {
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(native.c_str(), SFM_READ, &info);
    if (!file) {
        result = FMOD_ERR_FORMAT;
        return nullptr;
    }
    if (!IsWaveFormat(info.format)) {
        SF_FORMAT_INFO format{};
        format.format = info.format & SF_FORMAT_TYPEMASK;
        const bool named = sf_command(nullptr, SFC_GET_FORMAT_INFO, &format, sizeof(format)) == 0 && format.name;
        Platform::Log(Platform::LogLevel::Error, "Audio file %s not loaded: it is named \".wav\" but holds %s.\n",
                      path.c_str(), named ? format.name : "another format");
        sf_close(file);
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

FMOD_RESULT DecodeSample(Decoder& decoder, const std::string& path, std::vector<int16_t>& pcm, uint64_t maxBytes) {
    pcm.clear();
    const uint64_t frameBytes = static_cast<uint64_t>(std::max(decoder.channels, 1)) * sizeof(int16_t);
    const uint64_t maxFrames = maxBytes / frameBytes;
    auto refuse = [&] {
        Platform::Log(Platform::LogLevel::Error,
                      "Audio file %s not loaded as a sample: it decodes to more than %.0f MiB of sound (%.0f s at its "
                      "rate); load it as a stream.\n",
                      path.c_str(), static_cast<double>(maxBytes) / (1 << 20),
                      static_cast<double>(maxFrames) / std::max(decoder.rate, 1));
        pcm = {};
        return FMOD_ERR_MEMORY;
    };
    if (decoder.frames > 0 && static_cast<uint64_t>(decoder.frames) > maxFrames)
        return refuse();
    // The stated length is only a hint: a file may say less than it holds.
    if (decoder.frames > 0)
        pcm.reserve(static_cast<size_t>(decoder.frames) * decoder.channels);
    constexpr int ChunkFrames = 4096;
    std::vector<int16_t> chunk(static_cast<size_t>(ChunkFrames) * decoder.channels);
    uint64_t frames = 0;
    for (int read; (read = decoder.Read(chunk.data(), ChunkFrames)) > 0;) {
        frames += static_cast<uint64_t>(read);
        if (frames > maxFrames)
            return refuse();
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(read) * decoder.channels);
    }
    return pcm.empty() ? FMOD_ERR_FILE_BAD : FMOD_OK;
}

}  // namespace Platform::AudioDetail

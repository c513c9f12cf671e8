// Shared pieces of the asset tests: one GL window per test process (Xvfb,
// connected once and retried once), a fixture that runs each test in a fresh temporary working
// folder, captured standard output, small file helpers and a DDS file builder.
// Depends on GoogleTest, platform/Window.h and assets/DDSFormat.h.
#pragma once

#include "GLTestWindow.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/DDSFormat.h"
#include "platform/Window.h"

namespace AssetTest {

namespace fs = std::filesystem;

// The process's GL window: created on first use and kept until exit.
inline bool HaveGLContext() {
    return TestSupport::HaveGLContext("BraskEngine asset test");
}

inline std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::create_directories(file.parent_path().empty() ? fs::path(".") : file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const fs::path& file, const std::string& text) {
    WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

using TestSupport::CaptureOutput;

// Runs each test in a fresh temporary folder as the working directory; tests that need GL skip
// without a display.
class AssetFixture : public ::testing::Test {
protected:
    virtual bool NeedsGL() const { return true; }

    void SetUp() override {
        if (NeedsGL()) {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "needs an X display";
            ASSERT_TRUE(HaveGLContext()) << "no GL context";
        }
        previous_ = fs::current_path();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("brask-assets-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }

    void TearDown() override {
        if (folder_.empty())
            return;
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path previous_;
    fs::path folder_;
};

// A DDS file: one surface per face and level, in file order (faces outer, levels inner).
struct DDSSpec {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t fourCC = 0;  // 0: uncompressed with the masks below
    uint32_t bitCount = 32;
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};  // R, G, B, A
    uint32_t levels = 1;  // written as the mip-map count when more than 1
    bool cubeMap = false;
    std::vector<uint8_t> data;
};

inline std::vector<uint8_t> BuildDDS(const DDSSpec& spec) {
    namespace DDS = BK::Asset::DDS;
    DDS::Header header;
    header.flags = DDS::FlagCaps | DDS::FlagHeight | DDS::FlagWidth | DDS::FlagPixelFormat;
    header.width = spec.width;
    header.height = spec.height;
    if (spec.levels > 1) {
        header.flags |= DDS::FlagMipMapCount;
        header.mipMapCount = spec.levels;
    }
    if (spec.fourCC) {
        header.pixelFormat.flags = DDS::PixelFourCC;
        header.pixelFormat.fourCC = spec.fourCC;
    } else {
        header.pixelFormat.flags = DDS::PixelRGB | (spec.masks[3] ? DDS::PixelAlphaPixels : 0);
        header.pixelFormat.rgbBitCount = spec.bitCount;
        header.pixelFormat.redMask = spec.masks[0];
        header.pixelFormat.greenMask = spec.masks[1];
        header.pixelFormat.blueMask = spec.masks[2];
        header.pixelFormat.alphaMask = spec.masks[3];
    }
    header.caps = DDS::CapsTexture;
    if (spec.cubeMap)
        header.caps2 = DDS::Caps2CubeMap | DDS::Caps2AllFaces;
    std::vector<uint8_t> bytes(DDS::DataOffset + spec.data.size());
    const uint32_t magic = DDS::Magic;
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &header, sizeof(header));
    if (!spec.data.empty())
        std::memcpy(bytes.data() + DDS::DataOffset, spec.data.data(), spec.data.size());
    return bytes;
}

// RGB565 of an 8-bit colour (truncating).
constexpr uint16_t Pack565(int r, int g, int b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A DXT1 colour block: two end points and sixteen 2-bit indices, texel 0 first.
inline std::vector<uint8_t> ColorBlock(uint16_t c0, uint16_t c1, const int (&indices)[16]) {
    uint32_t bits = 0;
    for (int t = 0; t < 16; ++t)
        bits |= static_cast<uint32_t>(indices[t] & 3) << (2 * t);
    return {static_cast<uint8_t>(c0),         static_cast<uint8_t>(c0 >> 8),   static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8),    static_cast<uint8_t>(bits),      static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

// Runs the default-asset tool into folder; true when it succeeded.
inline bool MakeDefaultAssets(const fs::path& resourceFolder) {
    const std::string tool = BRASK_MAKE_DEFAULT_ASSETS;
    const std::string folder = resourceFolder.string();
    char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace AssetTest

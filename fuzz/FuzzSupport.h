// Shared pieces of the fuzz targets: the engine's messages silenced (a refused input prints a
// sentence, and printing every one would slow the run to a crawl), a check that aborts, so
// that libFuzzer records the input, when a property of an accepted input does not hold, and a
// temporary folder for the readers that take a path.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Fuzz {

inline void SilenceMessages() {
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
}

inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "Property broken: %s\n", what);
        std::abort();
    }
}

// The same, naming what the property was about (a number's text, a path).
inline void Check(bool holds, const char* what, const std::string& about) {
    if (!holds) {
        std::fprintf(stderr, "Property broken for \"%s\": %s\n", about.c_str(), what);
        std::abort();
    }
}

// A new folder named after the target, in memory where the system has /dev/shm (rewriting a file
// on disk costs a disk write each time); left behind for the report of a finding.
inline std::string TemporaryFolder(const char* target) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/brask-fuzz-" + target + "-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "a temporary folder");
    return pattern;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(static_cast<bool>(out.flush()), "the input is written");
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether two texts hold the same lines, in any order: the board files list the nodes of a kind
// in the order of a hash map, which a load does not keep.
inline bool SameLines(const std::string& a, const std::string& b) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        std::sort(all.begin(), all.end());
        return all;
    };
    return lines(a) == lines(b);
}

}  // namespace Fuzz

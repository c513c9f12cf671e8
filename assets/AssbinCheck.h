// A walk over an Assimp binary dump ("assbin", the format of ".bkm" files) in the order Assimp's
// importer reads it, done before the importer sees the bytes. The importer trusts the file: it
// copies string lengths into fixed 1024-byte strings, allocates arrays of any count before
// reading them, and recurses once per node, so a broken or hostile dump corrupts memory, asks
// for gigabytes or exhausts the stack. The walk refuses such a file instead. Depends on Assimp's
// headers (structure sizes) only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BK::Asset {

inline constexpr unsigned MaxAssbinNodeDepth = 256;
// What the importer may allocate for one file, counted from its structure sizes and arrays.
inline constexpr uint64_t MaxAssbinAllocation = uint64_t{1} << 30;

// True when bytes are an uncompressed, full (not shortened) assbin 1.0 dump whose every string,
// count and chunk identifier lets the importer read it inside the bytes, with nodes at most
// MaxAssbinNodeDepth deep and allocations within MaxAssbinAllocation. Otherwise false, with the
// reason in problem.
bool CheckAssbin(const std::vector<uint8_t>& bytes, std::string& problem);

}  // namespace BK::Asset

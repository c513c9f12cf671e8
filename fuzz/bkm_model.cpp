// Fuzz target of the ".bkm" model reader (Mesh::ReadBkm, assets/Mesh.cpp): any bytes as a model
// file. Only Assimp's binary dump is read; nothing may crash, hang or leak, and an accepted mesh
// has indices that stay inside its vertices.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "assets/Mesh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    BK::Asset::Mesh mesh("");
    if (!mesh.ReadBkm(bytes, "fuzz.bkm"))
        return 0;
    Fuzz::Check(!mesh.vertices.empty(), "an accepted mesh has vertices");
    for (const uint32_t index : mesh.indices)
        Fuzz::Check(index < mesh.vertices.size(), "indices stay inside the vertices");
    return 0;
}

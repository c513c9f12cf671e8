// The assbin walk: a cursor over the bytes that mirrors each read of the importer, with its
// chunk identifiers, and counts what the importer would allocate.
//
// Sections: cursor, nodes, meshes, materials, animations, textures lights and cameras, scene.
#include "assets/AssbinCheck.h"

#include <assimp/scene.h>

#include <cstring>

namespace BK::Asset {
namespace {

// Chunk identifiers and mesh component bits of the format.
constexpr uint32_t CameraChunk = 0x1234;
constexpr uint32_t LightChunk = 0x1235;
constexpr uint32_t TextureChunk = 0x1236;
constexpr uint32_t MeshChunk = 0x1237;
constexpr uint32_t NodeAnimChunk = 0x1238;
constexpr uint32_t SceneChunk = 0x1239;
constexpr uint32_t BoneChunk = 0x123a;
constexpr uint32_t AnimationChunk = 0x123b;
constexpr uint32_t NodeChunk = 0x123c;
constexpr uint32_t MaterialChunk = 0x123d;
constexpr uint32_t MaterialPropertyChunk = 0x123e;
constexpr uint32_t HasPositions = 0x1;
constexpr uint32_t HasNormals = 0x2;
constexpr uint32_t HasTangents = 0x4;
// Shifted left by the set number, so set 2 is 0x400. Assimp's eight texture coordinate sets end at
// 0x8000, just below ColorBit.
constexpr uint32_t TexCoordBit = 0x100;
constexpr uint32_t ColorBit = 0x10000;

// The header: signature (44), version (2 x 4), revision and build flags (2 x 4), the shortened
// and compressed flags (2 x 2), then the source name, options and padding (256 + 128 + 64).
constexpr size_t FloatBytes = 4;
static_assert(sizeof(ai_real) == FloatBytes, "assbin dumps hold single-precision reals");
constexpr size_t VectorBytes = 3 * FloatBytes;
constexpr size_t MatrixBytes = 16 * FloatBytes;

// ---------------------------------------------------------------------------------------------
// Cursor

class Walk {
public:
    // Only a reference is kept, so the vector must outlive the walk and stay unchanged while it
    // runs.
    explicit Walk(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // Keeps the first reason given, since later failures on the way out would only blur it. It
    // returns false so that callers can report and stop in one expression.
    bool Fail(const char* why) {
        if (problem.empty())
            problem = why;
        return false;
    }

    bool Skip(uint64_t count) {
        // Compares with what is left instead of adding to position_, because a huge 64-bit count
        // could wrap the sum around and pass.
        if (count > bytes_.size() - position_)
            return Fail("it ends early");
        position_ += static_cast<size_t>(count);
        return true;
    }

    template <class T>
    bool Read(T& value) {
        if (sizeof(T) > bytes_.size() - position_)
            return Fail("it ends early");
        // Copied rather than read through a pointer cast, because strings of any length come
        // before it and the value may lie at an unaligned offset.
        std::memcpy(&value, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return true;
    }

    // count elements of `each` bytes must be there before the importer allocates for them.
    bool Array(uint64_t count, uint64_t each) {
        // Dividing keeps the test free of overflow, and the product below then fits as well. With
        // 100 bytes left and 12 bytes each, 8 elements pass and 9 are refused.
        if (each != 0 && count > (bytes_.size() - position_) / each)
            return Fail("a count is larger than the data that follows");
        return Skip(count * each);
    }

    bool Allocate(uint64_t count, uint64_t each) {
        // The budget covers the whole file, not one array: charges add up and are never given
        // back, so many modest arrays can exhaust it too. Division avoids overflow as in Array.
        if (each != 0 && count > (MaxAssbinAllocation - allocated_) / each)
            return Fail("it would take more than 1 GiB to import");
        allocated_ += count * each;
        return true;
    }

    // The importer copies the length into a 1024-byte aiString without a check, then ends it with 0.
    bool String() {
        uint32_t length = 0;
        if (!Read(length))
            return false;
        // The longest accepted length is MAXLEN - 1, which leaves one byte for the closing 0.
        if (length >= MAXLEN)
            return Fail("a string is longer than an aiString holds");
        return Skip(length);
    }

    // A chunk's identifier and its size, which the importer does not use.
    bool Chunk(uint32_t id) {
        uint32_t found = 0;
        uint32_t size = 0;
        // The size is read only to move the cursor past it. Limits come from the bytes that remain
        // in the whole file, not from the chunk's own claim.
        if (!Read(found) || !Read(size))
            return false;
        return found == id || Fail("a chunk identifier is wrong");
    }

    // Lets callers reject a count of variable-sized elements by their smallest possible size
    // before looping over them.
    size_t Left() const { return bytes_.size() - position_; }

    std::string problem;

private:
    const std::vector<uint8_t>& bytes_;
    // Never exceeds bytes_.size(), because it moves only after a check. The subtractions from the
    // size rely on this, as they are unsigned.
    size_t position_ = 0;
    // Bytes charged so far; stays at or below MaxAssbinAllocation, so the subtraction in Allocate
    // cannot wrap.
    uint64_t allocated_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Nodes

bool MetadataValue(Walk& walk, uint16_t type) {
    // Each known type charges the value's size in memory and steps over its size in the file,
    // which can differ: a string is charged as a full aiString however short it is. An unknown
    // type moves nothing, so the next entry is expected right after the type field.
    switch (type) {
        case AI_BOOL:
            return walk.Allocate(1, sizeof(bool)) && walk.Skip(sizeof(bool));
        case AI_INT32:
        case AI_FLOAT:
            return walk.Allocate(1, 4) && walk.Skip(4);
        case AI_UINT64:
        case AI_DOUBLE:
            return walk.Allocate(1, 8) && walk.Skip(8);
        case AI_AISTRING:
            return walk.Allocate(1, sizeof(aiString)) && walk.String();
        case AI_AIVECTOR3D:
            return walk.Allocate(1, sizeof(aiVector3D)) && walk.Skip(VectorBytes);
        default:
            return true;  // read as no value
    }
}

// Walks one node and, recursively, its subtree. The root is depth 1, so 256 levels pass and the
// 257th is refused before anything of it is read; this bounds the walk's own stack as well.
bool Node(Walk& walk, unsigned depth) {
    if (depth > MaxAssbinNodeDepth)
        return walk.Fail("its nodes nest deeper than 256 levels");
    uint32_t children = 0, meshes = 0, metadata = 0;
    // The chain runs left to right and stops at the first failure, so its order is the file's
    // field order. Moving a term would make the later ones read the wrong bytes.
    if (!walk.Chunk(NodeChunk) || !walk.Allocate(1, sizeof(aiNode)) || !walk.String() || !walk.Skip(MatrixBytes) ||
        !walk.Read(children) || !walk.Read(meshes) || !walk.Read(metadata))
        return false;
    if (!walk.Array(meshes, 4) || !walk.Allocate(meshes, 4))
        return false;
    // Each child takes at least its chunk header; the pointer array comes first.
    if (children > walk.Left() / 8)
        return walk.Fail("a count is larger than the data that follows");
    if (!walk.Allocate(children, sizeof(aiNode*)))
        return false;
    // Children are stored between the mesh indices and the metadata, so all subtrees must be
    // walked before the first metadata entry can be found.
    for (uint32_t i = 0; i < children; ++i)
        if (!Node(walk, depth + 1))
            return false;
    // Each entry takes at least its key's length and its type.
    if (metadata > walk.Left() / 6)
        return walk.Fail("a count is larger than the data that follows");
    if (metadata > 0 && !walk.Allocate(1, sizeof(aiMetadata)))
        return false;
    // Key and entry are charged at full structure size: an entry of 6 bytes in the file costs more
    // than 1024 in memory, so a small file can reach the limit.
    if (!walk.Allocate(metadata, sizeof(aiString) + sizeof(aiMetadataEntry)))
        return false;
    for (uint32_t i = 0; i < metadata; ++i) {
        uint16_t type = 0;
        if (!walk.String() || !walk.Read(type) || !MetadataValue(walk, type))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Meshes

bool VertexArray(Walk& walk, uint32_t vertices, uint64_t storedEach, uint64_t allocatedEach) {
    // The file check comes first, then the charge. The two sizes are separate because one
    // describes the file and the other the structure in memory.
    return walk.Array(vertices, storedEach) && walk.Allocate(vertices, allocatedEach);
}

bool Mesh(Walk& walk) {
    uint32_t primitiveTypes = 0, vertices = 0, faces = 0, bones = 0, material = 0, components = 0;
    if (!walk.Chunk(MeshChunk) || !walk.Allocate(1, sizeof(aiMesh)) || !walk.Read(primitiveTypes) ||
        !walk.Read(vertices) || !walk.Read(faces) || !walk.Read(bones) || !walk.Read(material) ||
        !walk.Read(components))
        return false;
    if ((components & HasPositions) && !VertexArray(walk, vertices, VectorBytes, sizeof(aiVector3D)))
        return false;
    if ((components & HasNormals) && !VertexArray(walk, vertices, VectorBytes, sizeof(aiVector3D)))
        return false;
    // One bit stands for two arrays, tangents and then bitangents, together 24 bytes per vertex.
    if ((components & HasTangents) && !(VertexArray(walk, vertices, VectorBytes, sizeof(aiVector3D)) &&
                                        VertexArray(walk, vertices, VectorBytes, sizeof(aiVector3D))))
        return false;
    // Stops at the first missing set: with the bits of sets 0 and 2 only, set 0 alone is walked.
    // The texture coordinates below follow the same rule.
    for (unsigned set = 0; set < AI_MAX_NUMBER_OF_COLOR_SETS && (components & (ColorBit << set)); ++set)
        if (!VertexArray(walk, vertices, 4 * FloatBytes, sizeof(aiColor4D)))
            return false;
    for (unsigned set = 0; set < AI_MAX_NUMBER_OF_TEXTURECOORDS && (components & (TexCoordBit << set)); ++set) {
        uint32_t uvComponents = 0;
        // Three floats per vertex are stored whatever the component count says, so the count is
        // read only to step over it.
        if (!walk.Read(uvComponents) || !VertexArray(walk, vertices, VectorBytes, sizeof(aiVector3D)))
            return false;
    }
    // Each face takes at least its 16-bit index count.
    if (faces > walk.Left() / 2)
        return walk.Fail("a count is larger than the data that follows");
    if (!walk.Allocate(faces, sizeof(aiFace)))
        return false;
    // Indices are stored in 16 bits while they can address every vertex: 65535 vertices use 2
    // bytes per index, 65536 use 4.
    const uint64_t indexBytes = vertices < (1u << 16) ? 2 : 4;
    for (uint32_t f = 0; f < faces; ++f) {
        uint16_t indices = 0;
        // An index takes 4 bytes in memory even when it takes 2 in the file, hence the different
        // sizes.
        if (!walk.Read(indices) || !walk.Array(indices, indexBytes) || !walk.Allocate(indices, 4))
            return false;
    }
    // A bone takes at least the 8 bytes of its chunk header.
    if (bones > walk.Left() / 8)
        return walk.Fail("a count is larger than the data that follows");
    if (!walk.Allocate(bones, sizeof(aiBone*) + sizeof(aiBone)))
        return false;
    for (uint32_t b = 0; b < bones; ++b) {
        uint32_t weights = 0;
        // The weight count stands before the matrix, but the weights follow it. Each is a 4-byte
        // vertex number and a float.
        if (!walk.Chunk(BoneChunk) || !walk.String() || !walk.Read(weights) || !walk.Skip(MatrixBytes) ||
            !walk.Array(weights, 4 + FloatBytes) || !walk.Allocate(weights, sizeof(aiVertexWeight)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Materials

bool Material(Walk& walk) {
    uint32_t properties = 0;
    if (!walk.Chunk(MaterialChunk) || !walk.Allocate(1, sizeof(aiMaterial)) || !walk.Read(properties))
        return false;
    // As for bones, 8 bytes is the header alone, a lower bound that keeps a false count from
    // driving the loop or the charge.
    if (properties > walk.Left() / 8)
        return walk.Fail("a count is larger than the data that follows");
    if (!walk.Allocate(properties, sizeof(aiMaterialProperty*) + sizeof(aiMaterialProperty)))
        return false;
    for (uint32_t p = 0; p < properties; ++p) {
        uint32_t semantic = 0, index = 0, length = 0, type = 0;
        // The length counts bytes of raw property data, which come last and are charged one for
        // one.
        if (!walk.Chunk(MaterialPropertyChunk) || !walk.String() || !walk.Read(semantic) || !walk.Read(index) ||
            !walk.Read(length) || !walk.Read(type) || !walk.Array(length, 1) || !walk.Allocate(length, 1))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Animations

bool Animation(Walk& walk) {
    uint32_t channels = 0;
    if (!walk.Chunk(AnimationChunk) || !walk.Allocate(1, sizeof(aiAnimation)) || !walk.String() ||
        !walk.Skip(2 * sizeof(double)) || !walk.Read(channels))
        return false;
    if (channels > walk.Left() / 8)
        return walk.Fail("a count is larger than the data that follows");
    if (!walk.Allocate(channels, sizeof(aiNodeAnim*) + sizeof(aiNodeAnim)))
        return false;
    for (uint32_t c = 0; c < channels; ++c) {
        uint32_t positions = 0, rotations = 0, scalings = 0, preState = 0, postState = 0;
        if (!walk.Chunk(NodeAnimChunk) || !walk.String() || !walk.Read(positions) || !walk.Read(rotations) ||
            !walk.Read(scalings) || !walk.Read(preState) || !walk.Read(postState))
            return false;
        // All three counts precede the arrays. A stored key is a double for the time plus its
        // value: 20 bytes for a position or scaling, 24 for a rotation, so 10 positions take 200
        // bytes.
        if (!walk.Array(positions, sizeof(double) + VectorBytes) || !walk.Allocate(positions, sizeof(aiVectorKey)) ||
            !walk.Array(rotations, sizeof(double) + 4 * FloatBytes) || !walk.Allocate(rotations, sizeof(aiQuatKey)) ||
            !walk.Array(scalings, sizeof(double) + VectorBytes) || !walk.Allocate(scalings, sizeof(aiVectorKey)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Textures, lights and cameras

bool Texture(Walk& walk) {
    uint32_t width = 0, height = 0;
    if (!walk.Chunk(TextureChunk) || !walk.Allocate(1, sizeof(aiTexture)) || !walk.Read(width) || !walk.Read(height) ||
        !walk.Skip(HINTMAXTEXTURELEN - 1))
        return false;
    // A compressed texture (height 0) is width bytes; otherwise width x height texels, which the
    // importer counts in 32 bits.
    const uint64_t texels = height == 0 ? width : uint64_t{width} * height;
    if (texels * 4 > UINT32_MAX)
        return walk.Fail("an embedded texture is too large");
    // Compressed data is charged as one aiTexel per byte: a width of 1000 uses 1000 bytes of the
    // file but 4000 of the budget.
    return walk.Array(height == 0 ? texels : texels * 4, 1) && walk.Allocate(texels, sizeof(aiTexel));
}

bool Light(Walk& walk) {
    uint32_t type = 0;
    if (!walk.Chunk(LightChunk) || !walk.Allocate(1, sizeof(aiLight)) || !walk.String() || !walk.Read(type) ||
        !walk.Skip(3 * VectorBytes))
        return false;
    // The attenuation factors are left out for a directional light, and only a spot light ends
    // with two cone angles. After the type, a directional light takes 72 bytes, a spot light 92
    // and other types 84.
    if (type != aiLightSource_DIRECTIONAL && !walk.Skip(3 * FloatBytes))
        return false;
    if (!walk.Skip(3 * VectorBytes))  // diffuse, specular, ambient
        return false;
    return type != aiLightSource_SPOT || walk.Skip(2 * FloatBytes);
}

bool Camera(Walk& walk) {
    // The fixed part after the name is 52 bytes.
    return walk.Chunk(CameraChunk) && walk.Allocate(1, sizeof(aiCamera)) && walk.String() &&
           walk.Skip(3 * VectorBytes + 4 * FloatBytes);
}

// ---------------------------------------------------------------------------------------------
// Scene

template <class Part>
bool Parts(Walk& walk, uint32_t count, Part part) {
    // Each part takes at least its chunk header; the importer allocates the pointer array first.
    if (count > walk.Left() / 8)
        return walk.Fail("a count is larger than the data that follows");
    // Only the pointers are charged here; each part function charges its own structure.
    if (!walk.Allocate(count, sizeof(void*)))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!part(walk))
            return false;
    return true;
}

}  // namespace

bool CheckAssbin(const std::vector<uint8_t>& bytes, std::string& problem) {
    Walk walk(bytes);
    uint32_t major = 0, minor = 0, revision = 0, buildFlags = 0;
    uint16_t shortened = 0, compressed = 0;
    static constexpr char Magic[] = "ASSIMP.binary-dump.";
    // The length is tested first so that memcmp stays inside a short file. The - 1 leaves out the
    // literal's terminating 0, which the file need not hold.
    bool read = bytes.size() >= sizeof Magic - 1 && std::memcmp(bytes.data(), Magic, sizeof Magic - 1) == 0;
    if (!read) {
        walk.Fail("it is not an Assimp binary dump (\"assbin\")");
    } else {
        // The signature test did not move the cursor, so the skip starts at byte 0. The header
        // adds up to 44 + 16 + 4 + 448 = 512 bytes, where the scene chunk begins.
        read = walk.Skip(44) && walk.Read(major) && walk.Read(minor) && walk.Read(revision) && walk.Read(buildFlags) &&
               walk.Read(shortened) && walk.Read(compressed) && walk.Skip(448);
        // The fields mean something only if the whole header was read, so each test needs read.
        // Fail returns false, which also skips the tests after it.
        if (read && (major != 1 || minor != 0))
            read = walk.Fail("its format version is not 1.0");
        if (read && shortened)
            read = walk.Fail("it is a shortened dump");
        if (read && compressed)
            read = walk.Fail("it is compressed");
    }
    uint32_t flags = 0, meshes = 0, materials = 0, animations = 0, textures = 0, lights = 0, cameras = 0;
    // A failed header ends the chain at once. All counts come before the node tree, and the parts
    // follow in the order of their counts.
    read = read && walk.Chunk(SceneChunk) && walk.Read(flags) && walk.Read(meshes) && walk.Read(materials) &&
           walk.Read(animations) && walk.Read(textures) && walk.Read(lights) && walk.Read(cameras) &&
           walk.Allocate(1, sizeof(aiScene)) && Node(walk, 1) && Parts(walk, meshes, Mesh) &&
           Parts(walk, materials, Material) && Parts(walk, animations, Animation) && Parts(walk, textures, Texture) &&
           Parts(walk, lights, Light) && Parts(walk, cameras, Camera);
    // Cleared on success, so text from an earlier call does not remain.
    problem = read ? std::string() : walk.problem;
    return read;
}

}  // namespace BK::Asset

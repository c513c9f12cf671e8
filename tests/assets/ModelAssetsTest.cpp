// Meshes through the AssetManager: an ".fbx" request imports the model with the engine's
// post-processing and writes one ".bkm" per mesh beside it (names checked before they become file
// names); ".bkm" files load recentred and scaled by 0.001; the quad; drawing; and the default cube
// standing in, with a message, for a model that cannot be loaded. Fixtures are written here with
// Assimp's exporters ("fbxa" for FBX, "assbin" for ".bkm").
#include <assimp/scene.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <assimp/Exporter.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/AssbinCheck.h"
#include "assets/AssetManager.h"
#include "platform/AtomicFile.h"

using BK::Manager::AssetManager;
using BK::Math::Vec3;
using namespace AssetTest;

namespace {

// Describes one mesh for BuildScene(), which turns all the positions into a single face. They must
// therefore be in order around a flat outline.
struct FixtureMesh {
    std::string name;
    std::vector<aiVector3D> positions;  // one polygon of all of them
    // When these are off the arrays are left out of the mesh altogether, which lets a test see
    // what the loader fills in.
    bool uvs = true;
    bool normals = true;
};

// A rectangle in the XY plane from (x0, y0) to (x1, y1) at depth z, as one four-sided face.
FixtureMesh Rectangle(std::string name, float x0, float y0, float x1, float y1, float z = 0.0f) {
    // The corners run counter-clockwise seen from +Z, in agreement with the normal (0, 0, 1) that
    // BuildScene() writes.
    return {std::move(name), {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
}

// A scene with one child node per mesh, the node named like its mesh (FBX names meshes after nodes).
aiScene* BuildScene(const std::vector<FixtureMesh>& meshes) {
    // Everything hung into the scene is allocated with new, because aiScene's destructor deletes
    // its nodes, materials and meshes. The caller owns the scene and deletes just that.
    auto* scene = new aiScene();
    scene->mRootNode = new aiNode("Root");
    // Meshes refer to material 0 by default, so the scene has to contain one even though nothing
    // looks at it.
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial() };
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    scene->mMeshes = new aiMesh*[meshes.size()];
    std::vector<aiNode*> children;
    for (size_t m = 0; m < meshes.size(); ++m) {
        const FixtureMesh& source = meshes[m];
        auto* mesh = new aiMesh();
        mesh->mName = aiString(source.name);
        const unsigned count = static_cast<unsigned>(source.positions.size());
        // The declared type has to match the face: three positions are a triangle, and a
        // rectangle's four are a polygon.
        mesh->mPrimitiveTypes = count == 3 ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POLYGON;
        mesh->mNumVertices = count;
        mesh->mVertices = new aiVector3D[count];
        if (source.normals)
            mesh->mNormals = new aiVector3D[count];
        if (source.uvs) {
            // Texture coordinates are stored as 3D vectors, so the count of 2 says that the third
            // component is unused.
            mesh->mTextureCoords[0] = new aiVector3D[count];
            mesh->mNumUVComponents[0] = 2;
        }
        for (unsigned i = 0; i < count; ++i) {
            mesh->mVertices[i] = source.positions[i];
            if (source.normals)
                mesh->mNormals[i] = aiVector3D(0, 0, 1);
            // Corners 0 to 3 get (0, 0), (1, 0), (1, 1) and (0, 1), so v grows upward in the
            // rectangle. The import test looks for the flipped values.
            if (source.uvs)
                mesh->mTextureCoords[0][i] = aiVector3D(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f, 0);
        }
        mesh->mNumFaces = 1;
        mesh->mFaces = new aiFace[1];
        mesh->mFaces[0].mNumIndices = count;
        mesh->mFaces[0].mIndices = new unsigned[count];
        for (unsigned i = 0; i < count; ++i)
            mesh->mFaces[0].mIndices[i] = i;
        scene->mMeshes[m] = mesh;

        auto* node = new aiNode(source.name);
        node->mNumMeshes = 1;
        // The node refers to its mesh by index into the scene's array and does not own it.
        node->mMeshes = new unsigned[1]{static_cast<unsigned>(m)};
        children.push_back(node);
    }
    // addChildren copies the pointers into the root's own array and sets each child's parent, so
    // the local vector may go away afterwards.
    scene->mRootNode->addChildren(static_cast<unsigned>(children.size()), children.data());
    return scene;
}

void Export(const std::vector<FixtureMesh>& meshes, const char* format, const fs::path& file) {
    fs::create_directories(file.parent_path());
    aiScene* scene = BuildScene(meshes);
    Assimp::Exporter exporter;
    // The format is the exporter's identifier and is independent of the file's extension, so
    // "assbin" can write a file ending in ".bkm".
    ASSERT_EQ(exporter.Export(scene, format, file.string()), AI_SUCCESS) << exporter.GetErrorString();
    delete scene;
}

// Searches subfolders as well, so a file written into the wrong folder below the start is found
// too. The result is sorted because directory iteration has no defined order.
std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == extension)
            found.push_back(fs::relative(entry.path(), folder));
    std::sort(found.begin(), found.end());
    return found;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class ModelAssets : public AssetFixture {};

}  // namespace

TEST_F(ModelAssets, ATwoMeshFbxYieldsOneBkmPerMeshAndTheFirstStandsForTheRequest) {
    // Hull: 2000 wide centred at x = 500; Sail: 400 x 600.
    Export({Rectangle("Hull", -500, 0, 1500, 200), Rectangle("Sail", 0, 0, 400, 600)}, "fbxa",
           "Resources/Models/ship.fbx");

    AssetManager assets;
    BK::Asset::Mesh* hull = assets.GetModel("Resources\\Models\\ship.fbx");
    // The files take the names of the meshes, not that of ship.fbx, and land in the folder of the
    // request.
    EXPECT_EQ(FilesWithExtension(".", ".bkm"),
              (std::vector<fs::path>{"Resources/Models/Hull.bkm", "Resources/Models/Sail.bkm"}));
    // An ".fbx" request is answered with the first converted mesh under that mesh's own path. The
    // request itself is not a key in the map, as the next two lines check.
    EXPECT_EQ(hull->path, "Resources\\Models\\Hull.bkm");
    EXPECT_EQ(assets.meshes.count("Resources\\Models\\Hull.bkm"), 1u);
    EXPECT_EQ(assets.meshes.count("Resources\\Models\\ship.fbx"), 0u);

    // Triangulated on import: the four-sided face becomes two triangles.
    EXPECT_EQ(hull->indices.size(), 6u);
    // A width of 2000 times 0.001 is 2, hence a half extent of 1. The height of 200 gives 0.1, and
    // a flat rectangle has no depth.
    ExpectNear(hull->halfExtents, Vec3(1.0f, 0.1f, 0.0f), 1e-4f, "hull half extents");
    // The authored centre at x = 500 is gone, since the vertices are moved so that the middle of
    // the bounds lies at the origin.
    ExpectNear(hull->center, Vec3(0.0f), 1e-5f, "hull centre");
    // UVs are flipped on import: the corner authored with v = 0 now has v = 1.
    bool flipped = false;
    // Finds the corner authored at (-500, 0), which lies at (-1, -0.1) after recentring and
    // scaling. The limits leave room for rounding in the position, while the flipped v must be
    // exactly 1.
    for (const BK::Asset::Vertex& v : hull->vertices)
        flipped |= v.position.x < -0.99f && v.position.y < -0.09f && v.uv.y == 1.0f;
    EXPECT_TRUE(flipped);

    // The second mesh is not handed out by the ".fbx" request, but can be asked for by the path of
    // its own file.
    BK::Asset::Mesh* sail = assets.GetModel("Resources\\Models\\Sail.bkm");
    EXPECT_NE(sail, hull);
    ExpectNear(sail->halfExtents, Vec3(0.2f, 0.3f, 0.0f), 1e-4f, "sail half extents");

    // A second request converts again and hands out the cached first mesh.
    EXPECT_EQ(assets.GetModel("Resources\\Models\\ship.fbx"), hull);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelAssets, ABkmLoadsRecentredOnItsBoundsAndScaledByAThousandth) {
    // 2000 x 100 x 10 units centred at (500, 50, 5), without UVs or normals, one four-sided face.
    FixtureMesh slab{"Slab", {{-500, 0, 0}, {1500, 0, 0}, {1500, 100, 10}, {-500, 100, 10}}, false, false};
    Export({slab}, "assbin", "Resources/Models/slab.bkm");

    AssetManager assets;
    BK::Asset::Mesh* mesh = assets.GetModel("Resources\\Models\\slab.bkm");
    ASSERT_EQ(mesh->vertices.size(), 4u);
    EXPECT_FALSE(mesh->standsIn);
    ExpectNear(mesh->center, Vec3(0.0f), 1e-6f, "centre");
    ExpectNear(mesh->halfExtents, Vec3(1.0f, 0.05f, 0.005f), 1e-6f, "half extents");
    // First the centre is subtracted, then the scale applied: (-500 - 500) * 0.001 = -1, (0 - 50)
    // * 0.001 = -0.05 and (0 - 5) * 0.001 = -0.005.
    ExpectNear(mesh->vertices[0].position, Vec3(-1.0f, -0.05f, -0.005f), 1e-6f, "first corner");
    ExpectNear(mesh->vertices[2].position, Vec3(1.0f, 0.05f, 0.005f), 1e-6f, "third corner");
    // The file has neither array, so these are the loader's substitutes: uv (0, 0) and a normal
    // along +Z.
    for (const BK::Asset::Vertex& v : mesh->vertices) {
        EXPECT_EQ(v.uv, BK::Math::Vec2(0.0f));
        EXPECT_EQ(v.normal, Vec3(0.0f, 0.0f, 1.0f));
    }
    // Faces are copied as they are: ".bkm" files of our own import only hold triangles.
    EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_NE(mesh->vao, 0u);
    EXPECT_NE(mesh->vbo, 0u);
    EXPECT_NE(mesh->ebo, 0u);
}

// A hand-made assbin 1.0 dump: the header, a scene of one mesh, a chain of `depth` nodes (the
// first named with `nameLength` bytes) and a triangle that declares `vertices` vertices.
struct Dump {
    // The defaults describe a dump that loads. Each malformed case changes one field, so that the
    // reason it is refused for is unambiguous.
    uint32_t nameLength = 4;
    // Just the declared number. BuildDump() writes three positions whatever this says.
    uint32_t vertices = 3;
    unsigned depth = 1;
    // Sets the header's flag alone; the body is written uncompressed either way.
    uint16_t compressed = 0;
    uint32_t meshChunk = 0x1237;
};

std::vector<uint8_t> BuildDump(const Dump& d) {
    std::vector<uint8_t> out;
    // Numbers are written byte by byte, lowest first, so the dump comes out the same on any host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto f32 = [&](float v) {
        uint32_t bits;
        // Copies the bit pattern of the float; a cast would convert its value instead.
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    const std::string magic = "ASSIMP.binary-dump.";
    out.assign(magic.begin(), magic.end());
    // The magic text is padded to a fixed 44 bytes before the version numbers.
    out.resize(44, ' ');
    u32(1), u32(0), u32(0), u32(0);  // version 1.0, revision, build flags
    u16(0), u16(d.compressed);       // shortened, compressed
    // Fills the header to its full 44 + 16 + 4 + 448 = 512 bytes. The first chunk must start
    // exactly there.
    out.resize(out.size() + 448, 0);
    // The second word of each chunk is its size. It is left at 0 throughout, and the sound dump
    // loads all the same.
    u32(0x1239), u32(0), u32(0), u32(1), u32(0), u32(0), u32(0), u32(0), u32(0);  // scene: one mesh
    // Each node is written directly after its parent's fields, as that parent's single child, so a
    // chain needs no more than this loop.
    for (unsigned level = 0; level < d.depth; ++level) {
        u32(0x123c), u32(0);
        const uint32_t length = level == 0 ? d.nameLength : 1;
        // A string is its length followed by that many bytes, without a terminator.
        u32(length);
        out.resize(out.size() + length, 'n');
        // Elements 0, 5, 10 and 15 are the diagonal, so this writes the 4 x 4 identity matrix.
        for (int i = 0; i < 16; ++i)
            f32(i % 5 == 0 ? 1.0f : 0.0f);
        // Every node but the last announces one child. The first alone holds the mesh, so its
        // index follows in that node only.
        u32(level + 1 < d.depth ? 1 : 0), u32(level == 0 ? 1 : 0), u32(0);  // children, meshes, metadata
        if (level == 0)
            u32(0);  // the mesh index
    }
    // After the identifier and size come the primitive type, the vertex count, one face, no bones,
    // material 0 and a flag word of 1, which announces positions and no other vertex data.
    u32(d.meshChunk), u32(0), u32(aiPrimitiveType_TRIANGLE), u32(d.vertices), u32(1), u32(0), u32(0), u32(1);
    for (const float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
        f32(v);
    // The face is a count of 3 and three indices, all 16 bits wide, as the format uses for meshes
    // of fewer than 65536 vertices.
    u16(3), u16(0), u16(1), u16(2);
    return out;
}

TEST_F(ModelAssets, ABkmThatIsNotASoundBinaryDumpIsRefusedAndTheCubeStandsIn) {
    ASSERT_TRUE(MakeDefaultAssets("Resources"));
    // This dump is 720 bytes long: 512 of header, 36 of scene, 96 of node and 76 of mesh. The copy
    // cut to 530 bytes therefore ends inside the scene chunk.
    const std::vector<uint8_t> sound = BuildDump({});
    WriteBytes("Resources/Models/sound.bkm", sound);
    // Shaped like formats that other importers read (a valid OBJ triangle among them).
    WriteText("Resources/Models/obj.bkm", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    WriteText("Resources/Models/ply.bkm", "ply\nformat ascii 1.0\nelement vertex 4000000000\nend_header\n");
    WriteText("Resources/Models/stl.bkm", "solid x\nfacet normal 0 0 1\n");
    WriteText("Resources/Models/empty.bkm", "");
    // Binary dumps that the assbin importer would read outside its buffers, ask gigabytes for, or
    // recurse through without end.
    WriteBytes("Resources/Models/cut.bkm", std::vector<uint8_t>(sound.begin(), sound.begin() + 530));
    // An aiString has room for 1024 bytes including its terminator.
    WriteBytes("Resources/Models/longname.bkm", BuildDump({.nameLength = 2000}));
    // 0x10000000 positions of 12 bytes would be 3 GiB, while the dump holds 36 bytes of them.
    WriteBytes("Resources/Models/count.bkm", BuildDump({.vertices = 0x10000000}));
    WriteBytes("Resources/Models/deep.bkm", BuildDump({.depth = 300}));
    WriteBytes("Resources/Models/packed.bkm", BuildDump({.compressed = 1}));
    WriteBytes("Resources/Models/chunk.bkm", BuildDump({.meshChunk = 0x1238}));

    AssetManager assets;
    // The unchanged dump has to load first. Otherwise the refusals below might come from a mistake
    // in BuildDump() and prove nothing.
    BK::Asset::Mesh* loaded = assets.GetModel("Resources\\Models\\sound.bkm");
    EXPECT_EQ(loaded->vertices.size(), 3u);
    EXPECT_EQ(loaded->indices, (std::vector<uint32_t>{0, 1, 2}));
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"obj", "it is not an Assimp binary dump (\"assbin\")"},
        {"ply", "it is not an Assimp binary dump (\"assbin\")"},
        {"stl", "it is not an Assimp binary dump (\"assbin\")"},
        {"empty", "it is not an Assimp binary dump (\"assbin\")"},
        {"cut", "it ends early"},
        {"longname", "a string is longer than an aiString holds"},
        {"count", "a count is larger than the data that follows"},
        {"deep", "its nodes nest deeper than 256 levels"},
        {"packed", "it is compressed"},
        {"chunk", "a chunk identifier is wrong"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string("Resources\\Models\\") + c.file + ".bkm";
        BK::Asset::Mesh* mesh = nullptr;
        const std::string output = CaptureOutput([&] { mesh = assets.GetModel(path); });
        // rfind with position 0 can match at the very start only, so the result 0 means that the
        // output begins with this message and nothing was printed before it.
        EXPECT_EQ(output.rfind("Model \"" + path + "\" is refused: " + c.reason + ".\n", 0), 0u) << output;
        EXPECT_NE(output.find("the default cube stands in"), std::string::npos) << output;
        // 24 vertices identify the cube; the dumps describe a triangle of three.
        EXPECT_EQ(mesh->vertices.size(), 24u) << c.file;
        EXPECT_EQ(mesh->path, path);
    }
}

TEST_F(ModelAssets, NodesUpToTheDepthLimitLoad) {
    ASSERT_TRUE(MakeDefaultAssets("Resources"));
    // Exactly the limit must still load, where the test above has 300 levels refused. Together
    // they fix on which side of the comparison the limit lies.
    WriteBytes("Resources/Models/deep.bkm", BuildDump({.depth = BK::Asset::MaxAssbinNodeDepth}));
    AssetManager assets;
    BK::Asset::Mesh* mesh = nullptr;
    const std::string output = CaptureOutput([&] { mesh = assets.GetModel("Resources\\Models\\deep.bkm"); });
    EXPECT_EQ(output, "");
    EXPECT_EQ(mesh->vertices.size(), 3u);
}

// As for textures: no link where a ".bkm" goes is written through to the file it names outside.
// The dump's header keeps the name the conversion has always written it under.
TEST_F(ModelAssets, TheBkmWriteNeverWritesThroughALinkLeadingOutOfTheFolder) {
    Export({Rectangle("Hull", 0, 0, 100, 50)}, "fbxa", "Resources/Models/ship.fbx");
    // Appending to the folder's own name gives a sibling of it, so the link's target really lies
    // outside the test folder.
    const fs::path outside = folder_.string() + "-outside";
    const std::string kept = "not a model";
    struct Case {
        const char* what;
        std::string link;
        // Whether the conversion should still succeed. In either case the file outside must keep
        // its text.
        bool written;
    };
    // A link at a temporary name must not stop the model from being written. A link at the model's
    // own name, leading outside, must make the write be refused and is left in place.
    const Case cases[] = {
        {"the old temporary", "Resources/Models/Hull.bkm.temp", true},
        {"the temporary", Platform::TemporaryPathFor("Resources/Models/Hull.bkm"), true},
        {"the model", "Resources/Models/Hull.bkm", false},
    };
    for (const Case& c : cases) {
        // Restores the target for every case, so damage done in one could not show up in the next.
        WriteText(outside, kept);
        // Removes the model written by the previous case. It would count as an existing result,
        // and creating a link fails where a file already stands.
        fs::remove("Resources/Models/Hull.bkm");
        fs::create_symlink(outside, c.link);
        // A new manager per case has no cached Hull, so the mesh that is checked comes from this
        // conversion.
        AssetManager assets;
        BK::Asset::Mesh* mesh = nullptr;
        const std::string output = CaptureOutput([&] { mesh = assets.GetModel("Resources\\Models\\ship.fbx"); });
        const std::vector<uint8_t> outsideBytes = ReadBytes(outside);
        EXPECT_EQ(std::string(outsideBytes.begin(), outsideBytes.end()), kept) << c.what;
        if (c.written) {
            EXPECT_FALSE(fs::is_symlink("Resources/Models/Hull.bkm")) << c.what;
            EXPECT_EQ(mesh->path, "Resources\\Models\\Hull.bkm") << c.what;
            EXPECT_FALSE(mesh->standsIn) << c.what;
            const std::vector<uint8_t> dump = ReadBytes("Resources/Models/Hull.bkm");
            const std::string name = "Resources/Models/Hull.bkm.temp";
            // The name field of 256 bytes starts at offset 64. Its presence is asserted before the
            // bytes from there are read as a zero-terminated string.
            ASSERT_GE(dump.size(), 64 + 256u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(dump.data() + 64)), name) << c.what;
        } else {
            EXPECT_TRUE(fs::is_symlink("Resources/Models/Hull.bkm"));
            // With its only mesh not written, the request has nothing to return from the
            // conversion, so the mesh carries the request's path.
            EXPECT_EQ(mesh->path, "Resources\\Models\\ship.fbx");
            EXPECT_EQ(output.rfind("\"Resources/Models/Hull.bkm\" leads outside the game folder; it is not written.\n"
                                   "Mesh \"Hull\" of \"Resources\\Models\\ship.fbx\" could not be written to "
                                   "\"Resources\\Models\\Hull.bkm\".\n",
                                   0),
                      0u)
                << output;
        }
        // Removes the link itself and not its target, and does nothing if the conversion has
        // already taken the link away.
        fs::remove(c.link);
    }
    // The target lies outside the test folder, so the test has to delete it itself.
    fs::remove(outside);
}

TEST_F(ModelAssets, MeshNamesThatCannotBeFileNamesAreRefused) {
    // The names cover going up a folder, a separator of either kind and the parent folder itself.
    // Keel comes last, so four refusals must not keep a usable mesh from being written.
    Export({Rectangle("../up", 0, 0, 1, 1), Rectangle("x/y", 0, 0, 1, 1), Rectangle("a\\b", 0, 0, 1, 1),
            Rectangle("..", 0, 0, 1, 1), Rectangle("Keel", 0, 0, 10, 10)},
           "fbxa", "Resources/Models/boat.fbx");

    AssetManager assets;
    BK::Asset::Mesh* mesh = nullptr;
    const std::string output = CaptureOutput([&] { mesh = assets.GetModel("Resources\\Models\\boat.fbx"); });
    EXPECT_EQ(FilesWithExtension(".", ".bkm"), (std::vector<fs::path>{"Resources/Models/Keel.bkm"}));
    // The first mesh that was written stands for the request, not the first one in the file.
    EXPECT_EQ(mesh->path, "Resources\\Models\\Keel.bkm");
    for (const char* name : {"\"../up\"", "\"x/y\"", "\"a\\b\"", "\"..\""})
        EXPECT_NE(output.find(std::string("Mesh ") + name + " of \"Resources\\Models\\boat.fbx\" was not written"),
                  std::string::npos)
            << name << "\n"
            << output;
}

TEST_F(ModelAssets, AModelThatCannotBeLoadedPrintsItsMessageAndTheCubeStandsIn) {
    ASSERT_TRUE(MakeDefaultAssets("Resources"));
    WriteText("Resources/Models/broken.bkm", "not a model");
    WriteText("Resources/Models/broken.fbx", "not a model either");
    // A valid model whose only mesh has a refused name. The import succeeds, yet nothing is
    // written that could be loaded.
    Export({Rectangle("../only", 0, 0, 1, 1)}, "fbxa", "Resources/Models/unsafe.fbx");
    // The importer would wait on a pipe and read a device for ever; a link to the device leads out.
    ASSERT_EQ(mkfifo("Resources/Models/pipe.fbx", 0600), 0);
    fs::create_symlink("/dev/zero", "Resources/Models/zero.fbx");

    AssetManager assets;
    struct Case {
        const char* path;
        const char* message;
    };
    // Each message is compared as the beginning of the output. Those ending in a colon stop before
    // the reason, whose wording is the importer's.
    const Case cases[] = {
        {"Resources\\Models\\gone.bkm",
         "Model \"Resources\\Models\\gone.bkm\" could not be loaded; the default cube stands in.\n"},
        {"Resources\\Models\\broken.bkm",
         "Model \"Resources\\Models\\broken.bkm\" is refused: it is not an Assimp binary dump (\"assbin\").\n"
         "Model \"Resources\\Models\\broken.bkm\" could not be loaded; the default cube stands in.\n"},
        {"Resources\\Models\\broken.fbx", "Model \"Resources\\Models\\broken.fbx\" could not be imported: "},
        {"Resources\\Models\\gone.fbx", "Model \"Resources\\Models\\gone.fbx\" could not be imported: "},
        {"Resources\\Models\\unsafe.fbx", "Mesh \"../only\" of \"Resources\\Models\\unsafe.fbx\" was not written"},
        {"Resources\\Models\\pipe.fbx",
         "\"Resources/Models/pipe.fbx\" is not a regular file; it is not read.\n"
         "Model \"Resources\\Models\\pipe.fbx\" could not be imported: "},
        {"Resources\\Models\\zero.fbx",
         "\"Resources/Models/zero.fbx\" leads outside the game folder; it is not read.\n"
         "Model \"Resources\\Models\\zero.fbx\" could not be imported: "},
    };
    for (const Case& c : cases) {
        BK::Asset::Mesh* mesh = nullptr;
        const std::string output = CaptureOutput([&] { mesh = assets.GetModel(c.path); });
        EXPECT_EQ(output.rfind(c.message, 0), 0u) << c.path << "\n" << output;
        EXPECT_NE(output.find("the default cube stands in"), std::string::npos) << c.path << "\n" << output;
        // Asserted before the mesh is dereferenced: callers get a drawable mesh even for a failed
        // request.
        ASSERT_NE(mesh, nullptr) << c.path;
        EXPECT_EQ(mesh->path, c.path);  // the request's own path is kept for saving
        EXPECT_TRUE(mesh->standsIn) << c.path;
        EXPECT_EQ(mesh->vertices.size(), 24u) << c.path;
        EXPECT_EQ(mesh->indices.size(), 36u) << c.path;
        ExpectNear(mesh->halfExtents, Vec3(0.5f), 1e-6f, c.path);
        EXPECT_NE(mesh->vao, 0u) << c.path;
    }
    // This is where "../only" would have ended up when taken relative to Resources/Models.
    EXPECT_FALSE(fs::exists("Resources/only.bkm"));
}

TEST_F(ModelAssets, QuadsShareOneGeometryScaledToAThousandthUnderTheirOwnKeys) {
    AssetManager assets;
    BK::Asset::Mesh* one = assets.GetQuadMesh(1, 1);
    // The two numbers form the key "Mesh2x3" and do not change the geometry, as the comparison of
    // positions below shows.
    BK::Asset::Mesh* other = assets.GetQuadMesh(2, 3);
    EXPECT_NE(one, other);
    EXPECT_EQ(assets.meshes.at("Mesh1x1").get(), one);
    EXPECT_EQ(assets.meshes.at("Mesh2x3").get(), other);
    // The same pair of numbers returns the same mesh and does not build another.
    EXPECT_EQ(assets.GetQuadMesh(2, 3), other);
    EXPECT_TRUE(one->path.empty());
    ASSERT_EQ(one->vertices.size(), 4u);
    // A unit square centred on the origin, times 0.001: corners at 0.5 * 0.001 = 0.0005.
    const Vec3 corners[4] = {
        {-0.0005f, -0.0005f, 0}, {0.0005f, -0.0005f, 0}, {0.0005f, 0.0005f, 0}, {-0.0005f, 0.0005f, 0}};
    // v runs downward, so the bottom left corner has (0, 1) and the top left (0, 0).
    const BK::Math::Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        ExpectNear(one->vertices[i].position, corners[i], 1e-9f, "corner");
        EXPECT_EQ(one->vertices[i].uv, uvs[i]);
        EXPECT_EQ(one->vertices[i].normal, Vec3(0, 0, 1));
        EXPECT_EQ(other->vertices[i].position, one->vertices[i].position);
    }
    // Two counter-clockwise triangles that share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(one->indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(ModelAssets, AMeshDrawsItsTrianglesWithPositionUvAndNormalAttributes) {
    // Scaled back up by 2000, the quad fills the framebuffer; the colour shows uv and normal.
    WriteText("draw.vert",
              "#version 330 core\n"
              "layout(location = 0) in vec3 aPosition;\n"
              "layout(location = 1) in vec2 aUV;\n"
              "layout(location = 2) in vec3 aNormal;\n"
              "out vec3 vColor;\n"
              "void main() { vColor = vec3(aUV, aNormal.z); gl_Position = vec4(aPosition * 2000.0, 1.0); }\n");
    WriteText("draw.frag",
              "#version 330 core\n"
              "in vec3 vColor;\n"
              "out vec4 fragColor;\n"
              "void main() { fragColor = vec4(vColor, 1.0); }\n");
    AssetManager assets;
    assets.LoadShaderProgram("draw.vert", "draw.frag");
    // The lookup key is the two paths run together, as with the default programs.
    BK::Asset::ShaderProgram* program = assets.GetShaderProgram("draw.vertdraw.frag");
    ASSERT_NE(program, nullptr);
    // The link status is asserted because drawing with an unlinked program would fail later as
    // wrong pixels, far from the cause.
    GLint linked = GL_FALSE;
    glGetProgramiv(program->id, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);

    constexpr int size = 32;
    GLuint framebuffer = 0, colour = 0;
    // Draws into a texture of known size and format, so the result does not depend on a window.
    // Completeness is asserted before anything is drawn.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, size, size);
    // Depth testing and culling are turned off so that state left by earlier code cannot drop the
    // quad.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Clears alpha to 0. The shader writes 1, so an alpha of 255 in the middle shows that the quad
    // was really drawn there.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program->id);
    assets.GetQuadMesh(1, 1)->Draw();

    uint8_t pixels[size * size * 4] = {};
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Row 0 is the bottom row, as glReadPixels returns it, so at(0, 0) is the bottom left corner.
    auto at = [&](int x, int y) { return &pixels[(y * size + x) * 4]; };
    // Bottom-left corner: uv (0, 1); top-right: uv (1, 0); blue is the normal's z everywhere.
    EXPECT_LT(at(0, 0)[0], 16);
    // Pixel centres lie half a pixel inside the edge: v is 1 - 0.5 / 32, which is about 251 of
    // 255, and u is about 4. The bounds 240 and 16 leave room for that.
    EXPECT_GT(at(0, 0)[1], 240);
    EXPECT_GT(at(size - 1, size - 1)[0], 240);
    EXPECT_LT(at(size - 1, size - 1)[1], 16);
    EXPECT_EQ(at(size / 2, size / 2)[2], 255);
    EXPECT_EQ(at(size / 2, size / 2)[3], 255);

    // Program and framebuffer are unbound before the objects are deleted, so later tests start
    // from the default framebuffer.
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &colour);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

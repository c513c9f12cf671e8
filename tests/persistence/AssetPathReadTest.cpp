// Asset paths of a record are read as strings by the registry's std::string descriptor in its
// mode at the read: the leaf mode gives the file's string up to its first NUL, another mode
// whatever that mode reads.
#include <gtest/gtest.h>

#include <string>

#include "ComponentCases.h"
#include "reflection/Reflection.h"

using namespace PersistenceTest;

namespace {

class AssetPathRead : public PersistenceFixture {
protected:
    void TearDown() override {
        Reflection::SetMode<std::string>(Reflection::Mode::Leaf);
        PersistenceFixture::TearDown();
    }

    std::string MeshPathRead(const std::string& meshPath) {
        if (!LoadComponent(Case<RendererComponent>::Key, R"({"MeshPath": ")" + meshPath + R"("})"))
            return "<not loaded>";
        return world->GetComponent<RendererComponent>(0).meshPath;
    }
};

}  // namespace

TEST_F(AssetPathRead, FollowsTheModeOfTheStringDescriptor) {
    EXPECT_EQ(MeshPathRead("Resources\\\\Models\\\\crate.bkm"), "Resources\\Models\\crate.bkm");
    EXPECT_EQ(MeshPathRead("Resources\\\\Models\\\\a\\u0000b.bkm"), "Resources\\Models\\a");

    // A mode that reads nothing: the path read is empty.
    Reflection::SetMode<std::string>(Reflection::Mode::None);
    EXPECT_EQ(MeshPathRead("Resources\\\\Models\\\\crate.bkm"), "");
}

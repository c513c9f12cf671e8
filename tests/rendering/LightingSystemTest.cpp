// The lighting system's uniforms, read back from the physically based program after an update:
// index order, skipped inactive lights, what each light kind sends, the spot cones as cosines,
// unit directions, and the directional-light list. Depends on GoogleTest and the rendering test
// support.
#include <string>

#include "RenderTestSupport.h"

using namespace RenderTest;
using BK::Component::LightComponent;
using BK::Component::TransformComponent;

namespace {

// Each test places lights, runs the lighting system and reads the uniforms back from the GL
// program, so an expectation holds only if the value really reached the shader. Uniforms stay in
// the program between updates, and some tests rely on that.
class LightingSystemTest : public RenderFixture {
protected:
    // Entities 0 .. count - 1 exist (the camera is entity 0).
    void CreateUpTo(Entity count) {
        // Counts the live entities, camera included, so CreateUpTo(4) adds three. The tests then
        // use the ids directly, which works because no entity has been destroyed before the call.
        while (world->LiveEntities().size() < count)
            world->CreateEntity();
    }

    // The entity must exist already. The world matrix is written directly, so no transform update
    // has to run first, and the expected position and direction both follow from this matrix
    // alone.
    void MakeLight(Entity e, int type, const Mat4& worldMatrix, BK::Color color = {1, 1, 1, 1}, float intensity = 1) {
        TransformComponent transform;
        transform.worldMatrix = worldMatrix;
        world->AddComponent(e, transform);
        LightComponent light;
        light.lightType = type;
        light.color = color;
        light.intensity = intensity;
        world->AddComponent(e, light);
    }

    GLint Location(const std::string& name) { return glGetUniformLocation(Program(), name.c_str()); }
    // The lighting system writes into the cached PBR program, the one the renderer draws with.
    GLuint Program() { return renderer->pbrProgram->id; }

    // If the name is not an active uniform, its location is -1 and the query writes nothing. The
    // odd starting value then comes back and fails the comparison, where a 0 could pass for a real
    // light type or count.
    int Int(const std::string& name) {
        GLint value = -12345;
        glGetUniformiv(Program(), Location(name), &value);
        return value;
    }
    float Float(const std::string& name) {
        GLfloat value = -12345.0f;
        glGetUniformfv(Program(), Location(name), &value);
        return value;
    }
    // Starts from zeros, so a failed read gives the zero vector, which none of the colours,
    // positions or directions expected in these tests equals.
    Vec4 Floats4(const std::string& name) {
        GLfloat v[4] = {};
        glGetUniformfv(Program(), Location(name), v);
        return {v[0], v[1], v[2], v[3]};
    }
    Vec3 Floats3(const std::string& name) {
        GLfloat v[3] = {};
        glGetUniformfv(Program(), Location(name), v);
        return {v[0], v[1], v[2]};
    }
};

}  // namespace

// The lights are made in the order 7, 3, 9, so the result cannot come from creation order. Entity
// 3 must take index 0, entity 7 index 1 and entity 9 index 2.
TEST_F(LightingSystemTest, ActiveLightsFillTheArrayInAscendingIdOrder) {
    CreateUpTo(10);
    MakeLight(7, 1, glm::translate(Mat4(1.0f), Vec3(1, 2, 3)), {1.0f, 0.5f, 0.25f, 1.0f}, 2.0f);
    MakeLight(3, 0, FacingMatrix(Vec3(0, -1, 0)), {0.1f, 0.2f, 0.3f, 0.4f}, 0.5f);
    MakeLight(9, 2, FacingMatrix(Vec3(1, 0, 0), Vec3(4, 5, 6)), {0, 1, 0, 1}, 3.0f);
    lighting->Update(0.0f);

    EXPECT_EQ(Int("uLightsInUse"), 3);
    // Type 0 is the directional kind, and entity 3 is the only light of it here. The list holds
    // entity ids, not indices into uLights.
    EXPECT_EQ(lighting->directionalLights, std::vector<Entity>{3});

    EXPECT_EQ(Int("uLights[0].lightType"), 0);
    EXPECT_EQ(Floats4("uLights[0].color"), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(Float("uLights[0].intensity"), 0.5f);
    // Directions are compared by distance because computing them can round. The positions are
    // small whole numbers that floats hold exactly, so they are compared for equality.
    EXPECT_LT(glm::distance(Floats3("uLights[0].direction"), Vec3(0, -1, 0)), 1e-6f);

    EXPECT_EQ(Int("uLights[1].lightType"), 1);
    EXPECT_FLOAT_EQ(Float("uLights[1].intensity"), 2.0f);
    EXPECT_EQ(Floats3("uLights[1].position"), Vec3(1, 2, 3));

    EXPECT_EQ(Int("uLights[2].lightType"), 2);
    EXPECT_FLOAT_EQ(Float("uLights[2].intensity"), 3.0f);
    EXPECT_LT(glm::distance(Floats3("uLights[2].direction"), Vec3(1, 0, 0)), 1e-6f);
    EXPECT_EQ(Floats3("uLights[2].position"), Vec3(4, 5, 6));
    EXPECT_NEAR(Float("uLights[2].spotCutoff"), 0.976f, 0.0005f);       // cos 12.5 degrees
    EXPECT_NEAR(Float("uLights[2].spotOuterCutoff"), 0.954f, 0.0005f);  // cos 17.5 degrees
}

TEST_F(LightingSystemTest, InactiveLightTakesNoIndex) {
    CreateUpTo(4);
    MakeLight(1, 1, glm::translate(Mat4(1.0f), Vec3(1, 0, 0)));
    MakeLight(2, 0, FacingMatrix(Vec3(0, 0, -1)));
    MakeLight(3, 1, glm::translate(Mat4(1.0f), Vec3(3, 0, 0)));
    // Entity 2 sits between two active lights. If it kept its place, entity 3 would land at index
    // 2; skipping it moves entity 3 to index 1, hence the expected (3, 0, 0). It is also the only
    // directional light, so the list must end up empty.
    world->SetEntityActive(2, false);
    lighting->Update(0.0f);
    EXPECT_EQ(Int("uLightsInUse"), 2);
    EXPECT_EQ(Floats3("uLights[1].position"), Vec3(3, 0, 0));
    EXPECT_TRUE(lighting->directionalLights.empty());
}

TEST_F(LightingSystemTest, UnknownKindSendsOnlyColourTypeAndIntensity) {
    CreateUpTo(2);
    // The first update, as a spot light, puts a known position and direction into the program for
    // the second one to leave alone.
    MakeLight(1, 2, FacingMatrix(Vec3(0, 0, -1), Vec3(1, 1, 1)));
    lighting->Update(0.0f);
    auto& light = world->GetComponent<LightComponent>(1);
    light.lightType = 5;
    light.intensity = 7.0f;
    // The matrix changes together with the type, so a position or direction sent by mistake would
    // show up as (9, 9, 9) or (1, 0, 0).
    world->GetComponent<TransformComponent>(1).worldMatrix = FacingMatrix(Vec3(1, 0, 0), Vec3(9, 9, 9));
    lighting->Update(0.0f);
    EXPECT_EQ(Int("uLightsInUse"), 1);
    EXPECT_EQ(Int("uLights[0].lightType"), 5);
    EXPECT_FLOAT_EQ(Float("uLights[0].intensity"), 7.0f);
    // Position and direction keep the previous frame's values.
    EXPECT_EQ(Floats3("uLights[0].position"), Vec3(1, 1, 1));
    EXPECT_LT(glm::distance(Floats3("uLights[0].direction"), Vec3(0, 0, -1)), 1e-6f);
}

TEST_F(LightingSystemTest, ScaledDirectionalLightSendsAUnitDirection) {
    CreateUpTo(2);
    // The scale is applied first and makes each axis of the matrix four times as long, so a
    // direction taken from it needs normalising to reach length 1.
    MakeLight(1, 0, FacingMatrix(Vec3(0, -1, -1)) * glm::scale(Mat4(1.0f), Vec3(4, 4, 4)));
    lighting->Update(0.0f);
    EXPECT_NEAR(glm::length(Floats3("uLights[0].direction")), 1.0f, 1e-5f);
}

TEST_F(LightingSystemTest, NoLightsMeansNoneInUse) {
    CreateUpTo(2);
    MakeLight(1, 0, FacingMatrix(Vec3(0, -1, 0)));
    lighting->Update(0.0f);
    // Makes sure the count was 1 beforehand. Uniforms start at 0, so without this step the final 0
    // would not prove that an update without lights writes the count and empties the list.
    ASSERT_EQ(Int("uLightsInUse"), 1);
    world->DestroyEntity(1);
    lighting->Update(0.0f);
    EXPECT_EQ(Int("uLightsInUse"), 0);
    EXPECT_TRUE(lighting->directionalLights.empty());
}

// Particle emitter component: the empty pool, and the range helpers of spawning.
#include "components/ParticleEmitterComponent.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "components/detail/AssetRequests.h"

namespace BK::Component {

ParticleEmitterComponent::ParticleEmitterComponent() : texture(Detail::RequestTexture(texturePath.c_str())) {
    colors.fill(Color{1.0f, 1.0f, 1.0f, 1.0f});
    colorDeltas.fill(Color{1.0f, 1.0f, 1.0f, 1.0f});
    for (uint16_t slot = 0; slot < MaxParticles; ++slot)
        freeSlots.push_back(slot);
}

void ParticleEmitterComponent::Serialize() {
    // Written by the component persistence.
}

void ParticleEmitterComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

float RandomRange(const float range[2]) {
    const float a = range[0];
    const float b = range[1];
    if (std::fabs(a - b) < 1e-5f)
        return a;
    static std::mt19937 generator;
    static std::random_device device;
    generator.seed(device());
    // The float conversion rounds the largest outputs up to 2^32, so u reaches 1.
    const float u = static_cast<float>(generator()) / 4294967296.0f;
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    return u * (high - low) + low;
}

Color RandomColor(const Color range[2]) {
    static constexpr float unit[2] = {0.0f, 1.0f};
    const float t = RandomRange(unit);
    const Color& from = range[0];
    const Color& to = range[1];
    return Color{(1.0f - t) * from.red + t * to.red, (1.0f - t) * from.green + t * to.green,
                 (1.0f - t) * from.blue + t * to.blue, (1.0f - t) * from.alpha + t * to.alpha};
}

}  // namespace BK::Component

// Particle emitter: the empty pool of a new emitter, copies that carry the whole pool, moves
// that leave the source empty, and the range helpers of spawning.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "components/ParticleEmitterComponent.h"

using BK::Color;
using BK::Component::ParticleEmitterComponent;
using BK::Component::RandomColor;
using BK::Component::RandomRange;

namespace {

// Spawns the next free slot the way the particle update system does.
uint16_t Spawn(ParticleEmitterComponent& emitter) {
    // The pool must have a free slot, since front() on an empty container is undefined. A new
    // emitter hands out slot 0 first, then 1, 2 and so on.
    const uint16_t slot = emitter.freeSlots.front();
    emitter.freeSlots.pop_front();
    // Has to come before the push_back: the size at this point is the index the slot is about to
    // take in liveSlots.
    emitter.slotToLive[slot] = static_cast<uint16_t>(emitter.liveSlots.size());
    emitter.liveSlots.push_back(slot);
    // Gives each slot a lifetime of its own, so that a copy which mixes up slots shows: slot 0
    // gets 1 and slot 6 gets 7.
    emitter.lifetimes[slot] = 1.0f + slot;
    return slot;
}

// Checks that the free and live slots together make up the pool, that no live slot is also free,
// and that slotToLive is the inverse of liveSlots. Code that spawns or removes a particle has to
// update all three containers together.
void ExpectInvariants(const ParticleEmitterComponent& emitter) {
    EXPECT_EQ(emitter.freeSlots.size() + emitter.liveSlots.size(), ParticleEmitterComponent::MaxParticles);
    EXPECT_EQ(emitter.slotToLive.size(), emitter.liveSlots.size());
    for (uint16_t slot : emitter.liveSlots) {
        // Follows slot to live index and back. A removal that moved entries of liveSlots without
        // updating slotToLive would fail here.
        EXPECT_EQ(emitter.liveSlots[emitter.slotToLive.at(slot)], slot);
        EXPECT_EQ(std::count(emitter.freeSlots.begin(), emitter.freeSlots.end(), slot), 0);
    }
}

bool IsWhite(const Color& c) {
    return c.red == 1 && c.green == 1 && c.blue == 1 && c.alpha == 1;
}

}  // namespace

TEST(ParticleEmitter, NewEmitterHasAnEmptyPoolWithEverySlotFree) {
    auto emitter = std::make_unique<ParticleEmitterComponent>();
    // The 500 slots run from 0 to 499 in ascending order, which is why the copy test can predict
    // which slots its spawns take.
    ASSERT_EQ(emitter->freeSlots.size(), 500u);
    EXPECT_EQ(emitter->freeSlots.front(), 0);
    EXPECT_EQ(emitter->freeSlots.back(), 499);
    EXPECT_TRUE(std::is_sorted(emitter->freeSlots.begin(), emitter->freeSlots.end()));
    EXPECT_TRUE(emitter->liveSlots.empty());
    EXPECT_TRUE(emitter->slotToLive.empty());
    EXPECT_TRUE(std::all_of(emitter->colors.begin(), emitter->colors.end(), IsWhite));
    EXPECT_TRUE(std::all_of(emitter->colorDeltas.begin(), emitter->colorDeltas.end(), IsWhite));
    EXPECT_TRUE(emitter->playing);
    EXPECT_FALSE(emitter->burstMode);
    // readyToBurst is true although burst mode is off, so the two flags are independent.
    EXPECT_TRUE(emitter->readyToBurst);
    EXPECT_TRUE(emitter->additiveBlend);
    EXPECT_TRUE(emitter->uniformScaling);
    EXPECT_EQ(emitter->count, 100);
    EXPECT_EQ(emitter->burstCycles, 1);
    EXPECT_EQ(emitter->spawnRate, 0.1f);
    EXPECT_EQ(emitter->shape, 0);
    EXPECT_EQ(emitter->texturePath, "Resources\\Textures\\defaultParticle.bkt");
    ExpectInvariants(*emitter);
}

// Seven spawns take slots 0 to 6 and leave 493 free with slot 7 at the front. The numbers below
// follow from this.
TEST(ParticleEmitter, CopyCarriesTheLiveParticlesAndMoveEmptiesTheSource) {
    auto emitter = std::make_unique<ParticleEmitterComponent>();
    for (int i = 0; i < 7; ++i)
        Spawn(*emitter);
    // Marks one live slot, so that the copy is seen to carry the particle data and not just the
    // slot lists.
    emitter->positions[3] = BK::Math::Vec3(1, 2, 3);

    auto copy = std::make_unique<ParticleEmitterComponent>(*emitter);
    EXPECT_EQ(copy->liveSlots, emitter->liveSlots);
    EXPECT_EQ(copy->freeSlots.size(), 493u);
    EXPECT_EQ(copy->freeSlots.front(), 7);
    EXPECT_EQ(copy->positions[3], BK::Math::Vec3(1, 2, 3));
    EXPECT_EQ(copy->lifetimes[6], 7.0f);
    // The texture is compared by pointer: a copied emitter refers to the same asset.
    EXPECT_EQ(copy->texture, emitter->texture);
    ExpectInvariants(*copy);

    // The target starts with 500 free slots of its own. Assignment has to replace them; adding the
    // source's slots to them would break the pool total that ExpectInvariants checks.
    auto assigned = std::make_unique<ParticleEmitterComponent>();
    *assigned = *copy;
    EXPECT_EQ(assigned->liveSlots.size(), 7u);
    ExpectInvariants(*assigned);

    auto moved = std::make_unique<ParticleEmitterComponent>(std::move(*emitter));
    EXPECT_EQ(moved->liveSlots.size(), 7u);
    EXPECT_EQ(moved->freeSlots.size(), 493u);
    EXPECT_EQ(moved->texturePath, "Resources\\Textures\\defaultParticle.bkt");
    ExpectInvariants(*moved);
    // A moved-from emitter has neither live nor free slots, so the pool total no longer holds and
    // nothing can be spawned from it. That is why ExpectInvariants is not called on it.
    EXPECT_TRUE(emitter->liveSlots.empty());
    EXPECT_TRUE(emitter->freeSlots.empty());
    EXPECT_TRUE(emitter->slotToLive.empty());
    EXPECT_TRUE(emitter->texturePath.empty());
}

TEST(ParticleEmitter, RandomRangeHandlesEqualAndReversedBounds) {
    const float equal[2] = {2.0f, 2.0f};
    // The bounds differ by about one millionth, yet the result has to be exactly the first bound:
    // a range this narrow counts as equal.
    const float nearlyEqual[2] = {2.0f, 2.000001f};
    EXPECT_EQ(RandomRange(equal), 2.0f);
    EXPECT_EQ(RandomRange(nearlyEqual), 2.0f);

    // With the larger bound first, the draws still have to lie between 1 and 5, both ends allowed.
    // The values are random, hence the many repetitions.
    const float reversed[2] = {5.0f, 1.0f};
    for (int i = 0; i < 200; ++i) {
        const float value = RandomRange(reversed);
        EXPECT_GE(value, 1.0f);
        EXPECT_LE(value, 5.0f);
    }
}

TEST(ParticleEmitter, RandomColorStaysOnTheLineBetweenTheColours) {
    const Color same[2] = {{0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}};
    const Color c = RandomColor(same);
    // Interpolating between equal colours may round in the last digits, so these checks allow the
    // few float steps of EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(c.red, 0.2f);
    EXPECT_FLOAT_EQ(c.green, 0.4f);
    EXPECT_FLOAT_EQ(c.blue, 0.6f);
    EXPECT_FLOAT_EQ(c.alpha, 0.8f);

    // One random position for all four channels: black to white gives a grey.
    const Color ramp[2] = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    for (int i = 0; i < 50; ++i) {
        const Color grey = RandomColor(ramp);
        EXPECT_GE(grey.red, 0.0f);
        EXPECT_LE(grey.red, 1.0f);
        // Exact equality is right here: the channels have the same end points and share one random
        // position, so they go through the same arithmetic. A separate draw per channel would give
        // colours off the line.
        EXPECT_EQ(grey.green, grey.red);
        EXPECT_EQ(grey.blue, grey.red);
        EXPECT_EQ(grey.alpha, grey.red);
    }
}

// Particle bursts on scripted frames: a burst flies, falls and ends; Play again
// restarts it where the object now is; Stop, deactivation and a stopped clock;
// and the game's random sequence stays untouched.
#include "engine/render/ParticleBurst.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace {

using Engine::ParticleBurst;
using Engine::Vector3;

// These tests play one burst on a fixed object and step the runtime by a set number of frames,
// then compare the particles with values worked out by hand. The fixture sets the count, life,
// speed and cone that those numbers rest on. Playing fills the particle list at once, frames move
// and age the particles, and the burst is over when the list is empty. The clock's scale and the
// random state are shared outside the fixture, so tests that touch them set them explicitly.
class ParticleBurstTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    Engine::GameObject& object = Engine::GameObject::Create("Death Effect");
    ParticleBurst& burst = object.AddComponent<ParticleBurst>();

    void SetUp() override {
        burst.Count = 40;
        burst.Lifetime = 1.0f;
        burst.Speed = 5;
        burst.ConeAngle = 45;
        object.GetTransform().SetPosition({1, 2, 3});
    }
    // A failed ASSERT leaves a test early, possibly with the clock stopped, so the scale is put
    // back here for the tests that follow.
    void TearDown() override { Engine::Time::SetTimeScale(1); }
};

TEST_F(ParticleBurstTest, ABurstFliesFromTheObjectFallsAndEndsWithinItsLongestLife) {
    EXPECT_FALSE(burst.IsPlaying());
    burst.Play();
    ASSERT_TRUE(burst.IsPlaying());
    ASSERT_EQ(burst.Particles().size(), 40u);
    std::vector<Vector3> launched;
    for (const ParticleBurst::Particle& particle : burst.Particles()) {
        EXPECT_EQ(particle.Position, Vector3(1, 2, 3));
        EXPECT_LE(Engine::Math::Angle(particle.Velocity, Engine::Math::Up), 45.0f + 1e-3f);
        // The spread is a fraction of the speed, so each particle may differ from 5 by at most 5
        // times that fraction.
        EXPECT_NEAR(glm::length(particle.Velocity), 5.0f, 5.0f * burst.SpeedSpread + 1e-4f);
        launched.push_back(particle.Velocity);
    }
    runtime.RunFrames(30);  // half a second: every particle lives at least 0.75 s
    ASSERT_EQ(burst.Particles().size(), 40u);
    for (std::size_t i = 0; i < launched.size(); ++i) {
        const ParticleBurst::Particle& particle = burst.Particles()[i];
        // Gravity changes only the vertical speed, by Gravity times half a second. Sideways the
        // particle keeps its launch speed, so x is the start at 1 plus half of it.
        EXPECT_NEAR(particle.Velocity.y, launched[i].y - burst.Gravity * 0.5f, 1e-3f);
        EXPECT_NEAR(particle.Position.x, 1 + launched[i].x * 0.5f, 1e-3f);
        EXPECT_LT(burst.SizeOf(particle), burst.Size);
    }
    // Together with the first 30 this makes 76 frames, about 1.27 seconds.
    runtime.RunFrames(46);  // past 1.25 s
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_TRUE(burst.Particles().empty());
}

TEST_F(ParticleBurstTest, PlayAgainRestartsFromTheStartWhereTheObjectNowIs) {
    burst.Play();
    runtime.RunFrames(40);
    object.GetTransform().SetPosition({-4, 1, 0});
    object.GetTransform().SetRotation(Engine::Math::Euler(0, 0, 90));  // up is now -x
    burst.Play();
    ASSERT_EQ(burst.Particles().size(), 40u);
    for (const ParticleBurst::Particle& particle : burst.Particles()) {
        EXPECT_EQ(particle.Position, Vector3(-4, 1, 0));
        EXPECT_EQ(particle.Age, 0.0f);
        EXPECT_LE(Engine::Math::Angle(particle.Velocity, Vector3(-1, 0, 0)), 45.0f + 1e-3f);
    }
    // A running burst stays where it was thrown when its object moves on.
    runtime.Frame();
    const Vector3 before = burst.Particles()[0].Position;
    object.GetTransform().SetPosition({50, 50, 50});
    runtime.Frame();
    // One frame at a speed near 5 covers about 0.08 units, while a burst that followed its object
    // would jump by about 88.
    EXPECT_LT(glm::length(burst.Particles()[0].Position - before), 1.0f);
}

TEST_F(ParticleBurstTest, StopDeactivationAndAStoppedClock) {
    burst.Play();
    Engine::Time::SetTimeScale(0);
    // At normal speed these 120 frames would be two seconds, well past the longest life.
    runtime.RunFrames(120);
    ASSERT_TRUE(burst.IsPlaying());
    EXPECT_EQ(burst.Particles()[0].Age, 0.0f);
    Engine::Time::SetTimeScale(1);

    burst.Stop();
    EXPECT_FALSE(burst.IsPlaying());
    burst.Play();
    object.SetActive(false);
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_TRUE(ParticleBurst::EnabledBursts().empty());

    // Set while the object is inactive, so the burst that starts next can only come from the
    // activation.
    burst.PlayOnAwake = true;
    object.SetActive(true);
    EXPECT_TRUE(burst.IsPlaying());
}

TEST_F(ParticleBurstTest, BurstsNeverDrawFromTheGamesRandomSequence) {
    Engine::Random::InitState(99);
    // The first number after seeding is noted and the seed is set again. If either burst drew from
    // this sequence, the last line would get a later number.
    const std::uint32_t expected = Engine::Random::NextBits();
    Engine::Random::InitState(99);
    burst.Play();
    runtime.RunFrames(5);
    burst.Play();
    EXPECT_EQ(Engine::Random::NextBits(), expected);
}

}  // namespace

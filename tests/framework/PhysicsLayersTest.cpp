// The game's collision layers keep apart only roles that never react to each other:
// every contact a trigger callback acts on (a member gathering a pickup, a spear
// hitting a member or an animal (by the side that threw it), a neutral joining, the chief entering a zone,
// pickups and spears landing on the floor) still meets.
#include <gtest/gtest.h>

#include "engine/physics/CollisionLayers.h"
#include "framework/PhysicsLayers.h"

namespace {

using Velkor::Common::PhysicsLayer;

TEST(PhysicsLayers, ContactsTheGameReactsToStillMeetAndIdleOnesDoNot) {
    Velkor::Common::UsePhysicsLayers();
    struct Case {
        PhysicsLayer A, B;
        bool Meet;
    };
    const Case cases[] = {
        {PhysicsLayer::Member, PhysicsLayer::Pickup, true},   // gathering
        {PhysicsLayer::Neutral, PhysicsLayer::Pickup, true},  // a neutral gathers too
        {PhysicsLayer::Member, PhysicsLayer::Spear, true},    // an enemy spear's hit
        {PhysicsLayer::Animal, PhysicsLayer::TribeSpear, true},  // the tribe's spear's hit
        {PhysicsLayer::Animal, PhysicsLayer::Spear, false},  // thrown out of a herd, harmless to it
        {PhysicsLayer::TribeSpear, PhysicsLayer::Ground, true},  // landing
        {PhysicsLayer::TribeSpear, PhysicsLayer::Spear, false},  // spears pass through spears, whoever threw them
        {PhysicsLayer::TribeSpear, PhysicsLayer::TribeSpear, false},
        {PhysicsLayer::Spear, PhysicsLayer::Spear, false},
        {PhysicsLayer::TribeSpear, PhysicsLayer::Pickup, true},
        {PhysicsLayer::TribeSpear, PhysicsLayer::Member, false},  // thrown out of the crowd, harmless to it
        {PhysicsLayer::TribeSpear, PhysicsLayer::Neutral, false},
        {PhysicsLayer::Neutral, PhysicsLayer::Spear, true},      // an animal's spear hits a neutral too
        {PhysicsLayer::Member, PhysicsLayer::Neutral, true},  // joining
        {PhysicsLayer::Neutral, PhysicsLayer::Neutral, true}, // kept through a join
        {PhysicsLayer::Member, PhysicsLayer::Zone, true},     // the chief at a building
        {PhysicsLayer::Pickup, PhysicsLayer::Ground, true},   // landing
        {PhysicsLayer::Spear, PhysicsLayer::Ground, true},
        {PhysicsLayer::Pickup, PhysicsLayer::Pickup, true},   // pickups stack
        {PhysicsLayer::Member, PhysicsLayer::Default, true},  // anything else
        {PhysicsLayer::Member, PhysicsLayer::Member, false},
        {PhysicsLayer::Member, PhysicsLayer::Animal, false},
        {PhysicsLayer::Member, PhysicsLayer::Ground, false},
        {PhysicsLayer::Animal, PhysicsLayer::Animal, false},
        {PhysicsLayer::Animal, PhysicsLayer::Pickup, false},
        {PhysicsLayer::Zone, PhysicsLayer::Pickup, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.A)) + " and " + std::to_string(static_cast<int>(c.B)));
        EXPECT_EQ(Engine::CollisionLayers::Meet(static_cast<int>(c.A), static_cast<int>(c.B)), c.Meet);
        EXPECT_EQ(Engine::CollisionLayers::Meet(static_cast<int>(c.B), static_cast<int>(c.A)), c.Meet);
    }
    // Writing the same table again changes nothing, so live worlds keep their pairs.
    const auto version = Engine::CollisionLayers::Version();
    Velkor::Common::UsePhysicsLayers();
    EXPECT_EQ(Engine::CollisionLayers::Version(), version);
    Engine::CollisionLayers::MeetAll();
}

}  // namespace

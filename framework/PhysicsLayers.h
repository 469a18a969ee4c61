// The game's collision layers and which of them meet. Each layer is a role a collider
// plays; two roles are kept apart when neither side's trigger callbacks care about
// the other and they never push each other:
//
//   layer      who                        meets
//   Default    anything not listed        every layer
//   Ground     a scene's floor            Default, Pickup, Spear (they land on it)
//   Member     the tribe's members        Default, Neutral, Pickup, Spear, Zone
//   Neutral    cavemen not in the tribe   Default, Member, Neutral, Pickup, Spear, Zone
//   Animal     the animals                Default, TribeSpear
//   Pickup     wood, meat and skins       Default, Ground, Member, Neutral, Pickup, Spear, TribeSpear
//   Spear      an animal's spear          Default, Ground, Member, Neutral, Pickup
//   Zone       buildings' chief zones     Default, Member
//   TribeSpear the tribe's spear          Default, Ground, Animal, Pickup
//
// So members never test members, animals or the floor; animals test only the tribe's
// spears (their hit is the one contact an animal reacts to); zones test only members
// (the chief opens a building's dialog). A spear takes its thrower's side with each
// throw and never tests that side: the tribe's spears fly out of a crowd of members
// and an animal's out of a herd, neither of which they hurt. Spears pass through
// spears: no spear reacts to another, and where volleys land, spears lying across
// each other were most of the contacts the solver had to hold up. Two neutrals do meet: a neutral that joins keeps
// its contacts, and one it already touched must not count as touched anew. The components that play a role put their
// collider on its layer; a scene's floor names it in its data ("Layer": 1).
#pragma once

namespace Engine {
class Collider;
}

namespace Velkor::Common {

enum class PhysicsLayer : int {
    Default = 0,
    Ground = 1,
    Member = 2,
    Neutral = 3,
    Animal = 4,
    Pickup = 5,
    Spear = 6,
    Zone = 7,
    TribeSpear = 8,
};

/// Writes the table above into the engine's collision layers; calling it again is harmless.
void UsePhysicsLayers();
/// Puts `collider` on `layer` with effect at once.
void SetPhysicsLayer(Engine::Collider& collider, PhysicsLayer layer);

}  // namespace Velkor::Common

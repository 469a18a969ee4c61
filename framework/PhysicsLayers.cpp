// The game's collision layer table (see PhysicsLayers.h).
#include "framework/PhysicsLayers.h"

#include <utility>

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionLayers.h"

namespace Velkor::Common {

namespace {

constexpr int Of(PhysicsLayer layer) { return static_cast<int>(layer); }

}  // namespace

void UsePhysicsLayers() {
    using L = PhysicsLayer;
    // Pairs of game layers that never matter; everything else keeps meeting.
    constexpr std::pair<L, L> apart[] = {
        {L::Ground, L::Ground}, {L::Ground, L::Member},  {L::Ground, L::Neutral}, {L::Ground, L::Animal},
        {L::Ground, L::Zone},   {L::Member, L::Member},  {L::Member, L::Animal},  {L::Neutral, L::Animal},
        {L::Animal, L::Animal}, {L::Animal, L::Pickup},  {L::Animal, L::Zone},    {L::Pickup, L::Zone},
        {L::Spear, L::Zone},    {L::Zone, L::Zone},      {L::TribeSpear, L::Member}, {L::TribeSpear, L::Neutral},
        {L::TribeSpear, L::Zone},   {L::Spear, L::Animal},   {L::Spear, L::Spear},    {L::Spear, L::TribeSpear},
        {L::TribeSpear, L::TribeSpear},
    };
    // Only what differs is written: an unchanged table leaves the worlds' pairs alone.
    for (int a = 0; a <= Of(L::TribeSpear); ++a)
        for (int b = a; b <= Of(L::TribeSpear); ++b) {
            bool meet = true;
            for (const auto& [first, second] : apart)
                if ((Of(first) == a && Of(second) == b) || (Of(first) == b && Of(second) == a)) meet = false;
            if (Engine::CollisionLayers::Meet(a, b) != meet) Engine::CollisionLayers::SetMeet(a, b, meet);
        }
}

void SetPhysicsLayer(Engine::Collider& collider, PhysicsLayer layer) { collider.SetLayer(Of(layer)); }

}  // namespace Velkor::Common

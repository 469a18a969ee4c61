// The goal pointer's rule (see GoalRule.h).
#include "world/GoalRule.h"

#include <limits>

namespace Ombrask::Controllers {

namespace {

// Height is left out, so a target up or down a slope ranks by its distance over the ground alone.
float FlatDistance(Engine::Vector3 a, Engine::Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The index of the point nearest `from` no nearer than `beyond`, or -1.
int Nearest(std::span<const Engine::Vector3> points, Engine::Vector3 from, float beyond = 0) {
    // The index stays -1 when the list is empty or when every point lies nearer than `beyond`.
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float distance = FlatDistance(points[i], from);
        // The lower bound is inclusive, and the strict upper test keeps the earlier point on a
        // tie. With `beyond` at 1.2 and points at 0.5, 3 and 3 metres, the first is skipped and
        // the second wins.
        if (distance >= beyond && distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Turns "no such point" into a Goal of Kind None, which the callers test in order to fall through
// to their next choice. Building stays -1, since these targets are not in the building list.
Goal At(GoalKind kind, std::span<const Engine::Vector3> points, Engine::Vector3 from, float beyond = 0) {
    const int i = Nearest(points, from, beyond);
    if (i < 0) return {};
    return {.Kind = kind, .Target = points[static_cast<std::size_t>(i)]};
}

// Takes the first match in list order, not the nearest. With `wantUnbuilt`, a building that stands
// already or cannot be loaded yet is passed over.
int Find(std::span<const GoalBuilding> buildings, GoalBuilding::Role role, bool wantUnbuilt) {
    for (std::size_t i = 0; i < buildings.size(); ++i)
        if (buildings[i].Is == role && (!wantUnbuilt || (buildings[i].Level == 0 && buildings[i].Loadable)))
            return static_cast<int>(i);
    return -1;
}

// The nearest pickup when one lies near or the prey is all down, else the nearest prey.
Goal Hunt(const GoalSnapshot& s) {
    // With a pickup 10 m away and prey at 3 m the pickup wins; with the pickup at 15 m the prey
    // wins, however far it is; with no prey left the pickup at 15 m is returned after all.
    Goal pickup = At(GoalKind::Pickup, s.Pickups, s.Chief);
    if (pickup.Kind != GoalKind::None && FlatDistance(pickup.Target, s.Chief) <= kPickupNearMetres) return pickup;
    if (Goal prey = At(GoalKind::Prey, s.Prey, s.Chief); prey.Kind != GoalKind::None) return prey;
    return pickup;
}

// The way to what the step's building lacks: its own place once the stock pays all
// of it, else where the missing resource grows.
Goal Supply(const GoalSnapshot& s, int index, GoalNeeds lacks, GoalKind arrive) {
    // The index is used unchecked, so callers must turn away a -1 from Find first.
    const GoalBuilding& building = s.Buildings[static_cast<std::size_t>(index)];
    // A stock equal to the need is enough: lacking 5 wood with 5 in stock is not short, and the
    // goal becomes the building itself.
    const bool woodShort = lacks.Wood > s.Wood;
    const bool gameShort = lacks.Food > s.Food || lacks.Skins > s.Skins;
    if (!woodShort && !gameShort) return {.Kind = arrive, .Target = building.Position, .Building = index};
    // Wood comes before game when both are short. If no trunk is left, the choice moves on to what
    // else is short instead of ending here.
    if (woodShort)
        if (Goal tree = At(GoalKind::Tree, s.Trees, s.Chief); tree.Kind != GoalKind::None) return tree;
    if (gameShort) {
        if (Goal prey = Hunt(s); prey.Kind != GoalKind::None) return prey;
        // Wheat stands in for missing food only; when just skins are short and there is nothing to
        // hunt or pick up, no goal results.
        if (lacks.Food > s.Food)
            if (Goal wheat = At(GoalKind::Wheat, s.Wheat, s.Chief, kUnderfootMetres); wheat.Kind != GoalKind::None) return wheat;
    }
    return {};
}

Goal InCamp(const GoalSnapshot& s) {
    // A neutral outranks every building step, even while the campfire is unlit.
    if (Goal neutral = At(GoalKind::Neutral, s.Neutrals, s.Chief); neutral.Kind != GoalKind::None) return neutral;

    const int campfire = Find(s.Buildings, GoalBuilding::Role::Campfire, false);
    if (campfire < 0) return {};
    const GoalBuilding& fire = s.Buildings[static_cast<std::size_t>(campfire)];
    if (fire.Level == 0) return Supply(s, campfire, fire.Lacks, GoalKind::Building);
    // With 6 people needed, a tribe of 6 or more goes to the fire; a tribe of 5 goes on to the
    // steps below.
    if (s.Tribe >= s.PeopleNeeded) return {.Kind = GoalKind::Campfire, .Target = fire.Position, .Building = campfire};

    // Short of people: room first, then the armory, then its price.
    if (s.Tribe >= s.Room) {
        // Only a hut at level 0 that can be loaded counts as new room, so a full tribe gets no
        // goal when there is none, and the armory is not tried.
        const int hut = Find(s.Buildings, GoalBuilding::Role::Hut, true);
        if (hut < 0) return {};
        return Supply(s, hut, s.Buildings[static_cast<std::size_t>(hut)].Lacks, GoalKind::Building);
    }
    const int armory = Find(s.Buildings, GoalBuilding::Role::Armory, false);
    if (armory < 0) return {};
    const GoalBuilding& arms = s.Buildings[static_cast<std::size_t>(armory)];
    if (arms.Level == 0) return arms.Loadable ? Supply(s, armory, arms.Lacks, GoalKind::Building) : Goal{};
    // Once the armory stands, only the price in food matters. At a price of 10 with 4 food in
    // stock this leads to prey or wheat; with 10 it leads to the armory.
    return Supply(s, armory, {.Food = s.PeoplePrice}, GoalKind::Building);
}

}  // namespace

const char* GoalKindName(GoalKind kind) {
    switch (kind) {
        case GoalKind::None: return "none";
        case GoalKind::Neutral: return "neutral";
        case GoalKind::Tree: return "tree";
        case GoalKind::Building: return "building";
        case GoalKind::Campfire: return "campfire";
        case GoalKind::Prey: return "prey";
        case GoalKind::Pickup: return "pickup";
        case GoalKind::Wheat: return "wheat";
    }
    // Reached only by a value outside the enum, since each named kind returns above.
    return "none";
}

Goal ChooseGoal(const GoalSnapshot& s) {
    switch (s.Scene) {
        case GoalScene::Camp: return InCamp(s);
        case GoalScene::Hunt:
            if (s.GoalReached) return {};
            return s.WoodTask ? At(GoalKind::Tree, s.Trees, s.Chief) : Hunt(s);
        case GoalScene::Harvest:
            if (s.GoalReached) return {};
            return At(GoalKind::Wheat, s.Wheat, s.Chief, kUnderfootMetres);
    }
    return {};
}

}  // namespace Ombrask::Controllers

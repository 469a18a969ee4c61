// The goal pointer's rule: what the player should do next, chosen from a snapshot of
// what the screen shows. One pure function, so the ground arrow, the edge arrow and
// anything that follows the arrows agree, and a table of situations can pin it down.
//
// In the camp, in order:
//   1. a neutral caveman not yet in the tribe (the nearest);
//   2. the next step towards the next mission: the campfire while it is unlit; while
//      the tribe is short of the mission's people, a hut when there is no room, else
//      the armory (to raise it, then to buy a member); else the campfire, to start;
//   3. that step's building once the stock pays all it still lacks (to load it, or
//      to buy at the armory); while it lacks wood the stock lacks, the trees; while
//      it lacks food or skins, the prey (the ripe wheat when no prey is left).
// In a mission: the nearest trunk when the goal is wood, else the nearest prey (a
// hunt, a war) or ripe wheat (a harvest); nothing once the goal is reached.
// Skins and wood lying where they fell count only once a caveman touches them: while
// the tribe hunts, one lying near (kPickupNearMetres) comes before the prey, and any
// one comes once the prey is all down.
#pragma once

#include <span>

#include "engine/math/Math.h"

namespace Ombrask::Controllers {

enum class GoalKind {
    None,      // nothing to point at
    Neutral,   // a caveman to take into the tribe
    Tree,      // a trunk to chop at
    Building,  // a building to stand at (load it, buy there)
    Campfire,  // the lit campfire, to start the next mission
    Prey,      // an animal to hunt
    Pickup,    // a skin or wood lying on the ground, to walk over
    Wheat,     // a ripe patch to walk through
};

/// "neutral", "tree", ... for reports and logs.
const char* GoalKindName(GoalKind kind);

/// What the next level of a building still lacks, with the stock's units.
struct GoalNeeds {
    int Wood = 0;
    int Food = 0;
    int Skins = 0;
};

/// One camp building as the rule sees it.
struct GoalBuilding {
    enum class Role { Campfire, Hut, Armory, Other } Is = Role::Other;
    Engine::Vector3 Position{0};  // where to stand: its zone
    int Level = 0;
    /// Its next level can be loaded now (not at the top, not waiting on another building).
    bool Loadable = false;
    GoalNeeds Lacks;  // what that level still lacks (zero when not Loadable)
};

enum class GoalScene { Camp, Hunt, Harvest };

/// What the rule reads; the spans are the caller's and only read during the call.
struct GoalSnapshot {
    GoalScene Scene = GoalScene::Camp;
    Engine::Vector3 Chief{0};
    std::span<const Engine::Vector3> Neutrals;  // not yet in the tribe
    std::span<const Engine::Vector3> Trees;     // trunks with wood left
    std::span<const Engine::Vector3> Prey;      // living animals
    std::span<const Engine::Vector3> Wheat;     // ripe patches
    std::span<const Engine::Vector3> Pickups;   // skins and wood lying on the ground
    std::span<const GoalBuilding> Buildings;
    // The stock and the tribe (the camp).
    int Wood = 0, Food = 0, Skins = 0;
    int Tribe = 0;         // members, the chief among them
    int Room = 0;          // the most members the huts hold
    int PeopleNeeded = 0;  // for the next mission
    int PeoplePrice = 0;   // food for one member at the armory
    // A mission.
    bool WoodTask = false;    // its goal is wood: the tribe chops
    bool GoalReached = false;
};

struct Goal {
    GoalKind Kind = GoalKind::None;
    Engine::Vector3 Target{0};
    int Building = -1;  // the index into Buildings, for Building and Campfire
};

/// Nearer than this to the chief, a ripe patch is under his feet: it counts only once
/// he has stepped off, so the rule looks past it, in metres.
constexpr float kUnderfootMetres = 1.2f;

/// A pickup this near the chief is worth the detour from the hunt, in metres.
constexpr float kPickupNearMetres = 12.0f;

/// The next thing to do (see the top of this file).
Goal ChooseGoal(const GoalSnapshot& snapshot);

}  // namespace Ombrask::Controllers

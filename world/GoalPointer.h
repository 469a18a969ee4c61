// The goal pointer: an arrow on the ground by the chief, turned toward the next thing
// to do (GoalRule.h says what that is), and an arrow at the screen's edge when that
// thing is off screen. Both fade while the player is doing what they point at
// (chopping at the tree, standing in the building's zone, hunting the prey) and hide
// when there is nothing to point at. Purely a sight: it changes nothing in the game.
//
// Cost: the scene's trees, animals, wheat, buildings and neutrals are looked up once,
// when the scene starts (inactive ones too: the game makes none of them later; a
// search of a full scene takes milliseconds); the rule runs on that cached list a
// few times a second; each frame only places the two arrows. In the camp with a
// tribe of ten (bench/GoalPointerBench.cpp) a frame takes about 3 us more with the
// pointer than without (45 against 42 us, medians), its own arrows about 0.5 us.
//
// In a template:
//   { "type": "GoalPointer", "GroundArrow": "Ground", "EdgeArrow": "Edge/Arrow" }
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "world/GoalRule.h"

namespace Ombrask::Pool {
class CollectablePool;
}
namespace _0_Project::Scripts::Controllers {
class TreeController;
class HuntingController;
class GatheringController;
}  // namespace _0_Project::Scripts::Controllers

namespace Ombrask::Controllers {

class AnimalController;
class BaseBuildingController;
class CavemanCharacterController;
class CrowdController;
class WheatController;

class GoalPointer : public Engine::Component {
public:
    /// Placed by the chief and turned toward the goal each frame; its scale shows the fade.
    Engine::Ref<Engine::GameObject> GroundArrow;
    /// A widget kept at the screen's edge, turned toward a goal off screen.
    Engine::Ref<Engine::Image> EdgeArrow;
    /// How far from the chief the ground arrow stands, in metres.
    float ArrowDistance = 2.2f;

    /// What the arrows point at now (Kind None: nothing).
    const Goal& Current() const { return _goal; }
    /// The chief stands where the goal asks: in its building's zone, at the trunk, by
    /// the neutral or the patch, within spear's reach of the prey.
    bool Arrived() const { return _arrived; }
    /// How much the arrows show, in [0, 1]: 1 at full, less while the player is at it.
    float Shown() const { return _shown; }
    /// The edge arrow is up: the goal is off screen.
    bool OffScreen() const { return _offScreen; }

    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("GroundArrow", &GoalPointer::GroundArrow)
            .Field("EdgeArrow", &GoalPointer::EdgeArrow)
            .Field("ArrowDistance", &GoalPointer::ArrowDistance).Range(0, 100);
    }

private:
    void Refresh();
    void FindCrowd();
    void Choose();
    bool Doing() const;
    void PlaceArrows();

    // The scene's things, looked up when the scene starts.
    std::vector<Engine::Ref<_0_Project::Scripts::Controllers::TreeController>> _trees;
    std::vector<Engine::Ref<AnimalController>> _animals;
    std::vector<Engine::Ref<WheatController>> _wheat;
    std::vector<Engine::Ref<BaseBuildingController>> _buildings;
    std::vector<Engine::Ref<CavemanCharacterController>> _neutrals;
    std::vector<Engine::Ref<Ombrask::Pool::CollectablePool>> _pools;
    Engine::Ref<CrowdController> _crowd;
    Engine::Ref<_0_Project::Scripts::Controllers::HuntingController> _hunting;
    Engine::Ref<_0_Project::Scripts::Controllers::GatheringController> _gathering;
    float _refreshAt = -1;
    float _chooseAt = -1;

    // Scratch for the snapshot, kept so that a steady frame allocates nothing.
    std::vector<Engine::Vector3> _neutralAt, _treeAt, _preyAt, _wheatAt, _pickupAt;
    std::vector<GoalBuilding> _buildingViews;
    std::vector<BaseBuildingController*> _buildingOf;  // parallel to _buildingViews

    Goal _goal;
    BaseBuildingController* _goalBuilding = nullptr;  // valid until the next Choose
    float _preyReach = 5;
    bool _arrived = false;
    bool _offScreen = false;
    float _shown = 0;
};

}  // namespace Ombrask::Controllers

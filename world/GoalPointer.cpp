// The goal pointer's arrows (see GoalPointer.h).
#include "world/GoalPointer.h"

#include <algorithm>
#include <cmath>

#include "camp/BaseBuildingController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "world/AnimalController.h"
#include "world/CollectablePool.h"
#include "world/GatheringController.h"
#include "world/HuntingController.h"
#include "world/TreeController.h"
#include "world/WheatController.h"

namespace Ombrask::Controllers {

namespace {

using _0_Project::Scripts::Controllers::GatheringController;
using _0_Project::Scripts::Controllers::HuntingController;
using _0_Project::Scripts::Controllers::TreeController;
using Velkor::Common::ToolBox;

constexpr float kRefreshSeconds = 2.0f;   // a crowd made anew (after a revive) looked up again
constexpr float kChooseSeconds = 0.2f;    // the rule runs again
// The reaches are distances over the ground. Once the chief is within the one for his goal,
// PlaceArrows sets _arrived and the arrows dim to kFadedTo.
constexpr float kTrunkReach = 1.2f;       // chopping starts within 1.7 m of a trunk
constexpr float kNeutralReach = 1.0f;
constexpr float kWheatReach = 0.3f;
constexpr float kPickupReach = 0.4f;
constexpr float kBusySeconds = 1.0f;      // a chop or a throw this recent: the tribe is at it
constexpr float kFadedTo = 0.25f;         // how much the arrows show while the player is at it
// Going from fully shown to 0.25 takes 0.75 / 3, a quarter of a second.
constexpr float kFadePerSecond = 3.0f;
// The edge arrow keeps this far inside the screen, as fractions of its height: more at
// the top, where the counters are.
constexpr float kEdgeMargin = 0.07f;
// On a screen 1000 high the arrow stays 150 from the top and 70 from the other edges.
constexpr float kEdgeMarginTop = 0.15f;

// Height is left out, so a target on a slope or a raised pivot does not count as farther away.
float Flat(Engine::Vector3 a, Engine::Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Inactive ones too: a neutral, a building or a field shown later is already there.
template <class T>
void FindAll(std::vector<Engine::Ref<T>>& into) {
    into.clear();
    for (T* found : Engine::FindObjectsOfType<T>(true)) into.emplace_back(found);
}

// Campfire and Armory must match exactly, while anything beginning with "House" is a hut, so
// numbered houses share one role.
GoalBuilding::Role RoleOf(const BaseBuildingController& building) {
    if (building.BuildingId == "Campfire") return GoalBuilding::Role::Campfire;
    if (building.BuildingId == "Armory") return GoalBuilding::Role::Armory;
    if (building.BuildingId.starts_with("House")) return GoalBuilding::Role::Hut;
    return GoalBuilding::Role::Other;
}

// The building as the rule sees it: where its zone is and what its next level lacks.
GoalBuilding ViewOf(const BaseBuildingController& building, const Template::Data::DataGameState& state) {
    GoalBuilding view;
    view.Is = RoleOf(building);
    view.Position = building.GetTransform().Position();
    view.Level = building.CurrentLevel();
    const BuildingInteractionZoneController* zone = building.InteractionZone();
    // The zone replaces the building's own position, as arrival is judged by its InZone flag and
    // the arrow should lead there.
    if (zone) view.Position = zone->GetTransform().Position();
    const int level = building.CurrentLevel();
    // Leaves with Loadable and Lacks at their defaults: the building is still listed, but not as
    // one to bring resources to. The level test also comes before the level is used as an index
    // below.
    if (!zone || !zone->GetGameObject().ActiveInHierarchy() || level >= building.TopLevel()) return view;
    // The current level indexes the step that leads out of it: at level 0, entry 0 holds the price
    // of level 1.
    const auto& need = building.BuildingRequirements[static_cast<std::size_t>(level)];
    // The step waits for another building: until that one has the required level, this one is not
    // loadable.
    if (need.BuildAfter && state.GetBuildingLevel(need.BuildAfter->BuildingId) < need.BuildAfter->Level) return view;
    const auto& loaded = building.LoadedResources();
    view.Loadable = true;
    // What is already loaded is taken off, and never below 0: needing 10 with 4 loaded leaves 6,
    // with 12 loaded leaves 0.
    view.Lacks = {std::max(0, need.ResWood - loaded.ResWood), std::max(0, need.ResFood - loaded.ResFood),
                  std::max(0, need.ResSkins - loaded.ResSkins)};
    return view;
}

}  // namespace

// The order matters: Choose reads the lists that Refresh fills, and PlaceArrows reads the goal
// that Choose sets.
void GoalPointer::Start() {
    // Half the throwing radius, but at least 1.5: a radius of 8 gives 4, a radius of 2 gives 1.5.
    // Without the config _preyReach keeps its initial value.
    if (const auto* config = ToolBox::Has<Template::Configs::ConfigMain>() ? ToolBox::Get<Template::Configs::ConfigMain>() : nullptr)
        _preyReach = std::max(1.5f, config->SpearShotRadius * 0.5f);
    Refresh();
    Choose();
    PlaceArrows();
}

// Collects the world's objects once from Start; Update repeats only the FindCrowd part. The lists
// hold references, so Choose has to check each for objects that have gone or changed since.
void GoalPointer::Refresh() {
    FindAll(_trees);
    FindAll(_animals);
    FindAll(_wheat);
    FindAll(_buildings);
    FindAll(_pools);
    _neutrals.clear();
    for (CavemanCharacterController* caveman : Engine::FindObjectsOfType<CavemanCharacterController>(true))
        if (caveman->IsNeutral()) _neutrals.emplace_back(caveman);
    FindCrowd();
}

// Runs again while there is no crowd, and then at most once per kRefreshSeconds, because searching
// the scene every frame would be wasteful.
void GoalPointer::FindCrowd() {
    _crowd = Engine::FindObjectOfType<CrowdController>();
    _hunting = Engine::FindObjectOfType<HuntingController>();
    _gathering = Engine::FindObjectOfType<GatheringController>();
    _refreshAt = Engine::Time::GameTime() + kRefreshSeconds;
}

// Reduces the scene to plain positions and numbers in a snapshot, lets ChooseGoal decide on it,
// then turns the chosen building index back into an object. Each list is filled afresh, with
// objects that are of no use now left out.
void GoalPointer::Choose() {
    // Set before the early return, so a scene without a chief or game state also waits for the
    // next turn instead of retrying every frame.
    _chooseAt = Engine::Time::GameTime() + kChooseSeconds;
    // Goal and building are cleared together before anything can return, so an old building is not
    // left paired with a new goal.
    _goal = {};
    _goalBuilding = nullptr;
    CrowdController* crowd = _crowd.Get();
    const CavemanCharacterController* chief = crowd ? crowd->Chief() : nullptr;
    auto* state = ToolBox::Has<Template::Data::DataGameState>() ? ToolBox::Get<Template::Data::DataGameState>() : nullptr;
    const auto* config = ToolBox::Has<Template::Configs::ConfigMain>() ? ToolBox::Get<Template::Configs::ConfigMain>() : nullptr;
    if (!chief || !state || !config || config->MissionsList.empty()) return;

    GoalSnapshot snapshot;
    snapshot.Chief = chief->GetTransform().Position();
    _neutralAt.clear();
    // IsNeutral is asked again although Refresh already filtered by it, since a caveman may have
    // joined the tribe meanwhile. One already marked for destruction is skipped too.
    for (const auto& ref : _neutrals)
        if (const CavemanCharacterController* neutral = ref.Get();
            neutral && neutral->IsNeutral() && !neutral->GetGameObject().IsDestroyRequested() &&
            neutral->GetGameObject().ActiveInHierarchy())
            _neutralAt.push_back(neutral->GetTransform().Position());
    _treeAt.clear();
    // A tree with no wood left may still be standing in the scene, so its capacity is checked, not
    // just its existence.
    for (const auto& ref : _trees)
        if (const TreeController* tree = ref.Get(); tree && tree->WoodCapacity > 0 && tree->GetGameObject().ActiveInHierarchy())
            _treeAt.push_back(tree->GetTransform().Position());
    _preyAt.clear();
    for (const auto& ref : _animals)
        if (const AnimalController* animal = ref.Get(); animal && !animal->Dead() && animal->GetGameObject().ActiveInHierarchy())
            _preyAt.push_back(animal->GetTransform().Position());
    _wheatAt.clear();
    for (const auto& ref : _wheat)
        if (const WheatController* wheat = ref.Get(); wheat && !wheat->Gathered() && wheat->GetGameObject().ActiveInHierarchy())
            _wheatAt.push_back(wheat->GetTransform().Position());
    _pickupAt.clear();
    for (const auto& ref : _pools) {
        const Ombrask::Pool::CollectablePool* pool = ref.Get();
        // Meat goes into the stock by itself; skins and wood only at a caveman's touch.
        if (!pool || !pool->GetGameObject().ActiveInHierarchy() || pool->ResourceType == Ombrask::Pool::CollectablePool::ResType::MEAT) continue;
        // Inactive items are skipped, so only pickups now present in the scene can become goals.
        for (const Engine::Ref<Engine::GameObject>& item : pool->Pickups())
            if (const Engine::GameObject* pickup = item.Get(); pickup && pickup->ActiveInHierarchy()) {
                const Engine::Vector3 at = pickup->GetTransform().Position();
                // Put away under the ground after its gathering, or still up in the air.
                if (at.y >= -1.0f && at.y <= 2.5f) _pickupAt.push_back(at);
            }
    }
    // These two lists grow in step: the entry at an index in _buildingViews describes the building
    // at that index in _buildingOf. Adding to only one would send the arrow to the wrong building.
    _buildingViews.clear();
    _buildingOf.clear();
    for (const auto& ref : _buildings)
        if (BaseBuildingController* building = ref.Get(); building && building->GetGameObject().ActiveInHierarchy()) {
            _buildingViews.push_back(ViewOf(*building, *state));
            _buildingOf.push_back(building);
        }
    snapshot.Neutrals = _neutralAt;
    snapshot.Trees = _treeAt;
    snapshot.Prey = _preyAt;
    snapshot.Wheat = _wheatAt;
    snapshot.Pickups = _pickupAt;
    snapshot.Buildings = _buildingViews;
    snapshot.Wood = state->ResWood;
    snapshot.Food = state->ResFood;
    snapshot.Skins = state->ResSkins;
    // The tribe's size comes from the game state's list, not from the members present in the
    // scene.
    snapshot.Tribe = static_cast<int>(state->Crowd.size());
    snapshot.Room = state->GetMaxPeopleCount();
    snapshot.PeoplePrice = state->GetPeoplePrice();

    // A hunt is tested first and must be active; a gathering mission counts only when there is no
    // such hunt. With neither, the scene keeps its default and the people needed for the current
    // mission are filled in.
    if (const HuntingController* hunting = _hunting.Get(); hunting && hunting->GetGameObject().ActiveInHierarchy()) {
        snapshot.Scene = GoalScene::Hunt;
        snapshot.WoodTask = hunting->CurrentMission().MissionTask.Type == Template::Configs::ResType::Wood;
        snapshot.GoalReached = hunting->Finished();
    } else if (const GatheringController* gathering = _gathering.Get()) {
        snapshot.Scene = GoalScene::Harvest;
        snapshot.GoalReached = gathering->GoalReached();
    } else {
        snapshot.PeopleNeeded = config->GetMission(state->CurrentMission).Requirements.ResPeople;
    }
    _goal = ChooseGoal(snapshot);
    // The index is checked at both ends, so a goal without a building, such as one carrying -1,
    // leaves _goalBuilding null.
    if (_goal.Building >= 0 && _goal.Building < static_cast<int>(_buildingOf.size()))
        _goalBuilding = _buildingOf[static_cast<std::size_t>(_goal.Building)];
}

// Reads _arrived, so PlaceArrows has to settle that first. Work by any member counts, even while
// the chief himself stands outside the reach.
bool GoalPointer::Doing() const {
    if (_arrived) return true;
    const CrowdController* crowd = _crowd.Get();
    if (!crowd) return false;
    const float now = Engine::Time::GameTime();
    // Only chopping and throwing leave a time stamp to look at; the other goals rely on arrival
    // alone.
    const bool treeOrPrey = _goal.Kind == GoalKind::Tree || _goal.Kind == GoalKind::Prey;
    if (!treeOrPrey) return false;
    for (const auto& ref : crowd->Members)
        if (const CavemanCharacterController* member = ref.Get()) {
            const float last = _goal.Kind == GoalKind::Tree ? member->LastChopTime : member->LastShotTime;
            // A stamp of 0 is not taken as work; otherwise at game time 0.5 it would pass as
            // recent, since 0.5 - 0 is below 1.
            if (last > 0 && now - last < kBusySeconds) return true;
        }
    return false;
}

// The goal is chosen only every kChooseSeconds, but the arrows are placed each frame, so they keep
// up with the chief in between. The crowd lookup comes first so that a choice made in the same
// frame can use it.
void GoalPointer::Update() {
    const float now = Engine::Time::GameTime();
    if (!_crowd && now >= _refreshAt) FindCrowd();
    if (now >= _chooseAt) Choose();
    PlaceArrows();
}

void GoalPointer::PlaceArrows() {
    const CrowdController* crowd = _crowd.Get();
    const CavemanCharacterController* chief = crowd ? crowd->Chief() : nullptr;
    const bool any = chief && _goal.Kind != GoalKind::None;
    const Engine::Vector3 from = chief ? chief->GetTransform().Position() : Engine::Vector3(0);
    const float distance = any ? Flat(from, _goal.Target) : 0;

    // Cleared each frame; with no goal the switch is skipped, and a leftover true would make Doing
    // report work.
    _arrived = false;
    if (any) switch (_goal.Kind) {
            case GoalKind::Building:
            case GoalKind::Campfire: {
                // Buildings use the zone's own flag rather than a distance, so arrival agrees with
                // the zone whatever its size.
                const BuildingInteractionZoneController* zone = _goalBuilding ? _goalBuilding->InteractionZone() : nullptr;
                _arrived = zone && zone->InZone;
                break;
            }
            case GoalKind::Tree: _arrived = distance <= kTrunkReach; break;
            case GoalKind::Neutral: _arrived = distance <= kNeutralReach; break;
            case GoalKind::Wheat: _arrived = distance <= kWheatReach; break;
            case GoalKind::Pickup: _arrived = distance <= kPickupReach; break;
            case GoalKind::Prey: _arrived = distance <= _preyReach; break;
            case GoalKind::None: break;
        }
    // Hidden without a goal, dimmed while the player is at it, full otherwise. _shown moves
    // towards this value rather than jumping, so brief changes do not make the arrows flicker.
    const float wanted = !any ? 0.0f : Doing() ? kFadedTo : 1.0f;
    // Unscaled time lets the fade go on while game time is slowed or stopped.
    const float step = kFadePerSecond * Engine::Time::UnscaledDeltaTime();
    _shown = _shown < wanted ? std::min(wanted, _shown + step) : std::max(wanted, _shown - step);

    if (Engine::GameObject* arrow = GroundArrow.Get()) {
        // The distance test also guards the division below, which would fail with the chief
        // standing exactly on the target.
        const bool show = any && _shown > 0.01f && distance > 0.01f;
        arrow->SetActive(show);
        if (show) {
            // The height is zeroed and the length divided by is the ground distance, so this is a
            // level direction of length 1.
            const Engine::Vector3 toward = Engine::Vector3(_goal.Target.x - from.x, 0, _goal.Target.z - from.z) / distance;
            // Keeps the arrow from pointing past its goal: with an ArrowDistance of 2 and a target
            // 1.2 away it sits at 1.2.
            const float out = std::min(ArrowDistance, distance);
            Engine::Transform& transform = arrow->GetTransform();
            transform.SetPositionAndRotation(from + toward * out + Engine::Vector3(0, 0.12f, 0), Engine::Math::LookRotation(toward));
            // The ground arrow fades by shrinking; the edge arrow below fades by its alpha.
            transform.SetLocalScale(Engine::Vector3(_shown));
        }
    }

    // Reset before the early return, so the flag does not stay true from an earlier frame.
    _offScreen = false;
    Engine::Image* edge = EdgeArrow.Get();
    if (!edge) return;
    const Engine::Camera* camera = any ? Engine::Camera::Main() : nullptr;
    const Engine::Vector2 screen = Engine::Input::ScreenSize();
    if (camera && screen.x > 0 && screen.y > 0) {
        const Engine::Vector3 at = camera->WorldToScreenPoint(_goal.Target);
        const Engine::Vector2 centre = screen * 0.5f;
        Engine::Vector2 direction(at.x - centre.x, at.y - centre.y);
        if (at.z < 0) direction = -direction;  // behind the camera, x and y come mirrored
        // Behind the camera always counts as off screen, because the mirrored x and y may well
        // fall within the screen's bounds.
        _offScreen = at.z < 0 || at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y;
        // A target projected onto the centre gives no direction to follow, so the arrow then keeps
        // its last place and angle.
        if (_offScreen && glm::length(direction) > 1e-3f) {
            // Along the ray from the centre, to the margin of the screen's edge.
            const float margin = kEdgeMargin * screen.y;
            const float halfWidth = centre.x - margin;
            // A negative y points up, towards the counters, and takes the larger margin.
            const float halfHeight = centre.y - (direction.y < 0 ? kEdgeMarginTop * screen.y : margin);
            // The smaller ratio is the border the ray meets first. On 1600 by 1000 with a
            // direction of (1460, 100), the sides give 730 / 1460 = 0.5 and the bottom 430 / 100 =
            // 4.3, so 0.5 wins and the arrow lands at (1530, 550).
            const float scale = std::min(halfWidth / std::max(1e-3f, std::abs(direction.x)),
                                         halfHeight / std::max(1e-3f, std::abs(direction.y)));
            if (Engine::RectTransform* rect = edge->GetGameObject().GetComponent<Engine::RectTransform>())
                rect->SetScreenPosition(centre + direction * scale);
            // The sprite points up; the screen's y runs down.
            edge->Rotation = glm::degrees(std::atan2(direction.x, -direction.y));
        }
    }
    // Also reached without a goal or camera, where _offScreen is still false, so the arrow is
    // switched off at once rather than faded.
    edge->GetGameObject().SetActive(_offScreen);
    edge->Color.A = std::clamp(_shown, 0.0f, 1.0f);
}

}  // namespace Ombrask::Controllers

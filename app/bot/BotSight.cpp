// What the bot sees of the scene and of the stock.
#include "app/bot/BotSight.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camp/BaseBuildingController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/MissionCompleteDialog.h"
#include "camp/ReviveDialog.h"
#include "camp/UIController.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "crowd/Joystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/standins/AdOverlay.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/SaveNoticeDialog.h"
#include "world/AnimalController.h"
#include "world/CollectablePool.h"
#include "world/HuntingController.h"
#include "world/TreeController.h"

namespace Ombrask::App {

using Template::Configs::ConfigMain;
using Template::Configs::MissionType;
using Template::Configs::ResType;
using Template::Data::DataGameState;

namespace {

// Answers the bot's questions about the scene, the buildings' needs and the stock without changing
// any of them. RefreshLookups searches the scene now and then and keeps its finds in SceneLookups;
// the crowd, building, animal and pickup queries read from there, while buttons and trees are
// searched for on each call. What was found may be gone by the time it is used, so the queries
// check it again. StillNeeded gives the amounts that CanFeed and PaysInFull weigh against the
// stock. ZoneOf turns a building's zone into a flat box, and AroundZones steers round such boxes.
constexpr long long kLookupFrames = 120;

// Gives an empty reference when the scene has no such object, so callers must test it. With
// several, the first one found is taken.
template <class T>
Engine::Ref<T> FirstOf() {
    const std::vector<T*> found = Engine::FindObjectsOfType<T>(true);
    return found.empty() ? Engine::Ref<T>() : Engine::Ref<T>(found.front());
}

}  // namespace

// Distance over the ground, ignoring height: from (0, 5, 0) to (3, 0, 4) it is 5.
float Flat(Engine::Vector3 a, Engine::Vector3 b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }

// The three names are spelled like the keys of the report's counts by type, so change them
// together.
const char* TypeName(MissionType type) {
    switch (type) {
        case MissionType::HUNTING: return "HUNTING";
        case MissionType::GATHERING: return "GATHERING";
        case MissionType::WAR: return "WAR";
    }
    return "OTHER";
}

// A type outside the three cases counts as nothing in stock.
int Stock(const DataGameState& state, ResType type) {
    switch (type) {
        case ResType::Wood: return state.ResWood;
        case ResType::Food: return state.ResFood;
        case ResType::Skins: return state.ResSkins;
    }
    return 0;
}

// Asks Has first so that a missing configuration comes back as null, which callers must expect.
const ConfigMain* Config() { return Velkor::Common::ToolBox::Has<ConfigMain>() ? Velkor::Common::ToolBox::Get<ConfigMain>() : nullptr; }

// Rebuilds the whole cache or leaves it as it is. A scene change forces a rebuild, since the old
// scene's objects are of no more use.
void RefreshLookups(SceneLookups& lookups, long long frameNumber, bool sceneChanged) {
    const bool missing = !lookups.TheCrowd || !lookups.Stick;
    // With the crowd and stick at hand the cache serves 120 frames, two seconds at 60 a second.
    // While one is missing, the next line allows a new search after 10. Searched at frame 100, it
    // is searched again at 220 or at 110.
    if (!sceneChanged && !missing && frameNumber - lookups.FoundAt < kLookupFrames) return;
    if (!sceneChanged && missing && frameNumber - lookups.FoundAt < 10) return;
    // Set even if the search below finds nothing; otherwise the wait of 10 frames would not hold
    // and the scene would be searched on each call.
    lookups.FoundAt = frameNumber;
    lookups.Buildings.clear();
    for (Building* building : Engine::FindObjectsOfType<Building>(true)) lookups.Buildings.emplace_back(building);
    // Emptied first, so that a crowd that has lost its chief does not stay on. Of several with a
    // chief, the last one found is kept.
    lookups.TheCrowd = Engine::Ref<Crowd>();
    for (Crowd* crowd : Engine::FindObjectsOfType<Crowd>())
        if (crowd->Chief()) lookups.TheCrowd = crowd;
    lookups.Revive = FirstOf<_0_Project::Scripts::Controllers::UI::ReviveDialog>();
    lookups.Complete = FirstOf<_0_Project::Scripts::Controllers::UI::MissionCompleteDialog>();
    lookups.Hud = FirstOf<Ombrask::UI::UIController>();
    lookups.Notice = FirstOf<Template::Controllers::SaveNoticeDialog>();
    lookups.Animals.clear();
    for (auto* animal : Engine::FindObjectsOfType<Ombrask::Controllers::AnimalController>(true)) lookups.Animals.emplace_back(animal);
    lookups.Pools.clear();
    for (auto* pool : Engine::FindObjectsOfType<Ombrask::Pool::CollectablePool>(true)) lookups.Pools.emplace_back(pool);
    lookups.Cavemen.clear();
    for (auto* caveman : Engine::FindObjectsOfType<Ombrask::Controllers::CavemanCharacterController>(true))
        lookups.Cavemen.emplace_back(caveman);
    lookups.Hunting = FirstOf<_0_Project::Scripts::Controllers::HuntingController>();
    // Only a stick that is active in the scene counts; without one the reference stays empty,
    // which brings the next search forward.
    lookups.Stick = Engine::Ref<::Joystick>();
    for (::Joystick* stick : Engine::FindObjectsOfType<::Joystick>())
        if (stick->GetGameObject().ActiveInHierarchy()) lookups.Stick = stick;
}

// Checks the chief again, as he may have gone since the last refresh. A result that is not null
// therefore has a chief.
Crowd* TheCrowd(const SceneLookups& lookups) {
    Crowd* crowd = lookups.TheCrowd.Get();
    return crowd && crowd->Chief() ? crowd : nullptr;
}

// Finds a button by what it calls, not by its name or label. Hidden or disabled buttons are passed
// over, so the result can be tapped now. A null `root` searches the whole scene, otherwise just
// what lies below it.
Engine::Button* FindButton(std::string_view method, const Engine::GameObject* root) {
    for (Engine::Button* button : Engine::FindObjectsOfType<Engine::Button>()) {
        if (!button->IsShown() || !button->Interactable) continue;
        if (root && !button->GetTransform().IsChildOf(root->GetTransform())) continue;
        for (const Engine::ButtonCall& call : button->OnClick)
            if (call.Method == method) return button;
    }
    return nullptr;
}

// Null while no ad shows, and also while an ad shows but its close button cannot be pressed yet.
// The path must match the names of the overlay's objects.
Engine::Button* AdCloseButton() {
    const Engine::Vendor::AdOverlay* overlay = Engine::Vendor::AdOverlay::Instance();
    if (!overlay || !overlay->IsShowing()) return nullptr;
    const Engine::Transform* close = overlay->GetTransform().Find("AdCanvas/Close");
    Engine::Button* button = close ? close->GetGameObject().GetComponent<Engine::Button>() : nullptr;
    return button && button->IsShown() && button->Interactable ? button : nullptr;
}

// Null when no building in the cache has this id; one whose reference has gone empty is skipped.
Building* FindBuilding(const SceneLookups& lookups, std::string_view id) {
    for (const Engine::Ref<Building>& ref : lookups.Buildings)
        if (Building* building = ref.Get(); building && building->BuildingId == id) return building;
    return nullptr;
}

// No value means that nothing can be loaded here now: no active zone, top level reached, another
// building needed first, or people asked for. A value of three zeros is different: the building is
// open but has all its resources.
std::optional<Amounts> StillNeeded(const Building& building, const DataGameState& state) {
    const auto* zone = building.InteractionZone();
    if (!zone || !zone->GetGameObject().ActiveInHierarchy()) return std::nullopt;
    const int level = building.CurrentLevel();
    // Must come before the next line, which uses the level as an index: the entry at the current
    // level holds the cost of the step up from it.
    if (level >= building.TopLevel()) return std::nullopt;
    const auto& need = building.BuildingRequirements[static_cast<std::size_t>(level)];
    // If another building must be at level 2 first and stands at 1, this one cannot be fed yet.
    if (need.BuildAfter && state.GetBuildingLevel(need.BuildAfter->BuildingId) < need.BuildAfter->Level) return std::nullopt;
    // Amounts has no place for people, so a step that asks for them is not reported as a need.
    if (need.ResPeople > 0) return std::nullopt;
    const auto& loaded = building.LoadedResources();
    // Needing 50 wood with 20 loaded leaves 30; with 60 loaded it leaves 0, not -10.
    return Amounts{std::max(0, need.ResWood - loaded.ResWood), std::max(0, need.ResFood - loaded.ResFood),
                   std::max(0, need.ResSkins - loaded.ResSkins)};
}

// Dead animals may still be active in the scene, so being active is not enough.
bool AnyAnimal(const SceneLookups& lookups) {
    for (const auto* animal : Active(lookups.Animals))
        if (!animal->Dead()) return true;
    return false;
}

// Null when nothing suitable lies in reach. Distances are measured over the ground, and places in
// `avoid` rule out what lies near them.
const Engine::GameObject* NearestPickup(const SceneLookups& lookups, Engine::Vector3 from, float within,
                                        const std::vector<Engine::Vector3>& avoid) {
    using Ombrask::Pool::CollectablePool;
    const Engine::GameObject* nearest = nullptr;
    // Starts as the reach and shrinks to the best distance so far, so one comparison serves both
    // limits.
    float best = within;
    for (const CollectablePool* pool : Active(lookups.Pools)) {
        // Meat pools are skipped whole, so meat is not returned however near it lies.
        if (pool->ResourceType == CollectablePool::ResType::MEAT) continue;
        for (const Engine::Ref<Engine::GameObject>& ref : pool->Pickups()) {
            const Engine::GameObject* pickup = ref.Get();
            if (!pickup || !pickup->ActiveInHierarchy()) continue;
            const Engine::Vector3 at = pickup->GetTransform().Position();
            // Put away under the ground after its gathering, or still up in the air.
            if (at.y < -1.0f || at.y > 2.5f) continue;
            if (std::any_of(avoid.begin(), avoid.end(), [&](Engine::Vector3 a) { return Flat(a, at) < kGivenUpRadius; })) continue;
            // With "<=" a pickup exactly at the edge of the reach still counts, and of two equally
            // near the later one wins.
            if (const float distance = Flat(at, from); distance <= best) {
                best = distance;
                nearest = pickup;
            }
        }
    }
    return nearest;
}

// True as soon as one resource is both needed and in stock, even if it does not cover the need.
// Needing 10 wood and 5 food with 3 food in stock gives true, but false when food is to be kept.
bool CanFeed(const Amounts& need, const DataGameState& state, bool keepFood) {
    return (need.Wood > 0 && state.ResWood > 0) || (!keepFood && need.Food > 0 && state.ResFood > 0) ||
           (need.Skins > 0 && state.ResSkins > 0);
}

namespace {
constexpr float kZoneMargin = 0.7f;   // kept between the chief and a zone he walks round
// Twice kZoneMargin, so that a corner lies outside the widened box and the walk from one corner
// along a side to the next is not blocked by that box.
constexpr float kCornerOffset = 1.4f; // how far out of a zone's corner he aims
}  // namespace

// Measures the point along the box's own axes, which must have length 1. With a half width of 2
// and a margin of 0.7, a point 2.5 out along AxisX is inside and one 2.8 out is not. The edge
// counts as inside.
bool ZoneBox::Contains(Engine::Vector2 point, float margin) const {
    const Engine::Vector2 d = point - Center;
    return std::abs(glm::dot(d, AxisX)) <= Half.x + margin && std::abs(glm::dot(d, AxisZ)) <= Half.y + margin;
}

// True if the walk from `a` to `b` touches the box widened by `margin`. With a half size of 2 and
// no margin, going from x = -6 to 6 is within the x sides from t = 1/3 to 2/3; at z = 1 that is a
// crossing, at z = 5 it is not.
bool ZoneBox::Crosses(Engine::Vector2 a, Engine::Vector2 b, float margin) const {
    // The segment in the box's own frame, clipped against each pair of sides.
    const Engine::Vector2 start(glm::dot(a - Center, AxisX), glm::dot(a - Center, AxisZ));
    const Engine::Vector2 delta(glm::dot(b - a, AxisX), glm::dot(b - a, AxisZ));
    const Engine::Vector2 half = Half + Engine::Vector2(margin);
    // The share of the way at which the segment is inside, 0 at `a` and 1 at `b`. Starting with
    // this range leaves out crossings that lie beyond either end.
    float enter = 0;
    float leave = 1;
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to these sides would divide by nearly zero. It either runs outside
        // them the whole way or is not limited by them.
        if (std::abs(delta[axis]) < 1e-6f) {
            if (std::abs(start[axis]) > half[axis]) return false;
            continue;
        }
        float t0 = (-half[axis] - start[axis]) / delta[axis];
        float t1 = (half[axis] - start[axis]) / delta[axis];
        // Walking against the axis meets the far side first, so the two are put in order.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // The spans for the two axes do not overlap: the segment has left one pair of sides before
        // it enters the other.
        if (enter > leave) return false;
    }
    return true;
}

// No value when the building has no active zone or the zone has no box, so there is nothing to
// walk round.
std::optional<ZoneBox> ZoneOf(const Building& building) {
    const auto* zone = building.InteractionZone();
    if (!zone || !zone->GetGameObject().ActiveInHierarchy()) return std::nullopt;
    const auto* box = zone->GetGameObject().GetComponent<Engine::BoxCollider>();
    if (!box) return std::nullopt;
    const Engine::Transform& transform = zone->GetTransform();
    // The collider's centre is in local coordinates, so it goes through the transform before the
    // height is dropped.
    const Engine::Vector3 center = transform.TransformPoint(box->Center);
    const Engine::Vector3 right = transform.Right();
    const Engine::Vector3 forward = transform.Forward();
    ZoneBox result;
    result.Center = {center.x, center.z};
    // Dropping the height shortens a tilted axis. Contains and Crosses need unit axes, so both are
    // brought back to length 1.
    result.AxisX = glm::normalize(Engine::Vector2(right.x, right.z));
    result.AxisZ = glm::normalize(Engine::Vector2(forward.x, forward.z));
    const Engine::Vector3 scale = transform.LossyScale();
    // Size is the full width, hence the half; a mirrored object has a negative scale, hence the
    // absolute value. A size of 4 at scale 1.5 gives 3.
    result.Half = Engine::Vector2(box->Size.x * std::abs(scale.x), box->Size.z * std::abs(scale.z)) * 0.5f;
    return result;
}

// Gives the next point to walk to, not a whole path: `to` itself when the way is free, otherwise a
// corner of the nearest zone in the way.
Engine::Vector2 AroundZones(Engine::Vector2 from, Engine::Vector2 to, const std::vector<ZoneBox>& zones) {
    const ZoneBox* blocking = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (const ZoneBox& zone : zones) {
        // A zone he stands in or is heading for is no obstacle, or he could neither leave nor
        // reach it. Half the margin is used for the start, as in the corner test below, so he
        // begins outside the box that test uses.
        if (zone.Contains(from, kZoneMargin * 0.5f) || zone.Contains(to)) continue;
        if (!zone.Crosses(from, to, kZoneMargin)) continue;
        // Nearest by the zone's centre. Zones behind it are left for a later call.
        if (const float distance = glm::length(zone.Center - from); distance < nearest) {
            nearest = distance;
            blocking = &zone;
        }
    }
    if (!blocking) return to;
    // Round the box by its corners: of those the chief can walk to straight, the one
    // that makes the way to `to` shortest.
    Engine::Vector2 best = to;
    // If no corner qualifies, `best` is still `to` and he walks straight on.
    float bestLength = std::numeric_limits<float>::infinity();
    for (const float sx : {-1.0f, 1.0f})
        for (const float sz : {-1.0f, 1.0f}) {
            // The signs pick one of the four corners, pushed outward along both axes. With a half
            // size of 2 it lies 3.4 from the centre on each.
            const Engine::Vector2 corner = blocking->Center + blocking->AxisX * sx * (blocking->Half.x + kCornerOffset) +
                                           blocking->AxisZ * sz * (blocking->Half.y + kCornerOffset);
            // The corner he stands at is behind him.
            if (glm::length(corner - from) < kCornerOffset * 0.5f || blocking->Crosses(from, corner, kZoneMargin * 0.5f))
                continue;
            // The second leg is taken as a straight line, even where the box is still in its way.
            const float length = glm::length(corner - from) + glm::length(to - corner);
            if (length < bestLength) {
                bestLength = length;
                best = corner;
            }
        }
    return best;
}

// A tree with no wood left does not count, although it still stands in the scene.
bool AnyTree() {
    for (const auto* tree : Engine::FindObjectsOfType<_0_Project::Scripts::Controllers::TreeController>())
        if (tree->WoodCapacity > 0) return true;
    return false;
}

// Each of the three must be reached; a goal of 0 is met by an empty stock.
bool Holds(const DataGameState& state, const Amounts& goal) {
    return state.ResWood >= goal.Wood && state.ResFood >= goal.Food && state.ResSkins >= goal.Skins;
}

// The stock must cover the need and still leave `kept` behind. Needing 30 wood and keeping 20
// takes 50 in stock; 49 is not enough.
bool PaysInFull(const Amounts& need, const DataGameState& state, const Amounts& kept) {
    return need.Wood + kept.Wood <= state.ResWood && need.Food + kept.Food <= state.ResFood &&
           need.Skins + kept.Skins <= state.ResSkins;
}

}  // namespace Ombrask::App

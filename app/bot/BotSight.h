// What the bot sees: the scene's buildings, tribe, dialogs and stick, looked up
// every couple of seconds instead of every frame; the buttons a finger could tap;
// and the sums of the stock against what a building still asks for. Reading only:
// nothing here changes the game.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "state/ConfigEnums.h"

class Joystick;

namespace Engine {
class Button;
class GameObject;
}  // namespace Engine
namespace Template::Configs {
class ConfigMain;
}
namespace Template::Controllers {
class SaveNoticeDialog;
}
namespace Template::Data {
class DataGameState;
}
namespace Ombrask::Controllers {
class AnimalController;
class BaseBuildingController;
class CavemanCharacterController;
class CrowdController;
}  // namespace Ombrask::Controllers
namespace Ombrask::Pool {
class CollectablePool;
}
namespace _0_Project::Scripts::Controllers {
class HuntingController;
}
namespace Ombrask::UI {
class UIController;
}
namespace _0_Project::Scripts::Controllers::UI {
class MissionCompleteDialog;
class ReviveDialog;
}  // namespace _0_Project::Scripts::Controllers::UI

namespace Ombrask::App {

using Building = Ombrask::Controllers::BaseBuildingController;
using Crowd = Ombrask::Controllers::CrowdController;

// What the bot looks up in a scene, found again every couple of seconds: searching
// the whole scene every frame would cost more than the game's own frame.
struct SceneLookups {
    std::vector<Engine::Ref<Building>> Buildings;
    Engine::Ref<Crowd> TheCrowd;
    Engine::Ref<_0_Project::Scripts::Controllers::UI::ReviveDialog> Revive;
    Engine::Ref<_0_Project::Scripts::Controllers::UI::MissionCompleteDialog> Complete;
    Engine::Ref<Ombrask::UI::UIController> Hud;
    Engine::Ref<Template::Controllers::SaveNoticeDialog> Notice;
    Engine::Ref<::Joystick> Stick;
    // What a decision looks through a few times a second: the animals, the pickups'
    // pools, the cavemen (the neutrals among them) and a hunt's controller. Members
    // bought since the last look join at the next.
    std::vector<Engine::Ref<Ombrask::Controllers::AnimalController>> Animals;
    std::vector<Engine::Ref<Ombrask::Pool::CollectablePool>> Pools;
    std::vector<Engine::Ref<Ombrask::Controllers::CavemanCharacterController>> Cavemen;
    Engine::Ref<_0_Project::Scripts::Controllers::HuntingController> Hunting;
    long long FoundAt = -1000000;
};

/// Finds the scene's objects again when the scene changed, every couple of seconds,
/// and every few frames while the tribe or the stick is still missing.
void RefreshLookups(SceneLookups& lookups, long long frameNumber, bool sceneChanged);
/// The crowd that has a chief, or null.
Crowd* TheCrowd(const SceneLookups& lookups);
/// The building with that id, or null.
Building* FindBuilding(const SceneLookups& lookups, std::string_view id);
/// The component when its object is shown, else null.
template <class T>
T* Shown(const Engine::Ref<T>& ref) {
    T* found = ref.Get();
    return found && found->GetGameObject().ActiveInHierarchy() ? found : nullptr;
}
/// Each live component of the list whose object is active, in the list's order.
template <class T>
std::vector<T*> Active(const std::vector<Engine::Ref<T>>& refs) {
    std::vector<T*> active;
    active.reserve(refs.size());
    for (const Engine::Ref<T>& ref : refs)
        if (T* found = ref.Get(); found && found->GetGameObject().ActiveInHierarchy()) active.push_back(found);
    return active;
}
/// A shown, pressable button whose click calls `method`, under `root` when given.
Engine::Button* FindButton(std::string_view method, const Engine::GameObject* root = nullptr);

/// The close button of the full-screen ad, or null while none can be pressed.
Engine::Button* AdCloseButton();
/// The scene's ConfigMain, or null while none is registered.
const Template::Configs::ConfigMain* Config();
/// The distance on the ground, ignoring height, in world units.
float Flat(Engine::Vector3 a, Engine::Vector3 b);
/// "HUNTING", "GATHERING" or "WAR".
const char* TypeName(Template::Configs::MissionType type);
/// The stock of one resource.
int Stock(const Template::Data::DataGameState& state, Template::Configs::ResType type);
/// Targets within this flat distance of a given-up point are left alone, in metres.
constexpr float kGivenUpRadius = 0.75f;

/// Whether any animal of the scene still lives.
bool AnyAnimal(const SceneLookups& lookups);
/// Whether any tree of the scene still has wood.
bool AnyTree();
/// The nearest pickup lying on the ground that adds to the stock when a caveman
/// touches it (wood or a skin; meat adds nothing), no farther than `within` from
/// `from`, and not within kGivenUpRadius of a point of `avoid`; null when there is none.
const Engine::GameObject* NearestPickup(const SceneLookups& lookups, Engine::Vector3 from, float within,
                                        const std::vector<Engine::Vector3>& avoid = {});

struct Amounts {
    int Wood = 0;
    int Food = 0;
    int Skins = 0;
};
/// What the building's next level still asks for, or nothing when it cannot be loaded
/// now (locked, at the top, waiting on another building, or wanting people).
std::optional<Amounts> StillNeeded(const Building& building, const Template::Data::DataGameState& state);
/// A building's zone seen from above: a box turned with the building.
struct ZoneBox {
    Engine::Vector2 Center{0};
    Engine::Vector2 Half{0};        // half extents along the box's own axes
    Engine::Vector2 AxisX{1, 0};    // the box's axes on the ground, unit length
    Engine::Vector2 AxisZ{0, 1};
    bool Contains(Engine::Vector2 point, float margin = 0) const;
    /// Whether the segment from `a` to `b` passes within `margin` of the box.
    bool Crosses(Engine::Vector2 a, Engine::Vector2 b, float margin) const;
};
/// The zone of a building as it stands, or nothing when it has none shown.
std::optional<ZoneBox> ZoneOf(const Building& building);
/// Where to head for on the way from `from` to `to` so as to keep out of `zones`
/// (walking through one would load the building with the stock): `to` itself when
/// the way is clear, else the corner of the nearest zone in the way that the chief can
/// walk to straight and that makes the way to `to` shortest. A zone around `from` or
/// `to` is not avoided.
Engine::Vector2 AroundZones(Engine::Vector2 from, Engine::Vector2 to, const std::vector<ZoneBox>& zones);

/// Whether the stock holds at least `goal` of every resource.
bool Holds(const Template::Data::DataGameState& state, const Amounts& goal);
/// Whether one loading step would move something: a resource both short and in stock
/// (food left out when `keepFood`).
bool CanFeed(const Amounts& need, const Template::Data::DataGameState& state, bool keepFood);
/// Whether the stock pays all that is still needed and keeps `kept` besides.
bool PaysInFull(const Amounts& need, const Template::Data::DataGameState& state, const Amounts& kept = {});

}  // namespace Ombrask::App

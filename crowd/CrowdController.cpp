// The tribe: creation from the saved crowd, membership, the per-frame steering of the
// chief and the formation, and deaths.
#include "crowd/CrowdController.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "crowd/CavemanCharacterController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/Instantiate.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/VirtualCamera.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"

namespace Ombrask::Controllers {

using Velkor::Common::ToolBox;

namespace {
// Multiplies the formation's local scale once per member added, the rebuild in Start included, so
// it compounds: from scale 1, ten members bring it to about 0.85.
constexpr float kFormationShrink = 0.984f;
// Distance covered in one frame, not a speed: at 50 frames a second a member must move faster than
// 0.5 units a second to count as running.
constexpr float kRunningStep = 0.01f;

// Shared by all crowds, and read only in Awake, so a later UseScans call does not change the scans
// of a crowd that is already awake.
CrowdScanFactory choppingScanFactory = nullptr;
CrowdScanFactory huntingScanFactory = nullptr;
}  // namespace

void CrowdController::UseScans(CrowdScanFactory chopping, CrowdScanFactory hunting) {
    choppingScanFactory = chopping;
    huntingScanFactory = hunting;
}

CavemanCharacterController* CrowdController::Chief() const {
    return Members.empty() ? nullptr : Members.front().Get();
}

// The order matters: the placeholders placed in the scene are still in Members while the scans
// wake and the start position is read, and only then are they destroyed. Start later fills the
// emptied list from the saved crowd.
void CrowdController::Awake() {
    _configMain = ToolBox::Get<Template::Configs::ConfigMain>();
    if (auto* settings = ToolBox::Get<Template::Configs::GameSettings>())
        if (Engine::GameObject* prefab = settings->DeathParticleSystemPrefab.Get())
            _deathPS = Engine::Instantiate(*prefab);

    // A factory that was not set leaves its pointer null, which is why each later use of a scan
    // tests the pointer first.
    if (choppingScanFactory) _choppingScan = choppingScanFactory();
    if (huntingScanFactory) _huntingScan = huntingScanFactory();
    if (_choppingScan) _choppingScan->Awake(*this);
    if (_huntingScan) _huntingScan->Awake(*this);

    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    if (_gameState && _gameState->Crowd.empty()) {
        // A tribe is never empty: the chief comes back alone.
        _gameState->Crowd.push_back(0);
        _gameState->LostUnits -= 1;
    }
    // Seeds the last known positions that MoveMember compares against, so this has to run while
    // the placeholders still exist.
    for (std::size_t i = 0; i < Members.size() && i < _pos.size(); ++i)
        if (CavemanCharacterController* placeholder = Members[i].Get())
            _pos[i] = placeholder->GetTransform().Position();
    // Moving the formation here decides where Start creates the members, because CreateMember asks
    // the formation for its slot positions.
    if (const std::optional<Engine::Vector3> start = StartPosition()) {
        _pos[0] = *start;
        if (GroupTargetsController) GroupTargetsController->GetTransform().SetPosition(*start);
    }
    for (auto& placeholder : Members)
        if (placeholder) Engine::Destroy(placeholder->GetGameObject());
    // Without this the placeholders would still take up the first indexes, and index 0 has to go
    // to the first rebuilt member, the chief.
    Members.clear();
}

std::optional<Engine::Vector3> CrowdController::StartPosition() const {
    const bool gathered = _gameState && _gameState->AllNeutralUnitsCollected();
    // When the neutrals are gathered but GatheredStart is empty, control falls through to the
    // placeholder chief's place.
    if (gathered && GatheredStart) return GatheredStart->GetTransform().Position();
    if (!Members.empty() && Members.front()) return Members.front()->GetTransform().Position();
    return std::nullopt;
}

void CrowdController::Start() {
    Joystick = Engine::FindObjectOfType<::Joystick>();
    if (_gameState) {
        // Saved order becomes member order, so the first entry that can be built leads the tribe.
        // An entry without a usable template is skipped here but stays in the saved crowd.
        for (int id : _gameState->Crowd) {
            const Engine::GameObject* prefab = PrefabFor(id);
            if (!prefab) continue;
            CavemanCharacterController* member = AddMember(*prefab);
            // The save keeps the id it had; the member's death must take out that entry.
            if (member && member->PrefabId() != id) _replacedIds.push_back({member->GetGameObject(), id});
        }
        // Counts saved entries rather than built members; HandleSignal reports this number as the
        // lost units when the game ends.
        _nStartUnits = static_cast<int>(_gameState->Crowd.size());
    }
    if (_choppingScan) _choppingScan->Start(*this);
    if (_huntingScan) _huntingScan->Start(*this);
}

// Both an id out of range and an empty template reference lead to the fallback. With five
// templates, id 7 gives template 1; with a single template it gives template 0; with none the
// result is null and Start skips the entry.
const Engine::GameObject* CrowdController::PrefabFor(int id) const {
    if (!_configMain) return nullptr;
    const auto& prefabs = _configMain->CharacterPrefabs;
    if (id >= 0 && id < static_cast<int>(prefabs.size()) && prefabs[static_cast<std::size_t>(id)])
        return prefabs[static_cast<std::size_t>(id)].Get();
    // A save from another version of the game: keep the member with a look we have.
    const int fallback = prefabs.size() > 1 ? 1 : 0;
    Engine::Debug::LogWarning(fmt::format("Crowd: the saved member template {0} does not exist; template {1} is used",
                                          id, fallback));
    if (fallback < static_cast<int>(prefabs.size())) return prefabs[static_cast<std::size_t>(fallback)].Get();
    return nullptr;
}

bool CrowdController::HasRoomForMember() const {
    const int slots = GroupTargetsController ? GroupTargetsController->SlotCount() : 0;
    // Without a formation there are 0 slots, so nobody can be added. With 120 slots the limit is
    // still 100, the size of _pos.
    return static_cast<int>(Members.size()) < std::min(slots, kMaxMembers);
}

CavemanCharacterController* CrowdController::CreateMember(const Engine::GameObject& prefab) {
    if (!HasRoomForMember()) {
        Engine::Debug::LogWarning(fmt::format("Crowd: no free formation slot for a member of '{0}'; none is added",
                                              prefab.Name()));
        return nullptr;
    }
    // HasRoomForMember returned true, so GroupTargetsController is set. The member count is the
    // index the newcomer is about to get: with three members, indexes 0 to 2 are taken and it
    // appears at slot 3.
    const Engine::Vector3 slot = GroupTargetsController->SlotPosition(static_cast<int>(Members.size()));
    Engine::GameObject& created = Engine::Instantiate(prefab, slot, Engine::Math::Identity(), &GetTransform());
    auto* caveman = created.GetComponent<CavemanCharacterController>();
    if (!caveman) {
        Engine::Debug::LogWarning(fmt::format("Crowd: the template '{0}' has no CavemanCharacterController", prefab.Name()));
        Engine::Destroy(created);
    }
    return caveman;
}

CavemanCharacterController* CrowdController::AddMember(const Engine::GameObject& prefab) {
    CavemanCharacterController* caveman = CreateMember(prefab);
    // Passes false because the caller, Start, is walking the saved crowd itself: the entry for
    // this member is already in it.
    if (caveman) AddMember(*caveman, false);
    return caveman;
}

CavemanCharacterController* CrowdController::AddRandomMember(bool updateGameState) {
    if (!_configMain || _configMain->CharacterPrefabs.empty()) return nullptr;
    const int count = static_cast<int>(_configMain->CharacterPrefabs.size());
    // Never the chief's template, unless it is the only one there is.
    const int index = count > 1 ? Engine::Random::Range(1, count) : 0;
    const Engine::GameObject* prefab = _configMain->CharacterPrefabs[static_cast<std::size_t>(index)].Get();
    if (!prefab) return nullptr;
    CavemanCharacterController* caveman = CreateMember(*prefab);
    if (caveman && !AddMember(*caveman, updateGameState)) return nullptr;
    return caveman;
}

// Both refusals come before the first change, so a caveman that is turned away keeps its parent
// and leaves the list, the saved state and the formation's scale untouched.
bool CrowdController::AddMember(CavemanCharacterController& newCaveman, bool updateGameState) {
    if (IsMember(newCaveman.GetGameObject())) {
        // Listed twice, it would walk to two slots and count twice in the saved crowd.
        Engine::Debug::LogWarning(fmt::format("Crowd: '{0}' is a member already; it is not added again",
                                              newCaveman.GetGameObject().Name()));
        return false;
    }
    if (!HasRoomForMember()) {
        Engine::Debug::LogWarning(fmt::format("Crowd: no free formation slot for '{0}'; it does not join",
                                              newCaveman.GetGameObject().Name()));
        return false;
    }
    newCaveman.GetTransform().SetParent(&GetTransform(), true);
    Members.emplace_back(newCaveman);
    if (updateGameState && _gameState) _gameState->AddMember(newCaveman.PrefabId(), true);
    if (GroupTargetsController) {
        Engine::Transform& formation = GroupTargetsController->GetTransform();
        formation.SetLocalScale(formation.LocalScale() * kFormationShrink);
    }
    ToolBox::Signals().Send(Template::SignalUIOnGameStateChanged{});
    // Has to follow the insertion into Members: for the first member added, Chief() would
    // otherwise still be null and the camera would not be set.
    SetCameraToChief();
    return true;
}

bool CrowdController::IsMember(const Engine::GameObject& caveman) const {
    // Identity is the game object's address, not its name or template, so two cavemen of one
    // template stay distinct. References to destroyed members are skipped.
    return std::any_of(Members.begin(), Members.end(),
                       [&](const auto& member) { return member && &member->GetGameObject() == &caveman; });
}

void CrowdController::SetCameraToChief() {
    CavemanCharacterController* chief = Chief();
    Engine::VirtualCamera* camera = Engine::FindObjectOfType<Engine::VirtualCamera>();
    if (!chief || !camera) return;
    camera->SetFollow(&chief->GetTransform());
    camera->SetLookAt(&chief->GetTransform());
}

void CrowdController::Update() {
    if (!Chief()) return;
    // Done before the chief moves, so the slots handed out this frame surround the place where the
    // chief ended the last one.
    if (GroupTargetsController) GroupTargetsController->GetTransform().SetPosition(Chief()->GetTransform().Position());
    if (ChopingEnabled && _choppingScan) _choppingScan->BeginFrame(*this);
    if (ShootingEnabled && _huntingScan) _huntingScan->BeginFrame(*this);
    for (std::size_t i = 0; i < Members.size(); ++i) {
        CavemanCharacterController* member = Members[i].Get();
        if (!member) continue;  // destroyed from outside; dropped below
        if (member->IsDead()) {
            // Only noted here and erased after the loop, because erasing now would shift the
            // indexes that choose slots. A member that dies after this check in its own turn is
            // collected in the next frame.
            _deadCavemen.push_back(Members[i]);
            continue;
        }
        const int index = static_cast<int>(i);
        MoveMember(*member, index);
        if (ChopingEnabled && _choppingScan) _choppingScan->Scan(*this, *member, index);
        if (ShootingEnabled && _huntingScan) _huntingScan->Scan(*this, *member, index);
    }
    const auto before = Members.size();
    // The survivors keep their order and close the gap: if member 1 of four dies, members 2 and 3
    // become 1 and 2 and walk to those slots. If member 0 dies, the next one becomes chief.
    std::erase_if(Members, [&](const Engine::Ref<CavemanCharacterController>& member) {
        return !member || std::find(_deadCavemen.begin(), _deadCavemen.end(), member) != _deadCavemen.end();
    });
    _deadCavemen.clear();
    // A removal may have changed the chief, so the camera is pointed again; the size check avoids
    // searching the scene for the camera in each frame.
    if (Members.size() != before && Chief()) SetCameraToChief();
}

// The chief is driven directly by the stick, while the others get a destination and walk there
// through their agents. Both then share the same running check, which looks at the distance really
// covered instead of the order given.
void CrowdController::MoveMember(CavemanCharacterController& member, int membersId) {
    Engine::Animator* animator = member.Animator();
    ::Joystick* joystick = Joystick.Get();
    if (!joystick) {
        if (animator) animator->SetBool("isRunning", false);
        return;
    }
    Engine::NavMeshAgent* agent = member.Agent();
    if (membersId == 0) {
        const Engine::Vector3 direction(joystick->Horizontal(), 0, joystick->Vertical());
        // A zero direction has no heading to turn to, so a released stick leaves the chief facing
        // the way it last went.
        if (direction != Engine::Vector3(0)) member.GetTransform().SetRotation(Engine::Math::LookRotation(direction));
        // Stick values become x and z on the ground. With the stick fully forward, an agent Speed
        // of 5 and a 0.02 s frame, the step is 0.93 * 5 * 0.02 = 0.093 units.
        if (agent)
            agent->Walk(direction * (MagicSpeedModifier * agent->Speed * Engine::Time::DeltaTime()));
    } else if (!ChiefIsChoping && agent && GroupTargetsController) {
        agent->SetDestination(GroupTargetsController->SlotPosition(membersId));
    }
    const std::size_t slot = static_cast<std::size_t>(membersId);
    if (slot >= _pos.size()) return;
    const Engine::Vector3 now = member.GetTransform().Position();
    if (animator) animator->SetBool("isRunning", Engine::Math::Distance(_pos[slot], now) > kRunningStep);
    _pos[slot] = now;
}

// Example: saved id 7 was rebuilt with template 1. Its death signal carries 1, but the entry to
// remove from the saved crowd is 7; taking out a 1 would remove another member's entry.
int CrowdController::SavedIdOf(const Template::SignalCavemanDeath& signal) {
    if (!signal.Caveman) return signal.PrefabId;
    auto found = std::find_if(_replacedIds.begin(), _replacedIds.end(),
                              [&](const ReplacedId& entry) { return entry.Caveman == signal.Caveman; });
    if (found == _replacedIds.end()) return signal.PrefabId;
    // Copied before the erase, which invalidates the iterator.
    const int savedId = found->SavedId;
    _replacedIds.erase(found);
    return savedId;
}

void CrowdController::HandleSignal(Template::SignalCavemanDeath signal) {
    // A neutral caveman's death is not the tribe's loss.
    if (signal.Caveman && !IsMember(*signal.Caveman)) return;
    if (Engine::GameObject* effect = _deathPS.Get()) {
        effect->GetTransform().SetPosition(signal.Pos + Engine::Vector3(0, 1, 0));
        if (auto* burst = effect->GetComponentInChildren<Engine::ParticleBurst>()) burst->Play();
    }
    const int savedId = SavedIdOf(signal);
    if (_gameState) {
        auto& crowd = _gameState->Crowd;
        auto found = std::find(crowd.begin(), crowd.end(), savedId);
        // Removes a single entry, since members may share a template: {0, 2, 2, 3} with id 2
        // becomes {0, 2, 3}.
        if (found != crowd.end()) crowd.erase(found);
    }
    ToolBox::Signals().Send(Template::SignalUIOnGameStateChanged{});
    // Dead members can still be listed until the next Update, so an empty list cannot serve as the
    // test for the end of the game.
    const bool anyAlive = std::any_of(Members.begin(), Members.end(),
                                      [](const auto& member) { return member && !member->IsDead(); });
    if (anyAlive) return;
    // Set before SignalGameOver goes out, so its receivers already find the flag in the state.
    if (_gameState) _gameState->NeedToShowRevive = true;
    Template::SignalGameOver over;
    over.nLostUnits = _nStartUnits;
    if (_configMain && _gameState) over.mission = _configMain->GetMission(_gameState->CurrentMission);
    ToolBox::Signals().Send(over);
}

}  // namespace Ombrask::Controllers

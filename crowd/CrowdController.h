// CrowdController: the player's tribe in a game scene. Each frame it steers the chief
// (member 0) with the on-screen joystick, sends every other member to its formation
// slot, runs the chopping and hunting scans for each living member, and drops the
// members that died. It rebuilds the crowd from the saved state at start, grows when
// members are bought or neutral cavemen join, and announces the end of the game when
// the last member dies.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "crowd/CrowdScan.h"
#include "crowd/GroupTargetsController.h"
#include "crowd/Joystick.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Signals.h"

namespace Template::Configs {
class ConfigMain;
}
namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Controllers {

class CavemanCharacterController;

class CrowdController : public Velkor::Controllers::SignalReceiver,
                        public Velkor::Common::IReceive<Template::SignalCavemanDeath> {
public:
    /// The most members a crowd holds (the recorded positions' size).
    static constexpr int kMaxMembers = 100;

    Engine::Ref<::Joystick> Joystick;
    std::vector<Engine::Ref<CavemanCharacterController>> Members;
    Engine::Ref<::GroupTargetsController> GroupTargetsController;
    bool ChopingEnabled = true;
    bool ShootingEnabled = true;
    Engine::Ref<Engine::GameObject> _deathPS;
    /// Where the tribe starts once every neutral caveman of the save has joined (back
    /// from a mission, next to the camp's campfire); empty, or before then, the tribe
    /// starts where its placeholder chief stands.
    Engine::Ref<Engine::GameObject> GatheredStart;
    /// Whether the chief stands at a tree, set by the chopping scan each frame; the
    /// other members then keep to their trees instead of their formation slots.
    bool ChiefIsChoping = false;

    /// The scans every crowd runs for each living member after moving it: chopping
    /// while `ChopingEnabled`, hunting while `ShootingEnabled`. Set once at start-up,
    /// before a scene loads; a crowd made before it, or with a null factory, only walks.
    static void UseScans(CrowdScanFactory chopping, CrowdScanFactory hunting);

    /// Member 0, or null for an empty crowd.
    CavemanCharacterController* Chief() const;
    int NStartUnits() const { return _nStartUnits; }

    /// Creates a member from a template at the next formation slot.
    CavemanCharacterController* AddMember(const Engine::GameObject& prefab);
    /// Takes a caveman into the crowd (a neutral one that joins, or a new one).
    /// Refused with a warning, changing nothing, when the caveman is a member already
    /// or no formation slot is free.
    bool AddMember(CavemanCharacterController& newCaveman, bool updateGameState);
    /// Creates a member of a random template other than the chief's.
    CavemanCharacterController* AddRandomMember(bool updateGameState);
    /// Whether one more member fits the formation (and the crowd's limit).
    bool HasRoomForMember() const;
    /// Points the scene's follow camera at the chief.
    void SetCameraToChief();

    void HandleSignal(Template::SignalCavemanDeath signal) override;

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("Members", &CrowdController::Members)
            .Field("GroupTargetsController", &CrowdController::GroupTargetsController)
            .Field("GatheredStart", &CrowdController::GatheredStart)
            .Field("ChopingEnabled", &CrowdController::ChopingEnabled)
            .Field("ShootingEnabled", &CrowdController::ShootingEnabled);
    }

private:
    /// Where the tribe starts in this scene: `GatheredStart` once the neutrals have
    /// joined, else the placeholder chief's place; none without either (the
    /// formation stays where it stands).
    std::optional<Engine::Vector3> StartPosition() const;
    void MoveMember(CavemanCharacterController& member, int membersId);
    /// A template of `ConfigMain.CharacterPrefabs`; an unknown id falls back (with a warning).
    const Engine::GameObject* PrefabFor(int id) const;
    CavemanCharacterController* CreateMember(const Engine::GameObject& prefab);
    bool IsMember(const Engine::GameObject& caveman) const;

    /// A member rebuilt from a saved template id that names no template (it wears a
    /// stand-in's look): the id of its own entry in the saved crowd.
    struct ReplacedId {
        Engine::Ref<Engine::GameObject> Caveman;
        int SavedId = 0;
    };
    /// The saved crowd's id that `signal`'s member stands for: its own entry's id when
    /// it was rebuilt from a replaced id (forgotten then), else its template's.
    int SavedIdOf(const Template::SignalCavemanDeath& signal);

    float MagicSpeedModifier = 0.93f;
    std::array<Engine::Vector3, kMaxMembers> _pos{};
    std::unique_ptr<CrowdScan> _choppingScan;
    std::unique_ptr<CrowdScan> _huntingScan;
    Template::Data::DataGameState* _gameState = nullptr;
    Template::Configs::ConfigMain* _configMain = nullptr;
    int _nStartUnits = 0;
    std::vector<Engine::Ref<CavemanCharacterController>> _deadCavemen;
    std::vector<ReplacedId> _replacedIds;
};

}  // namespace Ombrask::Controllers

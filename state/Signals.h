// The signal records: small values whose type is the event's identity. Senders
// hand one to the bus; every receiver of that type gets a copy.
#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "state/Mission.h"

namespace Template {

/// A caveman touched a pickup (tagged "wood", "meat" or "skin").
struct SignalItemGather {
    Engine::Ref<Engine::GameObject> Prefab;  // the pickup's object
};

/// A caveman's health reached zero.
struct SignalCavemanDeath {
    int PrefabId = 0;       // the dead member's template index
    Engine::Vector3 Pos{0};  // where it died
    /// The caveman that died, so that a crowd can tell its own members' deaths from
    /// a neutral caveman's.
    Engine::Ref<Engine::GameObject> Caveman;
};

/// Every member of the crowd is dead.
struct SignalGameOver {
    int nLostUnits = 0;  // the crowd's size at the mission's start
    Template::Configs::Mission mission;
};

/// A building has just risen a level.
struct SignalBuildingUpgrade {};

/// The stock or the crowd changed.
struct SignalUIOnGameStateChanged {};

// Part of the shared vocabulary; nothing in this game sends or receives these.
struct SignalGameStart {};
struct SignalUpgradeCharacter {};
struct SignalAddMoney {
    std::int64_t Money = 0;
};
struct SignalAddHardCurrency {
    std::int64_t HardCurrency = 0;
};
struct SignalUIOnResLoadedToBuilding {};

}  // namespace Template

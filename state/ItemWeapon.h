// A soldier's weapon: its model and anchors, its holder's animations, and its
// numbers (projectile speed, damage, firing speed, reach).
#pragma once

#include <memory>
#include <string>

#include "state/DataWeaponPositions.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/data/ScriptableObject.h"

namespace Velkor::Data::Items {

class ItemWeapon : public Engine::ScriptableObject {
public:
    std::string Name;
    std::string Icon;  // sprite, by asset path
    int AvailableFromLevel = 0;
    int Priority = 0;
    Engine::Ref<Engine::GameObject> PrefabGO;             // the weapon's model template
    Engine::Ref<DataWeaponPositions> WeaponPositions;     // its anchors template
    std::shared_ptr<Engine::AnimatorController> AnimatorController;  // the holder's state machine with it
    std::string ImpactSprite;                             // by asset path
    float BulletSpeed = 40;
    float Attack = 0;
    float Speed = 0;
    float Range = 0;

    /// True when `lastOpenedLevel` is at least AvailableFromLevel.
    bool IsAvailable(int lastOpenedLevel) const { return lastOpenedLevel >= AvailableFromLevel; }

    template <class B>
    static void Describe(B& type) {
        type.Field("Name", &ItemWeapon::Name)
            .Field("Icon", &ItemWeapon::Icon)
            .Field("AvailableFromLevel", &ItemWeapon::AvailableFromLevel).Range(0, 10000)
            .Field("Priority", &ItemWeapon::Priority)
            .Field("PrefabGO", &ItemWeapon::PrefabGO)
            .Field("WeaponPositions", &ItemWeapon::WeaponPositions)
            .Field("AnimatorController", &ItemWeapon::AnimatorController)
            .Field("ImpactSprite", &ItemWeapon::ImpactSprite)
            .Field("BulletSpeed", &ItemWeapon::BulletSpeed)
            .Field("Attack", &ItemWeapon::Attack)
            .Field("Speed", &ItemWeapon::Speed)
            .Field("Range", &ItemWeapon::Range);
    }
};

}  // namespace Velkor::Data::Items

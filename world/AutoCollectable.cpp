// Pickups that home in on the chief.
#include "world/AutoCollectable.h"

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Runtime.h"

namespace _0_Project::Scripts::Controllers {

// Looks up the crowd's chief once per enabling and then eases the object toward him every frame.
// If there is no chief at that moment, the object stays put until it is enabled again.
void AutoCollectable::OnEnable() {
    _target.Reset();
    if (auto* crowd = Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>())
        if (auto* chief = crowd->Chief()) _target = chief->GetGameObject();
}

void AutoCollectable::Update() {
    Engine::GameObject* target = _target.Get();
    if (!target) return;
    Engine::Transform& transform = GetTransform();
    const Engine::Vector3 position = transform.Position();
    // At Speed 0.05 and 10 units away, one frame covers 0.5. Clamping to 1 prevents overshooting.
    transform.SetPosition(position + (target->GetTransform().Position() - position) * Engine::Math::Clamp01(Speed));
}

}  // namespace _0_Project::Scripts::Controllers

// The follow rig: choosing the live rig, and the damped move of the main camera.
#include "engine/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace Engine {
namespace {
// Keeps the enabled rigs in one shared list, in the order they were enabled, and scans it for the
// live one whenever asked. In LateUpdate the live rig moves the main camera first and turns it
// second, so the turn is aimed from the new position. _placed carries the choice between a cut and
// a damped move from frame to frame: enabling, Snap and not being live clear it, and a follow move
// sets it.
std::vector<VirtualCamera*>& EnabledList() {
    static std::vector<VirtualCamera*> list;
    return list;
}

// The fraction of a gap closed in `step` seconds when `damping` seconds close 99 % of it.
float Closed(float damping, float step) {
    // Written as a negated test so that NaN, like zero and negative damping, closes the gap at
    // once and never reaches the division.
    if (!(damping > 0)) return 1.0f;
    constexpr float kLogResidual = -4.605170186f;  // ln(0.01)
    // With damping 0.6 and a step of 1/60 s this is 1 - exp(-0.128), about 12 %. Two half steps
    // leave the same gap as one whole step, so the glide doesn't depend on the frame rate.
    return 1.0f - std::exp(kLogResidual * step / damping);
}

Transform* TransformOf(const Ref<GameObject>& object) {
    GameObject* found = object.Get();
    return found ? &found->GetTransform() : nullptr;
}
}  // namespace

VirtualCamera::~VirtualCamera() { std::erase(EnabledList(), this); }

void VirtualCamera::OnEnable() {
    // Erasing first keeps a rig in the list at most once and moves it to the end, where it wins
    // ties in Live.
    std::erase(EnabledList(), this);
    EnabledList().push_back(this);
    _placed = false;
}

void VirtualCamera::OnDisable() { std::erase(EnabledList(), this); }

Transform* VirtualCamera::Follow() const { return TransformOf(_follow); }
void VirtualCamera::SetFollow(Transform* target) { _follow = target ? Ref<GameObject>(target->GetGameObject()) : Ref<GameObject>(); }
Transform* VirtualCamera::LookAt() const { return TransformOf(_lookAt); }
void VirtualCamera::SetLookAt(Transform* target) { _lookAt = target ? Ref<GameObject>(target->GetGameObject()) : Ref<GameObject>(); }

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* live = nullptr;
    for (VirtualCamera* rig : EnabledList())
        if (!live || rig->Priority >= live->Priority) live = rig;
    return live;
}

bool VirtualCamera::IsLive() const { return Live() == this; }

void VirtualCamera::LateUpdate() {
    if (!IsLive()) {
        _placed = false;  // taking over later starts with a cut
        return;
    }
    Camera* camera = Camera::Main();
    if (!camera) return;
    Transform& pose = camera->GetTransform();
    if (Transform* follow = Follow()) {
        const Vector3 target = follow->Position() + FollowOffset;
        if (!_placed) {
            pose.SetPosition(target);
        } else {
            const float step = Time::DeltaTime();
            const Vector3 current = pose.Position();
            const Vector3 closed{Closed(Damping.x, step), Closed(Damping.y, step), Closed(Damping.z, step)};
            pose.SetPosition(current + (target - current) * closed);
        }
        _placed = true;
    }
    if (Transform* lookAt = LookAt()) {
        const Vector3 towards = lookAt->Position() - pose.Position();
        // Two points that all but coincide give no direction to look in, so the rotation stays.
        if (Math::SqrMagnitude(towards) > 1e-10f) pose.SetRotation(Math::LookRotation(towards));
    }
}

}  // namespace Engine

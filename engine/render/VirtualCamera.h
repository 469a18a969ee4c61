// VirtualCamera: a follow rig that drives the main camera (Camera::Main()). Each
// LateUpdate the live rig moves the camera towards its Follow target plus
// FollowOffset (world space) with damping per world axis, then turns it to look
// at its LookAt target. Either target may be empty: without Follow the camera
// stays where it is; without LookAt it keeps its rotation.
//
// The live rig is the enabled one with the highest Priority (on equal priority,
// the one enabled last). The first frame a rig drives the camera it puts it in
// place at once; after that, Damping.x seconds close 99 % of a standing gap along
// world x (likewise y, z); 0 follows at once. Rigs run after the other
// components' LateUpdate, so they see where the targets ended up this frame.
// Targets are checked handles: a destroyed target is simply no target.
#pragma once

#include <span>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Engine {

class VirtualCamera : public Component {
public:
    static constexpr int ExecutionOrder = 10000;

    /// Where the camera sits relative to the Follow target, in world units.
    Vector3 FollowOffset{0, 12, -10};
    /// Seconds to close 99 % of a gap along world x, y and z (0: at once).
    Vector3 Damping{0.6f, 0.6f, 0.6f};
    /// The enabled rig with the highest priority drives the camera.
    int Priority = 10;

    template <class B>
    static void Describe(B& type) {
        type.Field("Follow", &VirtualCamera::_follow)
            .Field("LookAt", &VirtualCamera::_lookAt)
            .Field("FollowOffset", &VirtualCamera::FollowOffset)
            .Field("Damping", &VirtualCamera::Damping)
            .Field("Priority", &VirtualCamera::Priority);
    }

    ~VirtualCamera() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    /// The follow target's transform, or null.
    Transform* Follow() const;
    void SetFollow(Transform* target);
    /// The look-at target's transform, or null.
    Transform* LookAt() const;
    void SetLookAt(Transform* target);

    /// True when this rig is the one driving the main camera.
    bool IsLive() const;
    /// The live rig, or null.
    static VirtualCamera* Live();
    /// Moves the camera to its place at once on the next LateUpdate (after a cut or a teleport).
    void Snap() { _placed = false; }

private:
    Ref<GameObject> _follow;
    Ref<GameObject> _lookAt;
    bool _placed = false;
};

}  // namespace Engine

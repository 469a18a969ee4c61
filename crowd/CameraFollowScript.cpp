// The glide after a follow point.
#include "crowd/CameraFollowScript.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

void CameraFollowScript::FixedUpdate() {
    if (!LookAtPoint || !FollowPoint) return;
    Engine::Transform& transform = GetTransform();
    transform.LookAt(LookAtPoint->GetTransform());
    // SmoothDamp keeps its speed in currentVelocity between steps, so the field must persist and
    // be left alone elsewhere; clearing it each step would make the glide start from rest again
    // and again.
    transform.SetPosition(Engine::Math::SmoothDamp(transform.Position(), FollowPoint->GetTransform().Position(),
                                                   currentVelocity, SmoothTime, Engine::Time::FixedDeltaTime()));
}

}  // namespace Velkor::Helpers

// Fading the tree crowns that hide the chief from the camera.
#include "world/CrownFade.h"

#include <algorithm>
#include <cmath>

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "world/TreeController.h"

namespace Ombrask::Controllers {

namespace {
// The points of the chief the camera must see: his middle and his head.
constexpr float kChiefMiddle = 0.9f;
constexpr float kChiefHead = 1.7f;

// Depth first, the object itself before its children. It only appends, so the caller has to empty
// the list between crowns.
void CollectRenderers(Engine::Transform& transform, std::vector<Engine::MeshRenderer*>& out) {
    if (auto* renderer = transform.GetGameObject().GetComponent<Engine::MeshRenderer>()) out.push_back(renderer);
    for (int i = 0; i < transform.ChildCount(); ++i) CollectRenderers(transform.GetChild(i), out);
}
}  // namespace

void CrownFade::Start() {
    _crowns.clear();
    std::vector<Engine::MeshRenderer*> renderers;
    // Inactive trees are taken as well, since the list is not rebuilt later; LateUpdate asks each
    // frame whether a crown is active.
    for (auto* tree : Engine::FindObjectsOfType<_0_Project::Scripts::Controllers::TreeController>(true)) {
        Engine::Transform* crown = tree->GetTransform().Find("Crown");
        if (!crown) continue;
        renderers.clear();
        CollectRenderers(*crown, renderers);
        for (Engine::MeshRenderer* renderer : renderers) _crowns.push_back({*renderer, 1.0f});
    }
    if (auto* crowd = Engine::FindObjectOfType<CrowdController>()) _crowd = *crowd;
}

// Projects the centre onto the line of sight, then measures how far it lies to the side. With the
// target 10 away and a radius of 2, a centre 5 along and 1 aside hides it, while one 8.5 along
// does not, because 8.5 is past 10 - 2.
bool CrownFade::Between(const Engine::Vector3& eye, const Engine::Vector3& target, const Engine::Vector3& centre,
                        float radius) {
    const Engine::Vector3 line = target - eye;
    const float length = glm::length(line);
    // Eye and target practically coincide; dividing by this length would give no usable direction.
    if (length < 1e-4f) return false;
    const Engine::Vector3 along = line / length;
    const float t = glm::dot(centre - eye, along);
    // A crown behind the target, or around it, hides nothing of it.
    if (t <= 0 || t >= length - radius) return false;
    return glm::length(centre - (eye + along * t)) < radius;
}

void CrownFade::LateUpdate() {
    const Engine::Camera* camera = Engine::Camera::Main();
    const CavemanCharacterController* chief = _crowd ? _crowd->Chief() : nullptr;
    // The change in fade allowed this frame: 0.02 s at a FadeSeconds of 0.2 gives 0.1. Zero or
    // less gives a full step, so the crown switches at once.
    const float step = FadeSeconds > 0 ? Engine::Time::DeltaTime() / FadeSeconds : 1.0f;
    const float faded = std::clamp(FadedShare, 0.0f, 1.0f);
    const Engine::Vector3 eye = camera ? camera->GetTransform().Position() : Engine::Vector3(0);
    const Engine::Vector3 feet = chief ? chief->GetTransform().Position() : Engine::Vector3(0);
    for (Crown& crown : _crowns) {
        Engine::MeshRenderer* renderer = crown.Renderer.Get();
        if (!renderer) continue;
        bool hides = false;
        // Without a camera or a chief nothing counts as hiding, so crowns that had faded return to
        // full.
        if (camera && chief && renderer->GetGameObject().ActiveInHierarchy()) {
            const Engine::Transform& transform = renderer->GetTransform();
            const Engine::Vector3 scale = transform.LossyScale();
            const Engine::Vector3 size = renderer->Size * Engine::Vector3(std::fabs(scale.x), std::fabs(scale.y),
                                                                          std::fabs(scale.z));
            // The crown is treated as a ball around its longest side: a scaled size of 2 by 3 by 2
            // with a Clearance of 0.3 gives 1.8. The absolute scale keeps a mirrored crown from
            // having a negative size.
            const float radius = 0.5f * std::max({size.x, size.y, size.z}) + Clearance;
            const Engine::Vector3 centre = transform.Position();
            hides = Between(eye, feet + Engine::Vector3(0, kChiefMiddle, 0), centre, radius) ||
                    Between(eye, feet + Engine::Vector3(0, kChiefHead, 0), centre, radius);
        }
        const float target = hides ? faded : 1.0f;
        // The min and max stop the fade exactly on its target: from 0.3 towards 0.25 with a step
        // of 0.1 it lands on 0.25 instead of swinging below it.
        crown.Fade = crown.Fade < target ? std::min(target, crown.Fade + step) : std::max(target, crown.Fade - step);
        renderer->Fade = crown.Fade;
    }
}

}  // namespace Ombrask::Controllers

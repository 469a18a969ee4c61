// CrownFade: tree crowns that stand between the camera and the chief fade out (drawn
// in a thin dither) and come back once he has walked on, so the player never loses
// the chief under the leaves while the tribe chops. Cosmetic only: it reads the
// trees, the chief and the main camera and writes nothing but the crowns' fades.
//
// Frame: LateUpdate, after the crowd and the camera have moved. The trees are taken
// at start (those of the scene file; trees never spawn later); a tree's crown is the
// mesh renderers under its child "Crown". Cost: one segment-to-sphere test per crown
// renderer and frame, no allocation after Start.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Engine {
class MeshRenderer;
}
namespace Ombrask::Controllers {
class CrowdController;
}

namespace Ombrask::Controllers {

class CrownFade : public Engine::Component {
public:
    /// The share of a crown's pixels drawn while it hides the chief, in [0, 1].
    float FadedShare = 0.25f;
    /// Seconds a crown takes to fade out, or back in.
    float FadeSeconds = 0.2f;
    /// How far past a crown's round the line to the chief must pass, in world units.
    float Clearance = 0.3f;

    void Start() override;
    void LateUpdate() override;

    /// Whether the sphere at `centre` of `radius` crosses the segment from `eye` to
    /// `target` (world units), short of the target by more than the radius: it
    /// stands between them.
    static bool Between(const Engine::Vector3& eye, const Engine::Vector3& target, const Engine::Vector3& centre,
                        float radius);

    template <class B>
    static void Describe(B& type) {
        type.Field("FadedShare", &CrownFade::FadedShare).Range(0, 1)
            .Field("FadeSeconds", &CrownFade::FadeSeconds).Range(0, 10)
            .Field("Clearance", &CrownFade::Clearance).Range(0, 10);
    }

private:
    struct Crown {
        Engine::Ref<Engine::MeshRenderer> Renderer;
        float Fade = 1.0f;
    };
    std::vector<Crown> _crowns;
    Engine::Ref<CrowdController> _crowd;
};

}  // namespace Ombrask::Controllers

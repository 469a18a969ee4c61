// ScriptFollow: keeps a fixed offset to another object on the chosen axes, closing
// the fraction SmoothSpeed of the remaining distance each frame.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Velkor::Helpers {

class ScriptFollow : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> GO;
    /// Per axis: above 0 follows, anything else leaves the axis alone.
    Engine::Vector3 Direction{0};
    Engine::Vector3 dif{0};
    float SmoothSpeed = 0.1f;

    /// The offset becomes own position minus GO's (x made 0 when ignoreXDif).
    void RecalculateDif(bool ignoreXDif);

    void Awake() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("GO", &ScriptFollow::GO)
            .Field("Direction", &ScriptFollow::Direction)
            .Field("dif", &ScriptFollow::dif)
            .Field("SmoothSpeed", &ScriptFollow::SmoothSpeed);
    }

private:
    bool difCalculated = false;
};

}  // namespace Velkor::Helpers

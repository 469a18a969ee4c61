// GizmoSphere: marks a circular area of the level for designers (spawn and wander
// zones). The editor draws it as a sphere; at run time only Radius and the object's
// world position are read, by Tools::GetRandomPointInArea.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Velkor::Helpers {

class GizmoSphere : public Engine::Component {
public:
    float Radius = 1;                           // in world units
    Engine::Color Color = Engine::Color::Red();  // editor drawing only

    template <class B>
    static void Describe(B& type) {
        type.Field("Radius", &GizmoSphere::Radius).Field("Color", &GizmoSphere::Color);
    }
};

}  // namespace Velkor::Helpers

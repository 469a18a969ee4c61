// FixedCameraMoveSmooth: a finger-dragged camera held to one axis (x or z) within a
// range, its x always within [MinXPosition, MaxXPosition], its other coordinates
// fixed where it started.
#pragma once

#include "crowd/DragCameraSmooth.h"
#include "engine/data/FieldTraits.h"

namespace Velkor::Helpers {

enum class MovingType : int { X = 0, Z = 1 };

}  // namespace Velkor::Helpers

ENGINE_ENUM_NAMES(Velkor::Helpers::MovingType, "X", "Z");

namespace Velkor::Helpers {

class FixedCameraMoveSmooth : public DragCameraSmooth {
public:
    MovingType Type = MovingType::X;
    float MinPosition = 0;
    float MaxPosition = 0;
    float MinXPosition = 0;
    float MaxXPosition = 0;

    FixedCameraMoveSmooth() {
        IgnoreStartedOverGui = true;
        Sensitivity = 1;
    }

    void Awake() override;
    void LateUpdate() override;

    template <class B>
    static void Describe(B& type) {
        DragCameraSmooth::Describe(type);
        type.Field("Type", &FixedCameraMoveSmooth::Type)
            .Field("MinPosition", &FixedCameraMoveSmooth::MinPosition)
            .Field("MaxPosition", &FixedCameraMoveSmooth::MaxPosition)
            .Field("MinXPosition", &FixedCameraMoveSmooth::MinXPosition)
            .Field("MaxXPosition", &FixedCameraMoveSmooth::MaxXPosition);
    }

private:
    Engine::Vector3 startPosition{0};
};

}  // namespace Velkor::Helpers

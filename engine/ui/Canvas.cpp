// The canvas scaler and the canvas's place in the list of shown canvases.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/CanvasRouter.h"
#include "engine/input/Input.h"

namespace Engine {

Canvas::~Canvas() { Detail::CanvasRouter::Instance().Remove(*this); }

float Canvas::Scale(Vector2 screenSize) const {
    if (ScaleMode == CanvasScaleMode::ConstantPixelSize) return ScaleFactor > 0 ? ScaleFactor : 1.0f;
    if (!(screenSize.x > 0 && screenSize.y > 0 && ReferenceResolution.x > 0 && ReferenceResolution.y > 0)) return 1.0f;
    const float width = screenSize.x / ReferenceResolution.x;
    const float height = screenSize.y / ReferenceResolution.y;
    switch (MatchMode) {
        case ScreenMatchMode::Expand: return std::min(width, height);
        case ScreenMatchMode::Shrink: return std::max(width, height);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blended in log space, so that a match of 0.5 treats halving and doubling alike.
    const float match = std::clamp(MatchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(std::lerp(std::log2(width), std::log2(height), match));
}

float Canvas::Scale() const { return Scale(Input::ScreenSize()); }

void Canvas::OnEnable() { Detail::CanvasRouter::Instance().Add(*this); }
void Canvas::OnDisable() { Detail::CanvasRouter::Instance().Remove(*this); }

}  // namespace Engine

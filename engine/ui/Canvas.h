// The root of a tree of interface widgets. A canvas covers the whole screen; its
// widgets are laid out in reference pixels that its scaler turns into screen pixels,
// so that one layout (say for a 1080x1920 portrait phone) fits other screen sizes and
// the other orientation. Enabled canvases are drawn in ascending sort order (a higher
// order is on top; equal orders in the order the canvases were enabled, which is
// scene order at load) and answer pointers topmost first.
//
// A canvas inside another canvas's tree is a plain part of the outer one: its sort
// order and scaler are not used.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/WidgetEnums.h"

namespace Engine {

class Canvas : public Component {
public:
    ~Canvas() override;

    /// Drawing and pointer order among canvases; higher is on top.
    int SortOrder = 0;
    CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// The screen size the layout was made for, in pixels (each > 0).
    Vector2 ReferenceResolution{1080, 1920};
    ScreenMatchMode MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 fits the reference width to the screen, 1 the height, between blends them
    /// (geometrically). Limits: [0, 1].
    float MatchWidthOrHeight = 0.5f;
    /// Screen pixels per reference pixel in ConstantPixelSize mode (> 0).
    float ScaleFactor = 1.0f;

    /// Screen pixels per reference pixel on a screen of `screenSize` pixels. A degenerate
    /// screen or reference (a zero or negative side) gives 1.
    float Scale(Vector2 screenSize) const;
    /// The same for the current screen (Input::ScreenSize()).
    float Scale() const;

    template <class B>
    static void Describe(B& type) {
        type.Field("SortOrder", &Canvas::SortOrder)
            .Field("ScaleMode", &Canvas::ScaleMode)
            .Field("ReferenceResolution", &Canvas::ReferenceResolution)
            .Field("MatchMode", &Canvas::MatchMode)
            .Field("MatchWidthOrHeight", &Canvas::MatchWidthOrHeight)
            .Field("ScaleFactor", &Canvas::ScaleFactor);
    }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine

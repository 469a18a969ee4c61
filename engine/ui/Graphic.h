// The base of widgets that draw (images and texts): a colour and whether the widget
// takes pointers. A graphic fills its object's rectangle (see RectTransform.h);
// graphics of an object are drawn in component order, before the object's children.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace Detail {
struct DrawContext;
}

class Graphic : public Component {
public:
    /// Colour (texts) or tint (images), multiplied by the pressed or disabled tint of a
    /// Button on the same object.
    Engine::Color Color;
    /// A raycast target takes the pointers that go down on it, so that they do not reach
    /// widgets or handlers beneath (the joystick area); the nearest PointerTarget at or
    /// above it in the tree gets them.
    bool RaycastTarget = true;

    /// Draws the widget for its placement; called only while it is shown.
    virtual void Draw(Detail::DrawContext& context, const WidgetPlacement& placement) const = 0;

    /// Color times the tint of a Button on the same object.
    Engine::Color EffectiveColor() const;
    /// Component-wise product of two colours.
    static Engine::Color Multiply(const Engine::Color& a, const Engine::Color& b) {
        return {a.R * b.R, a.G * b.G, a.B * b.B, a.A * b.A};
    }

    template <class B>
    static void Describe(B& type) {
        type.Field("Color", &Graphic::Color).Field("RaycastTarget", &Graphic::RaycastTarget);
    }

protected:
    Graphic() = default;
};

}  // namespace Engine

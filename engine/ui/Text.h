// A text label: a string drawn in DejaVu Sans (or Bold) at a size in reference pixels,
// aligned in its rectangle, wrapped at its width, with an optional outline and shadow.
// The size scales with the canvas and with the object's scale.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/WidgetEnums.h"

namespace Engine {

class Text : public Graphic {
public:
    Text() { RaycastTarget = false; }

    /// The shown string (UTF-8; '\n' starts a new line).
    std::string Value;
    /// Line height in reference pixels.
    float FontSize = 36.0f;
    FontStyle Style = FontStyle::Regular;
    TextAnchor Alignment = TextAnchor::MiddleCenter;
    /// Lines longer than the rectangle's width break between words.
    bool Wrap = true;
    bool Outline = false;
    Engine::Color OutlineColor{0, 0, 0, 1};
    /// Outline thickness in reference pixels.
    float OutlineWidth = 3.0f;
    bool Shadow = false;
    Engine::Color ShadowColor{0, 0, 0, 0.5f};
    /// Shadow offset in reference pixels (y down).
    Vector2 ShadowOffset{3, 3};

    void SetText(std::string value) { Value = std::move(value); }

    void Draw(Detail::DrawContext& context, const WidgetPlacement& placement) const override;

    template <class B>
    static void Describe(B& type) {
        Graphic::Describe(type);
        type.Field("Value", &Text::Value)
            .Field("FontSize", &Text::FontSize).Range(1, 1000)
            .Field("Style", &Text::Style)
            .Field("Alignment", &Text::Alignment)
            .Field("Wrap", &Text::Wrap)
            .Field("Outline", &Text::Outline)
            .Field("OutlineColor", &Text::OutlineColor)
            .Field("OutlineWidth", &Text::OutlineWidth)
            .Field("Shadow", &Text::Shadow)
            .Field("ShadowColor", &Text::ShadowColor)
            .Field("ShadowOffset", &Text::ShadowOffset);
    }
};

}  // namespace Engine

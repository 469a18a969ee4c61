// An image widget: a sprite (or, without one, a plain rectangle) tinted by its colour,
// optionally shown only in part by a fill amount, as a bar or a clock-hand sweep.
#pragma once

#include <memory>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/WidgetEnums.h"

namespace Engine {

class Image : public Graphic {
public:
    /// What is drawn; null draws a plain rectangle in the colour.
    std::shared_ptr<const Engine::Sprite> Sprite;
    /// A texture keeps its proportions inside the rectangle (icons drawn in code always do).
    bool PreserveAspect = false;
    Engine::FillMethod FillMethod = Engine::FillMethod::None;
    Engine::FillOrigin FillOrigin = Engine::FillOrigin::Default;
    /// A radial fill sweeps clockwise on the screen (else counter-clockwise).
    bool FillClockwise = true;
    /// Turns the picture about its rectangle's centre, in degrees clockwise on the screen
    /// (a whole picture only: a partly filled one is drawn unturned).
    float Rotation = 0;

    /// The shown part in [0, 1] (used when FillMethod is not None).
    float FillAmount() const;
    /// Sets the shown part; values outside [0, 1] are clamped, NaN counts as 0.
    void SetFillAmount(float amount);
    /// Shows the sprite called `name` ("sprite:wood", a PNG path); false (with an error
    /// line, the sprite unchanged) when there is none. An empty name clears the sprite.
    bool SetSprite(std::string_view name);

    void Draw(Detail::DrawContext& context, const WidgetPlacement& placement) const override;

    template <class B>
    static void Describe(B& type) {
        Graphic::Describe(type);
        type.Field("Sprite", &Image::Sprite)
            .Field("PreserveAspect", &Image::PreserveAspect)
            .Field("FillMethod", &Image::FillMethod)
            .Field("FillOrigin", &Image::FillOrigin)
            .Field("FillClockwise", &Image::FillClockwise)
            .Field("Rotation", &Image::Rotation)
            .Field("FillAmount", &Image::_fillAmount);
    }

private:
    float _fillAmount = 1.0f;
};

}  // namespace Engine

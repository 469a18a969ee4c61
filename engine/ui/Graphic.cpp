// Colour of a graphic with the tint of a button on its object.
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace Engine {

Color Graphic::EffectiveColor() const {
    if (const auto* button = GetGameObject().GetComponent<Button>()) return Multiply(Color, button->CurrentTint());
    return Color;
}

}  // namespace Engine

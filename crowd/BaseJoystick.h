// BaseJoystick: the two steering axes every steered object of the game reads. A
// finger-driven stick and a program-driven one are interchangeable behind it.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class BaseJoystick : public Engine::Component {
public:
    virtual float Horizontal() const { return _horizontal; }
    virtual void SetHorizontal(float value) { _horizontal = value; }
    virtual float Vertical() const { return _vertical; }
    virtual void SetVertical(float value) { _vertical = value; }

    /// (Horizontal, Vertical), read through the overridable getters.
    Engine::Vector2 Direction() const { return {Horizontal(), Vertical()}; }

    template <class B>
    static void Describe(B& /*type*/) {}

private:
    float _horizontal = 0;
    float _vertical = 0;
};

// HorizontalJoystick: a floating stick whose vertical axis is a throttle. The throttle
// rests at VerticalMinValue before the first touch, sits at 25 % of the range plus the
// upward push (and half the sideways push while pushing up) while a finger is down,
// and at 40 % of the range once the finger is lifted.
#pragma once

#include <functional>

#include "crowd/FloatingJoystick.h"

class HorizontalJoystick : public FloatingJoystick {
public:
    float VerticalMaxValue = 1;
    float VerticalMinValue = 0;
    float verticalValue = 0;
    float onPointerDown = 0;
    std::function<void(bool)> OnPointerDownListener;
    bool IsPointerDown = false;

    float Vertical() const override { return verticalValue; }

    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        FloatingJoystick::Describe(type);
        type.Field("VerticalMaxValue", &HorizontalJoystick::VerticalMaxValue)
            .Field("VerticalMinValue", &HorizontalJoystick::VerticalMinValue);
    }
};

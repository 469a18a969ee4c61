// FloatingJoystick: the stick appears wherever the finger goes down inside the
// widget's area and hides again when the finger is lifted.
#pragma once

#include "crowd/Joystick.h"

class FloatingJoystick : public Joystick {
public:
    void Start() override;
    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;

    template <class B>
    static void Describe(B& type) {
        Joystick::Describe(type);
    }
};

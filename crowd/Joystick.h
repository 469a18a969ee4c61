// Joystick: the on-screen stick widget. A finger (or the mouse) pressed inside the
// widget's area drags a handle around the stick's centre; the input vector is the
// handle's offset divided by the stick's radius, inside the unit disc, with a dead
// zone, an optional single axis and per-axis snapping to -1, 0 or 1. Without a
// finger, the keyboard's arrows or WASD, or a gamepad's left stick, drive the same
// input, so the game plays without a touch screen. The input is zero otherwise.
// Screen positions are pixels from the top left; the stick's "up" is the screen's.
#pragma once

#include "crowd/BaseJoystick.h"
#include "engine/data/FieldTraits.h"
#include "engine/input/Input.h"

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };
ENGINE_ENUM_NAMES(AxisOptions, "Both", "Horizontal", "Vertical");

class Joystick : public BaseJoystick, public Engine::PointerHandler {
public:
    // Before the controllers that read it, so they see this frame's input.
    static constexpr int ExecutionOrder = -100;

    float HandleRange = 1;  // how far the handle may travel, in stick radii
    float DeadZone = 0;     // inputs shorter than this read as zero
    AxisOptions AxisOption = AxisOptions::Both;
    bool SnapX = false;
    bool SnapY = false;
    /// Where a press starts the stick, as fractions of the screen (min and max corners).
    Engine::Vector2 AreaMin{0, 0};
    Engine::Vector2 AreaMax{1, 1};
    /// The stick's radius as a fraction of the screen's shorter side.
    float Radius = 0.1f;
    /// Where the stick rests, as fractions of the screen.
    Engine::Vector2 RestPosition{0.5f, 0.8f};
    bool KeyboardAndGamepad = true;
    /// The visible stick: widgets (with a RectTransform) placed under the finger each
    /// frame. When Background is set its on-screen width is the stick's diameter.
    Engine::Ref<Engine::GameObject> Background;
    Engine::Ref<Engine::GameObject> Handle;

    float Horizontal() const override;
    float Vertical() const override;

    /// The input vector before snapping.
    Engine::Vector2 RawInput() const { return _input; }
    /// One axis of the input snapped to -1, 0 or 1 (see the .cpp for the rule).
    float SnapFloat(float value, AxisOptions snapAxis) const;

    // The visible stick, for drawing.
    bool BackgroundVisible() const { return _backgroundVisible; }
    Engine::Vector2 BackgroundCenter() const { return _center; }
    Engine::Vector2 HandleCenter() const;
    float RadiusPixels() const;
    bool IsHeld() const { return _pointerId.has_value(); }

    // Pointer handling (the input layer calls these).
    bool HitTest(Engine::Vector2 position) const override;
    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnDrag(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("HandleRange", &Joystick::HandleRange)
            .Field("DeadZone", &Joystick::DeadZone)
            .Field("AxisOptions", &Joystick::AxisOption)
            .Field("SnapX", &Joystick::SnapX)
            .Field("SnapY", &Joystick::SnapY)
            .Field("AreaMin", &Joystick::AreaMin)
            .Field("AreaMax", &Joystick::AreaMax)
            .Field("Radius", &Joystick::Radius)
            .Field("RestPosition", &Joystick::RestPosition)
            .Field("KeyboardAndGamepad", &Joystick::KeyboardAndGamepad)
            .Field("Background", &Joystick::Background)
            .Field("Handle", &Joystick::Handle);
    }

protected:
    /// Puts the stick's centre at a screen point (the floating form follows the finger).
    void SetBackground(Engine::Vector2 center, bool visible) {
        _center = center;
        _backgroundVisible = visible;
    }
    Engine::Vector2 RestCenter() const;

private:
    void HandleInput(Engine::Vector2 offset);
    void ReadKeys();

    Engine::Vector2 _input{0};
    Engine::Vector2 _center{0};
    std::optional<int> _pointerId;
    bool _backgroundVisible = true;
    bool _fromKeys = false;
};

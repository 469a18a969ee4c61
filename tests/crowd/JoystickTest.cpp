// The pointer layer and the joysticks on scripted headless frames: which handler a
// finger goes to, the floating stick's input vector, dead zone, snapping, keyboard and
// gamepad, the throttle stick, and the program-driven stick.
#include <gtest/gtest.h>

#include <cmath>

#include "crowd/CustomJoystick.h"
#include "crowd/FloatingJoystick.h"
#include "crowd/HorizontalJoystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace {

using Engine::Input;
using Engine::Vector2;

// A rectangle that records what it was told.
class Pad : public Engine::PointerHandler {
public:
    // Both corners belong to the rectangle, as HitTest compares with >= and <=. The layer decides
    // which of two overlapping pads gets a finger.
    Pad(Vector2 low, Vector2 high, int layer) : _low(low), _high(high), _layer(layer) {}
    int PointerLayer() const override { return _layer; }
    bool HitTest(Vector2 p) const override { return p.x >= _low.x && p.x <= _high.x && p.y >= _low.y && p.y <= _high.y; }
    void OnPointerDown(const Engine::PointerEvent&) override { ++Downs; }
    void OnDrag(const Engine::PointerEvent&) override { ++Drags; }
    void OnPointerUp(const Engine::PointerEvent&) override { ++Ups; }
    int Downs = 0, Drags = 0, Ups = 0;

private:
    Vector2 _low, _high;
    int _layer;
};

class InputTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Input");
};

TEST_F(InputTest, TopmostHandlerCapturesTheFingerUntilItIsLifted) {
    // The pad below covers the button's area as well, so a finger on the button hits both and only
    // layer 10 against layer 0 settles it.
    Pad below({0, 0}, {1280, 720}, 0);
    Pad button({100, 100}, {200, 200}, 10);
    Input::AddHandler(below);
    Input::AddHandler(button);

    // Four events go in before a single frame, and each must still be delivered: the counters
    // below expect one down, one drag and one up on the button.
    Input::PointerDown(0, {150, 150});  // on the button
    Input::PointerMove(0, {600, 600});  // dragged off it: still the button's
    Input::PointerUp(0, {600, 600});
    Input::PointerDown(1, {600, 600});  // beside the button
    runtime.Frame();

    EXPECT_EQ(button.Downs, 1);
    EXPECT_EQ(button.Drags, 1);
    EXPECT_EQ(button.Ups, 1);
    EXPECT_EQ(below.Downs, 1);
    // Finger 0 was lifted at (600, 600), inside this pad. Zero ups shows that the lift went to the
    // handler that took the press, not to the one under the finger.
    EXPECT_EQ(below.Ups, 0);
    // Finger 0 is gone after its lift; the one left is finger 1, marked OverUI because a handler
    // holds it.
    ASSERT_EQ(Input::Pointers().size(), 1u);
    EXPECT_TRUE(Input::Pointers()[0].OverUI);
    Input::RemoveHandler(below);
    Input::RemoveHandler(button);
}

TEST_F(InputTest, FreeFingersReportTheirMovementPerFrame) {
    Input::PointerDown(3, {10, 10});
    runtime.Frame();
    const Input::Pointer* finger = Input::FindPointer(3);
    ASSERT_NE(finger, nullptr);
    EXPECT_FALSE(finger->OverUI);
    EXPECT_TRUE(finger->Began);

    // Moves within one frame add up: from (10, 10) by way of (15, 10) to (20, 30) gives a delta of
    // (10, 20), not just the last step.
    Input::PointerMove(3, {15, 10});
    Input::PointerMove(3, {20, 30});
    runtime.Frame();
    finger = Input::FindPointer(3);
    EXPECT_EQ(finger->Delta, Vector2(10, 20));
    EXPECT_FALSE(finger->Began);

    runtime.Frame();
    // A frame without a move reports zero; the earlier delta is not carried over.
    EXPECT_EQ(Input::FindPointer(3)->Delta, Vector2(0));
    Input::PointerUp(3, {20, 30});
    runtime.Frame();
    EXPECT_EQ(Input::FindPointer(3), nullptr);
}

TEST_F(InputTest, RemovedHandlerIsNeverCalledAgain) {
    {
        // The pad lives only in this inner scope and is never removed by hand, so its destruction
        // alone must end its hold on finger 0.
        Pad pad({0, 0}, {100, 100}, 0);
        Input::AddHandler(pad);
        Input::PointerDown(0, {50, 50});
        runtime.Frame();
        EXPECT_EQ(pad.Downs, 1);
    }  // destroyed while holding the finger
    Input::PointerMove(0, {60, 60});
    Input::PointerUp(0, {60, 60});
    runtime.Frame();  // nothing may reach the dead handler
    // The finger's own life goes on without its handler: the lift still takes it off the list.
    EXPECT_TRUE(Input::Pointers().empty());
}

TEST(InputLifetimeTest, ANewRuntimeStartsWithNoKeysOrFingers) {
    {
        // Input is static and outlives a runtime. The first runtime ends with W and finger 5 still
        // down, and its scope closes before the next is built, so that two never exist together.
        Engine::Runtime first;
        first.CreateScene("First");
        Input::SetKey(Engine::Key::W, true);
        Input::PointerDown(5, {1, 1});
        first.Frame();
        ASSERT_EQ(Input::Pointers().size(), 1u);
    }
    Engine::Runtime next;
    next.CreateScene("Next");
    EXPECT_FALSE(Input::GetKey(Engine::Key::W));
    EXPECT_TRUE(Input::Pointers().empty());
}

// A 1000 x 1000 screen and a floating stick of radius 100 pixels over all of it.
class JoystickTest : public ::testing::Test {
protected:
    JoystickTest() {
        Input::SetScreenSize({1000, 1000});
        stick = &Engine::GameObject::Create("Joystick").AddComponent<FloatingJoystick>();
        // The radius is a fraction of the screen: 0.1 of 1000 is 100 pixels. The frame after it
        // lets the stick start before a test presses it.
        stick->Radius = 0.1f;
        runtime.Frame();
    }

    // Press, Drag and Lift all use finger 0 and run one frame each, so a test can read the stick
    // right after the call.
    void Press(Vector2 at) {
        Input::PointerDown(0, at);
        runtime.Frame();
    }
    void Drag(Vector2 to) {
        Input::PointerMove(0, to);
        runtime.Frame();
    }
    void Lift() {
        // The lift is reported at the corner, far from the stick: a held stick must let go
        // wherever its finger ends.
        Input::PointerUp(0, {0, 0});
        runtime.Frame();
    }

    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Joystick");
    FloatingJoystick* stick = nullptr;
};

TEST_F(JoystickTest, StickAppearsUnderTheFingerAndReadsItsOffsetInTheUnitDisc) {
    EXPECT_FALSE(stick->BackgroundVisible());
    EXPECT_EQ(stick->Direction(), Vector2(0));

    Press({300, 700});
    EXPECT_TRUE(stick->BackgroundVisible());
    EXPECT_EQ(stick->BackgroundCenter(), Vector2(300, 700));
    EXPECT_EQ(stick->Direction(), Vector2(0));

    // The offset (50, -50) over the radius of 100, with y turned round, reads (0.5, 0.5).
    Drag({350, 650});  // half a radius right and half up (screen y grows downwards)
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-5f);

    // The offset of 300 pixels would read -3 and is limited to -1. The handle stops at the rim as
    // well: 700 + 100 = 800.
    Drag({300, 1000});  // three radii down: clamped to the rim
    EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), -1.0f, 1e-5f);
    EXPECT_NEAR(stick->HandleCenter().y, 800.0f, 1e-3f);

    Lift();
    EXPECT_EQ(stick->Direction(), Vector2(0));
    EXPECT_FALSE(stick->BackgroundVisible());
}

TEST_F(JoystickTest, DeadZoneAndSnapping) {
    stick->DeadZone = 0.2f;
    Press({500, 500});
    Drag({515, 500});  // 0.15: inside the dead zone
    EXPECT_EQ(stick->Direction(), Vector2(0));

    stick->SnapX = stick->SnapY = true;
    struct Case {
        Vector2 At;
        Vector2 Snapped;
    };
    // One press at (500, 500) serves all cases. Snapping drops the strength, so 0.5 becomes a full
    // 1, and the angle picks the axes: (-50, 20) lies 21.8 degrees off the x axis and keeps x
    // only, while (-50, 30) lies 31 degrees off and keeps both.
    const Case cases[] = {
        {{560, 500}, {1, 0}},     // right
        {{510, 440}, {0, 1}},     // mostly up: no horizontal part
        {{550, 450}, {1, 1}},     // diagonal
        {{450, 520}, {-1, 0}},    // left, a little down: within 22.5 degrees of the x axis
        {{450, 530}, {-1, -1}},   // left and down: both
        {{495, 560}, {0, -1}},    // down
    };
    for (const Case& c : cases) {
        Drag(c.At);
        EXPECT_EQ(stick->Direction(), c.Snapped) << c.At.x << ", " << c.At.y;
    }
}

TEST_F(JoystickTest, SecondFingerNeitherMovesNorReleasesTheStick) {
    Press({500, 500});
    Drag({550, 500});
    // The stick covers the whole screen, so the second finger also lands on it. It must be ignored
    // while finger 0 holds the stick, or the centre would jump to (100, 100) and the lift would
    // zero the reading.
    Input::PointerDown(1, {100, 100});
    Input::PointerMove(1, {900, 900});
    Input::PointerUp(1, {900, 900});
    runtime.Frame();
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
    EXPECT_EQ(stick->BackgroundCenter(), Vector2(500, 500));
}

TEST_F(JoystickTest, KeysAndGamepadDriveTheStickWhileNoFingerIsDown) {
    using Engine::Key;
    // One key from the letters and one from the arrows work together. The diagonal (1, 1) is
    // brought to length one, which makes each part the square root of 0.5, about 0.707.
    Input::SetKey(Key::D, true);
    Input::SetKey(Key::Up, true);
    runtime.Frame();
    EXPECT_NEAR(stick->Horizontal(), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(stick->Vertical(), std::sqrt(0.5f), 1e-5f);

    Input::SetKey(Key::D, false);
    Input::SetKey(Key::Up, false);
    runtime.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0));

    Input::SetGamepadAxis(Engine::GamepadAxis::LeftX, -0.6f);
    runtime.Frame();
    EXPECT_NEAR(stick->Horizontal(), -0.6f, 1e-5f);
    // This test leaves the stick's DeadZone alone; the small axis value is dropped by a limit that
    // applies to the gamepad.
    Input::SetGamepadAxis(Engine::GamepadAxis::LeftX, 0.1f);  // inside the pad's dead zone
    runtime.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0));

    // A finger takes precedence over the keys.
    Input::SetKey(Key::Left, true);
    // Left is held during the drag, yet only the finger's offset (0, -50) counts: 0 across and 0.5
    // up, with nothing added from the key.
    Press({500, 500});
    Drag({500, 450});
    EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-5f);
    Input::SetKey(Key::Left, false);
}

TEST_F(JoystickTest, ADisabledStickReadsZeroAndTakesNoFinger) {
    Press({500, 500});
    Drag({600, 500});
    stick->SetEnabled(false);
    // Read without a frame in between: disabling clears the direction at once, even with the
    // finger still down.
    EXPECT_EQ(stick->Direction(), Vector2(0));
    Lift();
    Press({500, 500});
    Drag({600, 500});
    EXPECT_EQ(stick->Direction(), Vector2(0));
    // The stick did not take the new press, so the finger is free for whatever else reads
    // pointers.
    EXPECT_FALSE(Input::FindPointer(0)->OverUI);
}

class ThrottleTest : public JoystickTest {
protected:
    ThrottleTest() {
        // The base fixture's floating stick covers the whole screen and would compete for the
        // finger. From here on `stick` must not be used; these tests read `throttle`.
        Engine::Destroy(stick->GetGameObject());
        throttle = &Engine::GameObject::Create("Throttle").AddComponent<HorizontalJoystick>();
        throttle->Radius = 0.1f;
        throttle->OnPointerDownListener = [this](bool down) { told.push_back(down); };
        runtime.Frame();
    }
    HorizontalJoystick* throttle = nullptr;
    std::vector<bool> told;
};

TEST_F(ThrottleTest, RestsLowRisesWithTheFingerAndSettlesAfterRelease) {
    EXPECT_FLOAT_EQ(throttle->Vertical(), 0.0f);

    Press({500, 500});
    EXPECT_TRUE(throttle->IsPointerDown);
    // A press without a push already gives a quarter of the range; an upward push is added to
    // that.
    EXPECT_FLOAT_EQ(throttle->Vertical(), 0.25f);
    Drag({500, 400});  // fully up: 0.25 + 1 clamped to 1
    EXPECT_FLOAT_EQ(throttle->Vertical(), 1.0f);
    // The offset reads (0.7, 0.7): 0.25 + 0.7 = 0.95, plus half of 0.7 gives 1.3. Only this bonus
    // can lift the value above 1.
    Drag({570, 430});  // up and right: half the sideways push is added on top
    EXPECT_GT(throttle->Vertical(), 1.0f);
    EXPECT_NEAR(throttle->Horizontal(), 0.7f, 1e-5f);
    Drag({570, 500});  // sideways only: no bonus without an upward push
    EXPECT_FLOAT_EQ(throttle->Vertical(), 0.25f);

    Lift();
    EXPECT_FALSE(throttle->IsPointerDown);
    // After release the throttle settles at 0.4 and does not return to the 0 it had before the
    // first touch.
    EXPECT_FLOAT_EQ(throttle->Vertical(), 0.4f);
    // The listener is told of the press and the release only; the three drags between them add
    // nothing.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(ThrottleTest, RangeMapsTheThrottle) {
    throttle->VerticalMinValue = 2;
    throttle->VerticalMaxValue = 6;
    // The resting value takes on the new range in the next frame.
    runtime.Frame();
    EXPECT_FLOAT_EQ(throttle->Vertical(), 2.0f);
    Press({500, 500});
    // The range is applied linearly to the 0 to 1 throttle: 2 + 4 * 0.25 = 3 when pressed, and 2 +
    // 4 * 0.4 = 3.6 after release.
    EXPECT_FLOAT_EQ(throttle->Vertical(), 3.0f);
    Lift();
    EXPECT_FLOAT_EQ(throttle->Vertical(), 3.6f);
}

TEST(CustomJoystickTest, DirectionsWithinSensitivityAreCancelled) {
    Engine::Runtime runtime;
    runtime.CreateScene("Custom");
    auto& joystick = Engine::GameObject::Create("Stick").AddComponent<Velkor::Movement::CustomJoystick>();
    struct Case {
        float Sensitivity, H, V;
        bool None;
    };
    // The length of (H, V) is compared with Sensitivity, and a length equal to it still cancels:
    // (0.6, 0.8) has length 1. The same (0.3, 0.4), length 0.5, is cancelled at 1 and kept at 0.1.
    const Case cases[] = {
        {1, 0.3f, 0.4f, true}, {1, 3, 4, false}, {1, 0.6f, 0.8f, true}, {0.1f, 0.3f, 0.4f, false}, {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        joystick.Sensitivity = c.Sensitivity;
        // True means the direction was cancelled and now reads zero. A kept one is stored as
        // given, so (3, 4) is not shortened to the unit disc as a finger's would be.
        EXPECT_EQ(joystick.UpdateDirection(c.H, c.V), c.None) << c.H << ", " << c.V;
        EXPECT_EQ(joystick.Direction(), c.None ? Vector2(0) : Vector2(c.H, c.V));
    }
    joystick.Sensitivity = 1;
    // x and z become horizontal and vertical. The result (3, 4) shows that the 99 in y got into
    // neither.
    EXPECT_FALSE(joystick.UpdateDirection(Engine::Vector3(3, 99, 4)));  // y is ignored
    EXPECT_EQ(joystick.Direction(), Vector2(3, 4));
}

}  // namespace

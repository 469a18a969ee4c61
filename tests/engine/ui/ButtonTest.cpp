// Buttons under pointers fed through Input on scripted frames: what clicks, what the
// joystick area beneath still gets, and which of two overlapping widgets takes a tap.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using Engine::Input;
using Engine::Vector2;
using UiTest::GameObject;
using UiTest::Place;

// A handler on the default layer covering the whole screen, as a floating joystick's area is.
struct JoystickArea final : Engine::PointerHandler {
    // Counts the presses that no widget took. Zero after a tap means that the interface kept it.
    int Downs = 0;
    bool HitTest(Vector2) const override { return true; }
    void OnPointerDown(const Engine::PointerEvent&) override { ++Downs; }
};

// One scene per case: a canvas, a full-screen dialog on it and the joystick area beneath.
struct ButtonStage : UiTest::UiStage {
    // The members, joystick among them, are already built when this body runs. The handler and the
    // feedback are both registered with static state, so the destructor has to take both back.
    ButtonStage() {
        Input::AddHandler(joystick);
        // The game's tap sound hangs here: it must come with every click, before the
        // button's own work, and never without one.
        Engine::Button::SetClickFeedback([this](Engine::Button& button) {
            // The map starts a button it has not seen at zero, so the first click makes this 1.
            ++feedbacks[&button];
            // The button's listener must not have counted this click yet. On the first click
            // feedbacks is 1 and clicks must still be 0; had the listener run first, clicks would
            // be 1 and the flag would be set.
            if (clicks[&button] != feedbacks[&button] - 1) feedbackLate = true;
        });
    }
    ~ButtonStage() {
        // The feedback captures this stage, so it must be cleared before the stage goes away.
        Engine::Button::SetClickFeedback({});
        Input::RemoveHandler(joystick);
    }

    // A 200x100 button with an image, counting its clicks.
    Engine::Button& MakeButton(const std::string& name, Engine::Transform& parent, const Place& place) {
        GameObject& object = Widget(name, parent, place);
        object.AddComponent<Engine::Image>();
        auto& button = object.AddComponent<Engine::Button>();
        // Captures the component itself and not the local name, so the reference stays good after
        // this method returns.
        button.OnClickListener = [this, &button] { ++clicks[&button]; };
        return button;
    }
    // Looking up a button that was never clicked adds it with a count of zero, which is why this
    // method is not const.
    int Clicks(const Engine::Button* button) { return clicks[button]; }

    // Down, Move and Up each hand in one event and run a frame, so the widgets see the steps on
    // separate frames. They share pointer id 1, which makes them a single continuing press.
    void Down(Vector2 p) { Input::PointerDown(1, p); runtime.Frame(); }
    void Move(Vector2 p) { Input::PointerMove(1, p); runtime.Frame(); }
    void Up(Vector2 p) { Input::PointerUp(1, p); runtime.Frame(); }
    // Both events arrive before the frame runs, so a press and its release must be handled within
    // one frame.
    void Tap(Vector2 p) {
        Input::PointerDown(1, p);
        Input::PointerUp(1, p);
        runtime.Frame();
    }

    JoystickArea joystick;
    // Anchored to the canvas's corners with no extra size, so it covers the screen. It has no
    // image, and a press beside the button passes through it to the joystick.
    GameObject& dialog = Widget("Dialog", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // Buttons serve here only as addresses, so the count of a destroyed one can still be looked
    // up.
    std::map<const Engine::Button*, int> clicks;
    std::map<const Engine::Button*, int> feedbacks;
    bool feedbackLate = false;
};

// The button at the centre covers x 440..640, y 910..1010 of the 1080x1920 screen.
const Place kCentre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}};
// The centre of the screen and of kCentre: 540 lies midway in 440..640 and 960 midway in
// 910..1010.
const Vector2 kInside{540, 960};
const Vector2 kOutside{100, 100};

TEST(ButtonInput, OnlyAReleaseInsideAShownInteractableButtonClicks) {
    struct Case {
        const char* Name;
        std::function<void(ButtonStage&, Engine::Button&)> Act;
        // Also the number of feedback calls expected, since the sound goes with clicks one to one.
        int Clicks;
        int JoystickDowns;
    };
    // A click needs the press to begin on the button and the release to end on it; what happens in
    // between does not matter. The drag by (30, 10) ends at (570, 970), still inside, and a drag
    // out and back also clicks. The joystick column shows who took the press: a button that is not
    // interactable takes it without clicking, while a hidden dialog or a disabled canvas lets it
    // through.
    const Case cases[] = {
        {"down and up inside in one frame", [](ButtonStage& s, Engine::Button&) { s.Tap(kInside); }, 1, 0},
        {"down and up inside over frames, with a drag inside",
         [](ButtonStage& s, Engine::Button&) { s.Down(kInside); s.Move(kInside + Vector2(30, 10)); s.Up(kInside); }, 1, 0},
        {"dragged out and released outside",
         [](ButtonStage& s, Engine::Button&) { s.Down(kInside); s.Move(kOutside); s.Up(kOutside); }, 0, 0},
        {"dragged out and back in",
         [](ButtonStage& s, Engine::Button&) { s.Down(kInside); s.Move(kOutside); s.Up(kInside); }, 1, 0},
        {"down outside, released inside", [](ButtonStage& s, Engine::Button&) { s.Down(kOutside); s.Up(kInside); }, 0, 1},
        {"not interactable: it still keeps the tap from the joystick",
         [](ButtonStage& s, Engine::Button& b) { b.Interactable = false; s.Tap(kInside); }, 0, 0},
        {"its dialog hidden: the joystick gets the tap",
         [](ButtonStage& s, Engine::Button&) { s.dialog.SetActive(false); s.Tap(kInside); }, 0, 1},
        {"its canvas switched off",
         [](ButtonStage& s, Engine::Button&) { s.canvasComponent.SetEnabled(false); s.Tap(kInside); }, 0, 1},
        {"hidden while held", [](ButtonStage& s, Engine::Button&) { s.Down(kInside); s.dialog.SetActive(false); s.Up(kInside); }, 0, 0},
        {"destroyed while held",
         [](ButtonStage& s, Engine::Button& b) { s.Down(kInside); Engine::Destroy(b.GetGameObject()); s.Up(kInside); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new stage for each case, because the cases hide, disable or destroy parts of it.
        ButtonStage stage;
        Engine::Button& button = stage.MakeButton("Buy", stage.dialog.GetTransform(), kCentre);
        c.Act(stage, button);
        EXPECT_EQ(stage.Clicks(&button), c.Clicks);
        EXPECT_EQ(stage.feedbacks[&button], c.Clicks);
        EXPECT_FALSE(stage.feedbackLate);
        EXPECT_EQ(stage.joystick.Downs, c.JoystickDowns);
        // The release must end the pointer even when its button was hidden or destroyed during the
        // press.
        EXPECT_TRUE(Input::Pointers().empty());
    }
}

TEST(ButtonInput, AHeldButtonShowsItsPressedTintOnlyWhileThePointerIsInside) {
    ButtonStage stage;
    Engine::Button& button = stage.MakeButton("Buy", stage.dialog.GetTransform(), kCentre);
    const auto& image = *button.GetGameObject().GetComponent<Engine::Image>();
    button.PressedColor = {0.5f, 0.5f, 0.5f, 1};
    stage.Down(kInside);
    // The pointer is marked as being over the interface from the moment the button takes its
    // press.
    EXPECT_TRUE(Input::FindPointer(1)->OverUI);
    EXPECT_EQ(image.EffectiveColor(), (Engine::Color{0.5f, 0.5f, 0.5f, 1}));
    // The pointer is still down here; leaving the button is enough to bring back the normal tint.
    stage.Move(kOutside);
    EXPECT_EQ(image.EffectiveColor(), Engine::Color::White());
    stage.Up(kOutside);
    // No frame runs between this and the check, so the tint must follow the flag at once.
    button.Interactable = false;
    EXPECT_EQ(image.EffectiveColor(), button.DisabledColor);
    EXPECT_EQ(stage.Clicks(&button), 0);
}

// A primary button pulses between its normal tint and a darker one, slowly, and keeps
// the pressed and disabled tints of any button: a highlight never hides that state.
TEST(ButtonInput, APrimaryButtonPulsesButShowsPressedAndDisabledAsAnyButtonDoes) {
    ButtonStage stage;
    Engine::Button& button = stage.MakeButton("Start", stage.dialog.GetTransform(), kCentre);
    button.Primary = true;
    // Three different channel values show that the pulse scales them all by the same factor.
    button.NormalColor = {0.8f, 1.0f, 0.6f, 1};
    struct Moment {
        float Phase;  // of one pulse
        float Dim;    // of the normal tint
    };
    // The tint is full at whole phases and darkest, at 0.75, halfway between them. At phase 0.5
    // the red channel is 0.8 * 0.75 = 0.6, and phase 2.5 gives the same, so the pulse repeats
    // without drifting.
    for (const Moment m : {Moment{0, 1}, Moment{0.5f, 0.75f}, Moment{1, 1}, Moment{2.5f, 0.75f}}) {
        SCOPED_TRACE(m.Phase);
        // PulseTint takes seconds, so the phase is multiplied by the length of one pulse.
        const Engine::Color tint = button.PulseTint(m.Phase * Engine::Button::PulseSeconds);
        EXPECT_NEAR(tint.R, 0.8f * m.Dim, 1e-4f);
        EXPECT_NEAR(tint.G, 1.0f * m.Dim, 1e-4f);
        EXPECT_NEAR(tint.B, 0.6f * m.Dim, 1e-4f);
        EXPECT_EQ(tint.A, 1.0f) << "the pulse never fades the button";
    }
    button.PressedColor = {0.5f, 0.5f, 0.5f, 1};
    stage.Down(kInside);
    // An exact comparison: the pulse must not darken the pressed tint any further.
    EXPECT_EQ(button.CurrentTint(), button.PressedColor);
    stage.Up(kInside);
    EXPECT_EQ(stage.Clicks(&button), 1);
    button.Interactable = false;
    EXPECT_EQ(button.CurrentTint(), button.DisabledColor);
}

TEST(ButtonInput, TheTopmostWidgetTakesTheTapAndTheOneBeneathGetsNothing) {
    // Two 200x100 widgets that overlap at kInside.
    const Place lower{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, 0}, {200, 100}};
    // Shifted by 50 each way, the lower covers x 390..590 and the upper 490..690. They share x
    // 490..590, which contains the tap at 540.
    const Place upper{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {200, 100}};
    struct Built {
        // What the tap should do to the buttons of a case. When both pointers are set, the first
        // must get one click and the second none.
        Engine::Button* Clicked = nullptr;  // the one button the tap must click, or null
        Engine::Button* Beneath = nullptr;  // a button it must not reach
    };
    struct Case {
        const char* Name;
        std::function<Built(ButtonStage&)> Build;
    };
    const Case cases[] = {
        {"the later sibling is over the earlier",
         [&](ButtonStage& s) {
             // Built in a statement of its own, so that this button is certain to be the earlier
             // sibling.
             Engine::Button& beneath = s.MakeButton("A", s.dialog.GetTransform(), lower);
             return Built{&s.MakeButton("B", s.dialog.GetTransform(), upper), &beneath};
         }},
        {"a child is over its parent",
         [&](ButtonStage& s) {
             Engine::Button& parent = s.MakeButton("A", s.dialog.GetTransform(), lower);
             // Placed relative to the parent, whose centre is at x 490: 100 further right is 590,
             // the same spot as upper.
             const Place child{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 100}};
             return Built{&s.MakeButton("B", parent.GetTransform(), child), &parent};
         }},
        {"a canvas of a higher sort order is over one later in the scene",
         [&](ButtonStage& s) {
             GameObject& front = GameObject::Create("Front");
             front.AddComponent<Engine::Canvas>().SortOrder = 5;
             Engine::Button& top = s.MakeButton("B", front.GetTransform(), upper);
             return Built{&top, &s.MakeButton("A", s.dialog.GetTransform(), lower)};
         }},
        {"of equal sort orders the canvas enabled later is on top",
         [&](ButtonStage& s) {
             Engine::Button& beneath = s.MakeButton("A", s.dialog.GetTransform(), lower);
             GameObject& later = GameObject::Create("Later");
             // The sort order is left as created, so only the order of enabling can decide.
             later.AddComponent<Engine::Canvas>();
             return Built{&s.MakeButton("B", later.GetTransform(), upper), &beneath};
         }},
        {"a plain panel over a button keeps the tap for itself",
         [&](ButtonStage& s) {
             Engine::Button& beneath = s.MakeButton("A", s.dialog.GetTransform(), lower);
             // An image without a button is enough to take a tap; it has nothing to click, so the
             // tap ends there.
             s.Widget("Panel", s.dialog.GetTransform(), upper).AddComponent<Engine::Image>();
             return Built{nullptr, &beneath};
         }},
        {"a label over a button lets the tap through to it",
         [&](ButtonStage& s) {
             Engine::Button& button = s.MakeButton("A", s.dialog.GetTransform(), lower);
             // A text, unlike an image, does not take taps, so the button under it is the one
             // clicked.
             s.Widget("Label", s.dialog.GetTransform(), upper).AddComponent<Engine::Text>().Value = "Buy";
             return Built{&button, nullptr};
         }},
        {"a hidden button over another is not there",
         [&](ButtonStage& s) {
             Engine::Button& button = s.MakeButton("A", s.dialog.GetTransform(), lower);
             // The hidden button is the later sibling and would win the tap if it were still
             // considered.
             s.MakeButton("B", s.dialog.GetTransform(), upper).GetGameObject().SetActive(false);
             return Built{&button, nullptr};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ButtonStage stage;
        const Built built = c.Build(stage);
        stage.Tap(kInside);
        int total = 0;
        // Summing over all buttons also catches a click on one that the case does not name.
        for (const auto& [button, count] : stage.clicks) total += count;
        if (built.Clicked) {
            EXPECT_EQ(stage.Clicks(built.Clicked), 1);
        }
        if (built.Beneath) {
            EXPECT_EQ(stage.Clicks(built.Beneath), 0);
        }
        EXPECT_EQ(total, built.Clicked ? 1 : 0);
        // Holds in the panel case as well: a tap that clicks nothing must still not fall through
        // to the joystick.
        EXPECT_EQ(stage.joystick.Downs, 0);
    }
}

}  // namespace

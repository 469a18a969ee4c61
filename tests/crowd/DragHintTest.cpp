// The drag hint: shown at the first start, it slides its hand until the first drag of
// the stick (a tap is no drag), and that drag, kept in the preferences, keeps it away
// at the next start.
#include <gtest/gtest.h>

#include "crowd/DragHint.h"
#include "crowd/FloatingJoystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::Input;
using Engine::Vector2;
using Ombrask::Controllers::DragHint;

// A 1000 x 1000 screen, a floating stick of radius 100 pixels and the hint.
struct HintScene {
    HintScene() {
        Input::Reset();
        Input::SetScreenSize({1000, 1000});
        Engine::GameObject::Create("Joystick").AddComponent<FloatingJoystick>().Radius = 0.1f;
        Engine::GameObject& hint = Engine::GameObject::Create("DragHint");
        hand = &Engine::GameObject::Create("Hand").AddComponent<Engine::RectTransform>();
        hand->AnchoredPosition = {-150, 420};
        DragHint& drag = hint.AddComponent<DragHint>();
        drag.Hand = *hand;
        drag.Travel = {300, 0};
        hintObject = &hint;
        runtime.Frame();
    }
    void Finger(Vector2 down, Vector2 to) {
        Input::PointerDown(0, down);
        runtime.Frame();
        Input::PointerMove(0, to);
        runtime.Frame();
        Input::PointerUp(0, to);
        runtime.Frame();
    }
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Hint");
    Engine::GameObject* hintObject = nullptr;
    Engine::RectTransform* hand = nullptr;
};

TEST(DragHint, ShowsUntilTheFirstDragAndNotAgainAtTheNextStart) {
    const OmbraskTests::TempDataDir data("ombrask-drag-hint");
    Engine::PlayerPrefs::Reload();
    {
        HintScene first;
        EXPECT_TRUE(first.hintObject->ActiveSelf()) << "shown at the first start";
        for (int i = 0; i < 20; ++i) first.runtime.Frame();
        EXPECT_NE(first.hand->AnchoredPosition, Vector2(-150, 420)) << "the hand slides";

        first.Finger({500, 500}, {505, 500});  // a tap, hardly moved
        EXPECT_TRUE(first.hintObject->ActiveSelf()) << "a tap is no drag";
        EXPECT_EQ(Engine::PlayerPrefs::GetInt(DragHint::PrefKey, 0), 0);

        first.Finger({500, 500}, {600, 500});
        EXPECT_FALSE(first.hintObject->ActiveSelf()) << "gone with the first drag";
        EXPECT_EQ(Engine::PlayerPrefs::GetInt(DragHint::PrefKey, 0), 1);
    }
    Engine::PlayerPrefs::Reload();  // read back from the data directory, as at a new start
    HintScene next;
    EXPECT_FALSE(next.hintObject->ActiveSelf()) << "not shown again";
}

}  // namespace

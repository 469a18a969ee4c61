// A Runtime with a live scene and a portrait canvas (1080x1920 reference, match 0.5) and helpers to
// place widgets on it, shared by the interface tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace UiTest {

using Engine::GameObject;
using Engine::Vector2;

// Sets up what an interface test needs and measures the result. A Place holds the layout values
// that Widget copies onto a new object's RectTransform, and ExpectRect compares the rectangle
// computed from them. UiStage owns the runtime with its scene and canvas, and UiFixture joins it
// to the test framework, so each test gets its own stage.
struct Place {
    // The defaults give a 100x100 widget in the middle of its parent: directly on the canvas it
    // starts at (490, 910).
    Vector2 AnchorMin{0.5f};
    Vector2 AnchorMax{0.5f};
    Vector2 Pivot{0.5f};
    Vector2 Position{0};
    Vector2 Size{100, 100};
};

struct UiStage {
    UiStage() {
        Engine::RegisterUiTypes(Engine::TypeRegistry::Instance());
        // The screen size is global and some tests change it, so every new stage sets it back.
        Engine::Input::SetScreenSize({1080, 1920});
    }

    GameObject& Widget(const std::string& name, Engine::Transform& parent, const Place& place = {}) {
        GameObject& object = GameObject::Create(name, parent);
        auto& rect = object.AddComponent<Engine::RectTransform>();
        rect.AnchorMin = place.AnchorMin;
        rect.AnchorMax = place.AnchorMax;
        rect.Pivot = place.Pivot;
        rect.AnchoredPosition = place.Position;
        rect.Size = place.Size;
        return object;
    }
    GameObject& Widget(const std::string& name, const Place& place = {}) { return Widget(name, canvas.GetTransform(), place); }

    static Engine::PixelRect RectOf(const GameObject& object) {
        // Uses the screen size at the time of the call, so a change shows without running a frame.
        return Engine::PlacementOf(object, Engine::Input::ScreenSize()).Screen();
    }

    // Members are built in this order, before the constructor body: the scene needs the runtime,
    // and the canvas is created without naming a scene, so one has to be there first.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Interface");
    GameObject& canvas = GameObject::Create("Canvas");
    Engine::Canvas& canvasComponent = canvas.AddComponent<Engine::Canvas>();
};

class UiFixture : public ::testing::Test, public UiStage {};

// The tolerance, a hundredth of a pixel, absorbs rounding at scales such as 2/3.
inline void ExpectRect(const Engine::PixelRect& rect, Vector2 min, Vector2 size, float tolerance = 0.01f) {
    EXPECT_NEAR(rect.Min.x, min.x, tolerance);
    EXPECT_NEAR(rect.Min.y, min.y, tolerance);
    EXPECT_NEAR(rect.Size.x, size.x, tolerance);
    EXPECT_NEAR(rect.Size.y, size.y, tolerance);
}

}  // namespace UiTest

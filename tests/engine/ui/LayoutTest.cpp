// Widget rectangles: anchors, pivot and the canvas scaler on two screen sizes in both
// orientations, the object's scale, placing a widget on a screen point, and the
// projection of world points to the screen.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/ScreenProjection.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using Engine::Vector2;
using UiTest::ExpectRect;
using UiTest::GameObject;
using UiTest::Place;

// Compares computed rectangles, scales and projected points with numbers worked out by hand.
// Widgets are placed through the fixture, the screen size or an object's scale is changed, and the
// rectangle is asked for again with no frame in between. Pixels count from the top left with y
// downwards, so an anchor y of 1 is the bottom edge. The projection test at the end needs neither
// canvas nor runtime and uses only two matrices.
class WidgetLayout : public UiTest::UiFixture {};

TEST_F(WidgetLayout, RectanglesFollowAnchorsPivotAndScalerOnEverySizeAndOrientation) {
    // A corner badge, a panel inset by 20 on every side, and a bar at the panel's bottom.
    GameObject& badge = Widget("Badge", Place{{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100}});
    // With stretched anchors the size is added to the span between them: 1080 - 40 = 1040 wide,
    // centred by the pivot, so it starts at 540 - 520 = 20.
    GameObject& panel = Widget("Panel", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}});
    // Its anchor is the panel's bottom centre, (540, 1900) at the reference size. Moved up 50 to
    // 1850, with the pivot on its lower edge, it starts at y = 1850 - 120 = 1730.
    GameObject& bar = Widget("Bar", panel.GetTransform(), Place{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {300, 120}});

    struct Case {
        Vector2 Screen;
        Vector2 BadgeMin, BadgeSize, PanelMin, PanelSize, BarMin, BarSize;
    };
    // Offsets shrink with the canvas too: at scale 2/3 an inset of 20 becomes 13 1/3 pixels.
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        // Portrait at the reference size, and smaller (scale 2/3).
        {{1080, 1920}, {860, 20}, {200, 100}, {20, 20}, {1040, 1880}, {390, 1730}, {300, 120}},
        {{720, 1280}, {573 + third, 13 + third}, {133 + third, 66 + 2 * third}, {13 + third, 13 + third},
         {693 + third, 1253 + third}, {260, 1153 + third}, {200, 80}},
        // Landscape: with a match of 0.5 the scale stays 1 and 2/3.
        {{1920, 1080}, {1700, 20}, {200, 100}, {20, 20}, {1880, 1040}, {810, 890}, {300, 120}},
        {{1280, 720}, {1133 + third, 13 + third}, {133 + third, 66 + 2 * third}, {13 + third, 13 + third},
         {1253 + third, 693 + third}, {540, 593 + third}, {200, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Screen.x << "x" << c.Screen.y);
        Engine::Input::SetScreenSize(c.Screen);
        ExpectRect(RectOf(badge), c.BadgeMin, c.BadgeSize);
        ExpectRect(RectOf(panel), c.PanelMin, c.PanelSize);
        ExpectRect(RectOf(bar), c.BarMin, c.BarSize);
        // The component's own answer has to agree with the placement the fixture computes.
        ExpectRect(bar.GetComponent<Engine::RectTransform>()->ScreenRect(), c.BarMin, c.BarSize);
    }
}

TEST_F(WidgetLayout, TheScalerFitsTheReferenceResolutionByItsMatchMode) {
    using Engine::CanvasScaleMode;
    using Engine::ScreenMatchMode;
    struct Case {
        const char* Name;
        CanvasScaleMode Mode;
        ScreenMatchMode Match;
        float MatchWidthOrHeight;
        Vector2 Screen;
        float Scale;
    };
    // Against 1080x1920, a 1920x1080 screen has a width ratio of 1.7778 and a height ratio of
    // 0.5625. Expand takes the smaller and Shrink the larger. A match between them blends by
    // powers, not by averaging: at 0.5 it is sqrt(1.7778 * 0.5625) = 1, where a plain average
    // would give 1.17. Without the clamp, a match of 3 would come to about 0.056.
    const Case cases[] = {
        {"width fit, landscape", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1920, 1080}, 1920.0f / 1080},
        {"height fit, landscape", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, {1920, 1080}, 1080.0f / 1920},
        {"half match, landscape", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1920, 1080}, 1},
        {"half match, half size", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {540, 960}, 0.5f},
        {"half match, wider portrait", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1440, 1920}, 1.1547f},
        {"expand keeps all visible", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {1920, 1080}, 0.5625f},
        {"shrink fills the screen", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {1920, 1080}, 1920.0f / 1080},
        {"a match beyond 1 counts as 1", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 3, {1920, 1080}, 0.5625f},
        {"a zero screen", CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {0, 0}, 1},
        {"constant pixel size", CanvasScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1920, 1080}, 2},
    };
    // Set for all rows, though only the constant pixel size row may show it; the others would be
    // off by a factor of two if it leaked into them.
    canvasComponent.ScaleFactor = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        canvasComponent.ScaleMode = c.Mode;
        canvasComponent.MatchMode = c.Match;
        canvasComponent.MatchWidthOrHeight = c.MatchWidthOrHeight;
        EXPECT_NEAR(canvasComponent.Scale(c.Screen), c.Scale, 1e-4f);
    }
}

TEST_F(WidgetLayout, ObjectScalePopsAWidgetAndItsChildrenAboutItsPivot) {
    GameObject& counter = Widget("Counter", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    GameObject& icon = Widget("Icon", counter.GetTransform(), Place{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {50, 50}});
    counter.GetTransform().SetLocalScale({1.2f, 1.2f, 1});
    // 200x100 grows to 240x120 around the centre (540, 960), so the corner moves to (420, 900).
    // The icon hangs on the counter's left edge and takes on the scale: 60 pixels high around y =
    // 960 starts at 930.
    ExpectRect(RectOf(counter), {420, 900}, {240, 120});
    ExpectRect(RectOf(icon), {420, 930}, {60, 60});
    // The pivot stays put, so a popping counter does not wander.
    EXPECT_NEAR(counter.GetComponent<Engine::RectTransform>()->ScreenPosition().x, 540, 1e-3f);
}

TEST_F(WidgetLayout, SetScreenPositionPutsThePivotOnThePixelUnderScaledParents) {
    // The parent covers x 100 to 1000 and y 200 to 1400 on the portrait screen, so two of the
    // three targets lie outside it.
    GameObject& panel = Widget("Panel", Place{{0, 0}, {0, 0}, {0, 0}, {100, 200}, {600, 800}});
    panel.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    GameObject& dialog = Widget("Dialog", panel.GetTransform(), Place{{1, 1}, {1, 1}, {0.25f, 0.75f}, {0, 0}, {120, 60}});
    auto& rect = *dialog.GetComponent<Engine::RectTransform>();
    const Vector2 screens[] = {{1080, 1920}, {1280, 720}};
    const Vector2 targets[] = {{400, 300}, {10, 700}, {1000, 50}};
    for (const Vector2 screen : screens) {
        Engine::Input::SetScreenSize(screen);
        // Screen pixels for one unit of the dialog: 1.5 on the portrait screen, and 1.5 * 2/3 = 1
        // on the landscape one.
        const float size = 1.5f * canvasComponent.Scale(screen);
        for (const Vector2 target : targets) {
            SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << " at " << target.x << "," << target.y);
            rect.SetScreenPosition(Engine::Vector3(target, 12.0f));  // a projected point; its depth is ignored
            EXPECT_NEAR(rect.ScreenPosition().x, target.x, 1e-3f);
            EXPECT_NEAR(rect.ScreenPosition().y, target.y, 1e-3f);
            const Engine::PixelRect placed = rect.ScreenRect();
            // The pivot sits a quarter across and three quarters down. For (400, 300) at size 1.5
            // the corner is (400 - 45, 300 - 67.5) = (355, 232.5) and the size 180x90.
            ExpectRect(placed, target - Vector2(0.25f, 0.75f) * Vector2(120, 60) * size, Vector2(120, 60) * size);
        }
    }
    // A parent scaled to nothing leaves the widget where it was.
    const Vector2 before = rect.AnchoredPosition;
    panel.GetTransform().SetLocalScale({0, 1, 1});
    rect.SetScreenPosition(Vector2(5, 5));
    // Only the x scale is zero, yet y has to stay as well, and exactly, since no tolerance is
    // given.
    EXPECT_EQ(rect.AnchoredPosition, before);
}

TEST(ScreenProjection, WorldPointsLandOnTheirPixelsWithTheirDepth) {
    const glm::mat4 view(1.0f);  // at the origin, looking down -z
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1280.0f / 720.0f, 0.1f, 100.0f);
    struct Case {
        Engine::Vector3 World;
        // Pixels in x and y; z is the distance along the view in world units, not a normalised
        // depth.
        Engine::Vector3 Screen;
    };
    // At 10 units the half-height seen is 10 tan 30 = 5.7735 and the half-width 16/9 of it.
    const Case cases[] = {
        {{0, 0, -10}, {640, 360, 10}},
        {{0, 2.88675f, -10}, {640, 180, 10}},
        {{5.13200f, 0, -10}, {960, 360, 10}},
        {{0, 0, 10}, {640, 360, -10}},  // behind the camera: negative depth
    };
    for (const Case& c : cases) {
        const Engine::Vector3 screen = Engine::WorldToScreenPoint(view, projection, c.World, {1280, 720});
        EXPECT_NEAR(screen.x, c.Screen.x, 0.05f);
        EXPECT_NEAR(screen.y, c.Screen.y, 0.05f);
        EXPECT_NEAR(screen.z, c.Screen.z, 1e-4f);
    }
}

}  // namespace

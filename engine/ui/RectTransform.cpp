// Layout of widget rectangles (see RectTransform.h for the rules).
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/input/Input.h"

namespace Engine {
namespace {

WidgetPlacement ScreenPlacement(Vector2 screenSize) {
    WidgetPlacement placement;
    placement.Layout = {Vector2(0), screenSize};
    placement.Pivot = screenSize * 0.5f;
    return placement;
}

// The corners of the anchor span of `rect` inside the parent's rectangle.
void AnchorSpan(const RectTransform& rect, const PixelRect& parent, Vector2& spanMin, Vector2& spanMax) {
    spanMin = parent.Min + rect.AnchorMin * parent.Size;
    spanMax = parent.Min + rect.AnchorMax * parent.Size;
}

}  // namespace

PixelRect WidgetPlacement::Screen() const {
    const Vector2 a = ToScreen(Layout.Min);
    const Vector2 b = ToScreen(Layout.Max());
    // A negative scale mirrors; the rectangle itself stays a plain one.
    return {glm::min(a, b), glm::abs(b - a)};
}

WidgetPlacement PlaceCanvas(const Canvas& canvas, Vector2 screenSize) {
    WidgetPlacement placement = ScreenPlacement(screenSize);
    placement.CanvasScale = canvas.Scale(screenSize);
    placement.Root = &canvas;
    return placement;
}

WidgetPlacement PlaceChild(const WidgetPlacement& parent, const GameObject& child) {
    WidgetPlacement placement = parent;
    if (const auto* rect = child.GetComponent<RectTransform>()) {
        Vector2 spanMin, spanMax;
        AnchorSpan(*rect, parent.Layout, spanMin, spanMax);
        const float scale = parent.CanvasScale;
        const Vector2 size = (spanMax - spanMin) + rect->Size * scale;
        placement.Pivot = spanMin + (spanMax - spanMin) * rect->Pivot + rect->AnchoredPosition * scale;
        placement.Layout = {placement.Pivot - rect->Pivot * size, size};
    } else {
        placement.Pivot = parent.Layout.Center();
    }
    // The object's scale works about its pivot point: that point stays where it is.
    const Vector3 local = child.GetTransform().LocalScale();
    const Vector2 scale(local.x, local.y);
    if (scale != Vector2(1)) {
        placement.Offset = parent.Offset + parent.Scale * placement.Pivot * (Vector2(1) - scale);
        placement.Scale = parent.Scale * scale;
    }
    return placement;
}

WidgetPlacement PlacementOf(const GameObject& object, Vector2 screenSize) {
    const Transform* parent = object.GetTransform().Parent();
    const WidgetPlacement above = parent ? PlacementOf(parent->GetGameObject(), screenSize) : ScreenPlacement(screenSize);
    // The outermost canvas lays its tree out; inner canvases are plain parts of it.
    if (!above.Root)
        if (const auto* canvas = object.GetComponent<Canvas>()) return PlaceCanvas(*canvas, screenSize);
    return PlaceChild(above, object);
}

PixelRect RectTransform::ScreenRect() const { return ScreenRect(Input::ScreenSize()); }

PixelRect RectTransform::ScreenRect(Vector2 screenSize) const {
    return PlacementOf(GetGameObject(), screenSize).Screen();
}

Vector2 RectTransform::ScreenPosition() const {
    const WidgetPlacement placement = PlacementOf(GetGameObject(), Input::ScreenSize());
    return placement.ToScreen(placement.Pivot);
}

void RectTransform::SetScreenPosition(Vector2 pixels) {
    const Vector2 screen = Input::ScreenSize();
    const WidgetPlacement self = PlacementOf(GetGameObject(), screen);
    if (self.Root && &self.Root->GetGameObject() == &GetGameObject()) return;  // a canvas covers the screen
    const Transform* parent = GetTransform().Parent();
    const WidgetPlacement above = parent ? PlacementOf(parent->GetGameObject(), screen) : ScreenPlacement(screen);
    const float epsilon = 1e-6f;
    if (std::abs(above.Scale.x) < epsilon || std::abs(above.Scale.y) < epsilon || above.CanvasScale < epsilon) return;
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
    // The pivot point is the fixed point of the object's own scale, so only the
    // parents' mapping stands between it and the screen.
    const Vector2 pivot = (pixels - above.Offset) / above.Scale;
    Vector2 spanMin, spanMax;
    AnchorSpan(*this, above.Layout, spanMin, spanMax);
    AnchoredPosition = (pivot - (spanMin + (spanMax - spanMin) * Pivot)) / above.CanvasScale;
}

const Canvas* RectTransform::GetCanvas() const { return PlacementOf(GetGameObject(), Input::ScreenSize()).Root; }

}  // namespace Engine

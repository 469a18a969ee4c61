// Rectangles of interface widgets. Screen positions are in pixels with the origin at
// the top left and y down (the convention of engine/input/Input.h); layout values are in
// the canvas's reference pixels, with the same orientation: anchor (0, 0) is the top
// left corner of the parent's rectangle and (1, 1) its bottom right.
//
// A widget's rectangle is placed like this, in the parent's rectangle P:
//   anchor span   from P.Min + AnchorMin * P.Size to P.Min + AnchorMax * P.Size
//   size          the span's size + Size * canvas scale
//   pivot point   the span's point at Pivot + AnchoredPosition * canvas scale
//   rectangle     the size, placed so that its own Pivot point is the pivot point
// So with both anchors equal, Size is simply the widget's size; with stretched anchors,
// Size (0, 0) fills the span and negative values inset it.
//
// The Transform's local scale (x and y) scales a widget and everything under it about
// its pivot point, so tweening the scale makes a counter pop. Rotation and the
// Transform's position are not used. An object without a RectTransform takes its
// parent's rectangle; the canvas object's rectangle is the whole screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Canvas;
class GameObject;

/// A rectangle in screen pixels: top-left corner and size (never negative).
struct PixelRect {
    Vector2 Min{0};
    Vector2 Size{0};

    Vector2 Max() const { return Min + Size; }
    Vector2 Center() const { return Min + Size * 0.5f; }
    /// True for points inside; the top and left edges belong to it, the others not.
    bool Contains(Vector2 point) const {
        return point.x >= Min.x && point.y >= Min.y && point.x < Min.x + Size.x && point.y < Min.y + Size.y;
    }
};

/// Where an interface object lies. Its layout rectangle is in the pixels of its canvas
/// before the Transform scales of the object and its parents; `Offset` and `Scale` map
/// layout pixels to screen pixels (screen = Offset + layout * Scale).
struct WidgetPlacement {
    PixelRect Layout;
    Vector2 Pivot{0};  // the pivot point, in layout pixels
    Vector2 Offset{0};
    Vector2 Scale{1};
    /// Screen pixels per reference pixel of the canvas (1 outside any canvas).
    float CanvasScale = 1.0f;
    /// The canvas the object is laid out in, or null when it is under none.
    const Canvas* Root = nullptr;

    Vector2 ToScreen(Vector2 layoutPoint) const { return Offset + layoutPoint * Scale; }
    /// The rectangle on the screen, in pixels.
    PixelRect Screen() const;
};

class RectTransform : public Component {
public:
    /// Corners of the anchor span as fractions of the parent's rectangle, (0, 0) top left.
    Vector2 AnchorMin{0.5f};
    Vector2 AnchorMax{0.5f};
    /// The widget's own point that sits at the anchored position, (0, 0) its top left.
    Vector2 Pivot{0.5f};
    /// Offset of the pivot from the anchor span's pivot point, in reference pixels (y down).
    Vector2 AnchoredPosition{0};
    /// Size beyond the anchor span, in reference pixels (see the top of this file).
    Vector2 Size{100, 100};

    /// The rectangle on the current screen (Input::ScreenSize()), in pixels.
    PixelRect ScreenRect() const;
    PixelRect ScreenRect(Vector2 screenSize) const;
    /// The pivot point on the current screen, in pixels.
    Vector2 ScreenPosition() const;
    /// Moves the widget (by its AnchoredPosition) so that its pivot point is at `pixels`
    /// on the current screen, for example over a building's projected point or under a
    /// finger. Nothing changes while a parent's scale is zero.
    void SetScreenPosition(Vector2 pixels);
    /// The same for a projected world point (x, y in pixels); z, the depth, is not used.
    void SetScreenPosition(const Vector3& projected) { SetScreenPosition(Vector2(projected.x, projected.y)); }

    /// The canvas this widget is laid out in, or null.
    const Canvas* GetCanvas() const;

    template <class B>
    static void Describe(B& type) {
        type.Field("AnchorMin", &RectTransform::AnchorMin)
            .Field("AnchorMax", &RectTransform::AnchorMax)
            .Field("Pivot", &RectTransform::Pivot)
            .Field("AnchoredPosition", &RectTransform::AnchoredPosition)
            .Field("Size", &RectTransform::Size);
    }
};

/// The placement of `object` on a screen of `screenSize` pixels. Objects under no
/// canvas are laid out on the whole screen with a scale of 1.
WidgetPlacement PlacementOf(const GameObject& object, Vector2 screenSize);
/// The placement of `child` inside its parent's placement (walks top-down cheaply).
WidgetPlacement PlaceChild(const WidgetPlacement& parent, const GameObject& child);
/// The placement of a canvas's own object: the whole screen.
WidgetPlacement PlaceCanvas(const Canvas& canvas, Vector2 screenSize);

}  // namespace Engine

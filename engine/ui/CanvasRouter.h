// The enabled canvases and the one pointer handler that serves them all (internal to
// engine/ui). Having one handler keeps pointer order and drawing order the same by
// construction: canvases are asked topmost first, and inside a canvas its tree is
// searched in reverse drawing order (later children and deeper objects first).
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
class Canvas;
class Component;
class PointerTarget;
}

namespace Engine::Detail {

struct RaycastHit {
    GameObject* Object = nullptr;    // the topmost object whose widget took the point
    Component* Receiver = nullptr;   // the PointerTarget component at or above it, or null
    PointerTarget* Target = nullptr;
};

class CanvasRouter final : public PointerHandler {
public:
    static CanvasRouter& Instance();

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    /// The enabled outermost canvases, bottom first (the order they are drawn in).
    /// Valid until a canvas is enabled or disabled.
    const std::vector<Canvas*>& DrawOrder() const;
    /// Finds what takes a pointer at `position` on a screen of `screenSize` pixels.
    bool Raycast(Vector2 position, Vector2 screenSize, RaycastHit& hit) const;

    int PointerLayer() const override;
    bool HitTest(Vector2 position) const override;
    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

private:
    struct Capture {
        int PointerId = 0;
        Ref<Component> Receiver;
        PointerTarget* Target = nullptr;
    };
    PointerTarget* CapturedTarget(int pointerId) const;

    std::vector<Canvas*> _canvases;       // in the order they were enabled
    mutable std::vector<Canvas*> _ordered;  // reused each frame, so drawing allocates nothing
    std::vector<Capture> _captures;
};

}  // namespace Engine::Detail

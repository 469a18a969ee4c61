// The enabled canvases, their drawing order, and pointer routing into their trees.
#include "engine/ui/CanvasRouter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Interface.h"
#include "engine/ui/PointerTarget.h"

namespace Engine::Detail {
namespace {

// The search starts at the parent, so a canvas does not count itself. An outer canvas counts even
// while it is disabled.
bool IsNested(const Canvas& canvas) {
    for (const Transform* t = canvas.GetTransform().Parent(); t; t = t->Parent())
        if (t->GetGameObject().GetComponent<Canvas>()) return true;
    return false;
}

// True when a shown widget of `object` takes pointers: a raycast-target graphic, or a
// pointer target (a button) by its own rectangle.
bool TakesPointers(const GameObject& object) {
    for (int i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.GetComponentAt(i);
        if (!component.IsActiveAndEnabled()) continue;
        if (const auto* graphic = dynamic_cast<const Graphic*>(&component); graphic && graphic->RaycastTarget) return true;
        if (dynamic_cast<const PointerTarget*>(&component)) return true;
    }
    return false;
}

// Searches depth first from front to back, so the first hit is the topmost widget. Children are
// tried even when the position lies outside their parent, because a child's rectangle may reach
// beyond it. An inactive child hides its whole subtree from pointers.
GameObject* HitIn(GameObject& object, const WidgetPlacement& placement, Vector2 position) {
    const Transform& transform = object.GetTransform();
    // Later children are drawn over earlier ones, and children over their parent.
    for (int i = transform.ChildCount() - 1; i >= 0; --i) {
        GameObject& child = transform.GetChild(i).GetGameObject();
        if (!child.ActiveSelf()) continue;
        if (GameObject* hit = HitIn(child, PlaceChild(placement, child), position)) return hit;
    }
    if (TakesPointers(object) && placement.Screen().Contains(position)) return &object;
    return nullptr;
}

}  // namespace

CanvasRouter& CanvasRouter::Instance() {
    // Never destroyed: canvases may be disabled late at exit.
    static auto* router = new CanvasRouter();
    return *router;
}

void CanvasRouter::Add(Canvas& canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), &canvas) == _canvases.end()) _canvases.push_back(&canvas);
    Input::AddHandler(*this);
}

void CanvasRouter::Remove(Canvas& canvas) {
    // Done before the early return, because the list of the last DrawOrder call may still hold
    // this canvas. A canvas is removed both when disabled and when destroyed; the second removal
    // finds nothing and stops at the next line.
    std::erase(_ordered, &canvas);
    if (std::erase(_canvases, &canvas) == 0) return;
    if (_canvases.empty()) {
        Input::RemoveHandler(*this);
        // With no canvas left the router no longer listens for releases, so held captures would go
        // stale.
        _captures.clear();
    }
}

// Rebuilds a shared buffer on each call, so the returned reference shows the new order after the
// next call and loses canvases as they are removed. Equal sort orders are not swapped: canvases A,
// B and C with orders 5, 0 and 5 come out as B, A, C.
const std::vector<Canvas*>& CanvasRouter::DrawOrder() const {
    _ordered.clear();
    for (Canvas* canvas : _canvases)
        if (!IsNested(*canvas)) _ordered.push_back(canvas);
    // A stable insertion sort: few canvases, and no allocation.
    for (std::size_t i = 1; i < _ordered.size(); ++i)
        for (std::size_t j = i; j > 0 && _ordered[j - 1]->SortOrder > _ordered[j]->SortOrder; --j)
            std::swap(_ordered[j - 1], _ordered[j]);
    return _ordered;
}

bool CanvasRouter::Raycast(Vector2 position, Vector2 screenSize, RaycastHit& hit) const {
    hit = {};
    const std::vector<Canvas*>& order = DrawOrder();
    // Walks the drawing order backwards, topmost canvas first. The first canvas with a hit ends
    // the search, even if nothing there wants the pointer.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Canvas& canvas = **it;
        GameObject* object = HitIn(canvas.GetGameObject(), PlaceCanvas(canvas, screenSize), position);
        if (!object) continue;
        hit.Object = object;
        // Climbs from the hit widget to the nearest enabled pointer target, so a press on a label
        // inside a button reaches the button. Without one, the hit still counts but has no target.
        for (const Transform* t = &object->GetTransform(); t && !hit.Target; t = t->Parent()) {
            const GameObject& above = t->GetGameObject();
            for (int i = 0; i < above.ComponentCount() && !hit.Target; ++i) {
                Component& component = above.GetComponentAt(i);
                auto* target = dynamic_cast<PointerTarget*>(&component);
                if (target && component.IsActiveAndEnabled()) {
                    hit.Receiver = &component;
                    hit.Target = target;
                }
            }
            // The canvas's own object is the last one asked; objects above it get no pointers from
            // this tree.
            if (&above == &canvas.GetGameObject()) break;
        }
        return true;
    }
    return false;
}

int CanvasRouter::PointerLayer() const { return Interface::kPointerLayer; }

bool CanvasRouter::HitTest(Vector2 position) const {
    RaycastHit hit;
    return Raycast(position, Input::ScreenSize(), hit);
}

PointerTarget* CanvasRouter::CapturedTarget(int pointerId) const {
    for (const Capture& capture : _captures) {
        if (capture.PointerId != pointerId) continue;
        Component* receiver = capture.Receiver.Get();
        // The checked handle guards the plain target pointer, which refers to the same component:
        // once that is destroyed or disabled, the pointer is not handed out.
        return receiver && receiver->IsActiveAndEnabled() ? capture.Target : nullptr;
    }
    return nullptr;
}

void CanvasRouter::OnPointerDown(const PointerEvent& event) {
    RaycastHit hit;
    Raycast(event.Position, Input::ScreenSize(), hit);
    // Drops a capture left by an earlier press with the same id, keeping one for each pointer.
    std::erase_if(_captures, [&](const Capture& capture) { return capture.PointerId == event.Id; });
    // A pointer on a plain panel is taken too (nothing beneath gets it), just not passed on.
    _captures.push_back({event.Id, Ref<Component>(hit.Receiver), hit.Target});
    if (hit.Target) hit.Target->OnPointerDown(event);
}

void CanvasRouter::OnDrag(const PointerEvent& event) {
    // Goes to the target that took the press, wherever the pointer is now, which lets a button
    // notice that the finger has left it.
    if (PointerTarget* target = CapturedTarget(event.Id)) target->OnDrag(event);
}

void CanvasRouter::OnPointerUp(const PointerEvent& event) {
    // The target is looked up before its capture is erased, and the capture is gone before the
    // target is called. A click may disable canvases and so change the capture list, which is no
    // longer in use by then.
    PointerTarget* target = CapturedTarget(event.Id);
    std::erase_if(_captures, [&](const Capture& capture) { return capture.PointerId == event.Id; });
    if (target) target->OnPointerUp(event);
}

}  // namespace Engine::Detail

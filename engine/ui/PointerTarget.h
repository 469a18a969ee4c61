// A widget that takes pointers inside a canvas. A component deriving from it (the
// Button, a floating joystick's area) receives the pointers that go down on its
// object's raycast targets or on those of its children, unless a nearer target
// above it in the tree takes them first. Once it took a pointer it gets that
// pointer's drags and its release, wherever they happen, while it stays enabled
// on an active object. Positions are screen pixels, origin top left, y down.
#pragma once

#include "engine/input/Input.h"

namespace Engine {

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    virtual void OnDrag(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
};

}  // namespace Engine

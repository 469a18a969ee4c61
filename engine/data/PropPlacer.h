// PropPlacer: a component that adds props as children of its object when that
// object is built from its file (Scatter by a seed, PropTable row by row). The
// builder calls Place once, after the object's children and overrides, before any
// of the scene starts, so navigation bakes with the props in place. A placer that
// came with a template placed its props when the template was built; the copies
// carry them and are not placed again.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class LoadContext;
class Scene;

class PropPlacer : public Component {
public:
    /// Adds the props under this component's object, in the object's scene; bad
    /// data is error lines in `context` and the props it concerns are left out.
    virtual void Place(Scene& scene, LoadContext& context) const = 0;
};

}  // namespace Engine

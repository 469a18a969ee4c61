// Builds scene objects from their JSON description, as scene and template files
// write them:
//   { "name": "Tree", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [euler degrees], "scale": [x, y, z],
//     "components": [ { "type": "TreeController", "enabled": true, "WoodCapacity": 10 } ],
//     "children": [ ... ] }
// or a copy of a template with some values changed:
//   { "template": "templates/Tree.json", "name": "Tree (3)", "position": [5, 0, 3],
//     "set": { "TreeController.WoodCapacity": 10, "Trunk/MeshRenderer.Color": "#7a5230" } }
// An object with a Scatter or PropTable component also gets the props they place
// (Scatter.h, PropTable.h), after its written children.
// Bad content is reported through the LoadContext and skipped; the rest is built.
#pragma once

#include "engine/data/Reflect.h"

namespace Engine {

class GameObject;
class LoadContext;
class Scene;
class Transform;

/// How deep objects may nest while a file is built, counting the objects of the
/// templates it places or names on the way. A deeper object is an error line and is
/// not built, nor is anything inside it; the rest of the file is.
constexpr int MaxObjectDepth = 64;

/// Builds one object (with its children) at the root of `scene` or under `parent`.
/// No lifecycle runs here: the caller builds into a template store or inside a
/// Runtime batch. Null when the description is not an object at all.
GameObject* BuildObject(const Json& description, Scene& scene, Transform* parent, LoadContext& context,
                        bool isTemplateRoot = false);

}  // namespace Engine

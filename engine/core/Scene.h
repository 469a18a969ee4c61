// A scene: an ordered list of root objects with a name and the path it was loaded
// from. Scenes are made and loaded by the Runtime; a scene that is not live (the
// template store) holds objects that never get lifecycle callbacks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

class Scene {
public:
    Scene(std::string name, std::string path, bool live);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    /// The asset path it was loaded from ("0_Project/Scenes/CampScene"), or empty.
    const std::string& Path() const { return _path; }
    /// Live scenes run their objects' lifecycles.
    bool IsLive() const { return _live; }

    int RootCount() const { return static_cast<int>(_roots.size()); }
    GameObject& GetRoot(int index) const { return *_roots[index]; }
    /// The first root object named `name`, or null.
    GameObject* FindRoot(std::string_view name) const;
    /// The object at a path of names from a root, "Crowd/Formation", or null.
    GameObject* Find(std::string_view path) const;

    /// Every component of type T on the scene's objects, in scene order (roots in
    /// order, each object before its children, components in order).
    template <class T>
    void FindObjectsOfType(std::vector<T*>& result, bool includeInactive = false) const {
        for (const auto& root : _roots) root->GetComponentsInChildren<T>(result, includeInactive);
    }

private:
    friend class GameObject;
    friend class Transform;
    friend class Runtime;

    std::string _name;
    std::string _path;
    bool _live;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace Engine

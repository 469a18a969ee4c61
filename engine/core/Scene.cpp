/*
 * Finds a scene's objects by name or slash-separated path, matching the root here and leaving
 * deeper names to Transform::Find.
 */
#include "engine/core/Scene.h"

namespace Engine {

Scene::Scene(std::string name, std::string path, bool live)
    : _name(std::move(name)), _path(std::move(path)), _live(live) {}

Scene::~Scene() = default;

GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& root : _roots)
        if (root->Name() == name) return root.get();
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    // Without a slash, substr(0, npos) is the whole path, so the root itself is the result.
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    Transform* found = root->GetTransform().Find(path.substr(slash + 1));
    return found ? &found->GetGameObject() : nullptr;
}

}  // namespace Engine

// Scenes as files under assets/: the scene list (assets/scenes.json) names every
// scene by its path ("0_Project/Scenes/CampScene"): the game's own under "scenes",
// then the demos that show one part of it alone under "demos"; the file is that path
// plus ".json" and holds { "name": "CampScene", "objects": [ ...objects... ] }.
// A scene is found by its path or by its name (the last part of the path), or by
// its file as a shell completes it ("assets/0_Project/Scenes/CampScene.json", any
// path to that file, or the path in assets/ with ".json").
#pragma once

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace Engine {

class SceneFiles final : public SceneSource {
public:
    /// Reads the scene list; a missing or broken list is an error line and leaves it empty.
    SceneFiles();

    bool Resolve(std::string_view nameOrPath, Entry& entry) const override;
    bool Populate(Scene& scene) override;
    const std::vector<Entry>& Scenes() const { return _scenes; }
    /// The listed scenes' names, the game's then the demos', in list order, separated by ", " (for messages).
    std::string Names() const;

private:
    std::vector<Entry> _scenes;
};

}  // namespace Engine

// Scatter: props spread over a rectangle of ground by a seed instead of placed one
// by one in the scene file. When the object that holds it is built from its file,
// the scatter adds copies of its templates as children of that object, before any
// of the scene starts (so navigation bakes with the props in place):
//   { "name": "Ferns", "components": [{ "type": "Scatter", "Seed": 7, "Size": [84, 84],
//       "Templates": ["templates/props/Fern.json"], "Density": 0.03, "Spacing": 1.2,
//       "Scale": [0.8, 1.3], "Exclude": [{ "Center": [0, -30], "Radius": 6 }] }] }
// The same seed and fields give the same props in the same places on every run and
// machine: the scatter draws from its own generator, never from the game's random
// stream. Zones are in the object's local x and z, as the rectangle is.
#pragma once

#include <string>
#include <vector>

#include "engine/data/PropPlacer.h"
#include "engine/math/Math.h"

namespace Engine {

class GameObject;
class LoadContext;
class Scene;

/// Ground a scatter leaves bare: a circle of `Radius` around `Center` when the
/// radius is above zero, else the box of `Size` centred on `Center`.
struct ScatterZone {
    Vector2 Center{0};
    Vector2 Size{0};
    float Radius = 0;

    template <class B>
    static void Describe(B& type) {
        type.Field("Center", &ScatterZone::Center)
            .Field("Size", &ScatterZone::Size).Range(0, 100000)
            .Field("Radius", &ScatterZone::Radius).Range(0, 100000);
    }
    bool Contains(const Vector2& point) const;
};

/// One prop a scatter places: which template, where in the object's x and z, how
/// far turned about the vertical (degrees) and its uniform scale.
struct ScatterPlacement {
    int Template = 0;
    Vector2 Position{0};
    float Yaw = 0;
    float Scale = 1;
};

class Scatter : public PropPlacer {
public:
    /// Most props one scatter places; a density that asks for more is reported.
    static constexpr int MaxProps = 4096;

    /// Picks the layout; another seed gives another layout of the same density.
    int Seed = 0;
    /// Extent of the ground along local x and local z, centred on the object.
    Vector2 Size{10, 10};
    /// Templates to copy, each prop picking one with equal chance (name a template
    /// twice to have it twice as often).
    std::vector<std::string> Templates;
    /// Props per square unit of the ground left free by the zones.
    float Density = 0.1f;
    /// Least distance between two props of this scatter.
    float Spacing = 0;
    /// Least and greatest uniform scale of a prop.
    Vector2 Scale{1, 1};
    /// Turns every prop by a random angle about the vertical.
    bool RandomYaw = true;
    /// The props' names, numbered "<Name> (0)", "<Name> (1)", ...; the template's
    /// own name when empty.
    std::string Name;
    /// Ground kept bare: paths, buildings, spawn points, fields.
    std::vector<ScatterZone> Exclude;

    template <class B>
    static void Describe(B& type) {
        type.Field("Seed", &Scatter::Seed)
            .Field("Size", &Scatter::Size).Range(0, 100000)
            .Field("Templates", &Scatter::Templates).NotEmpty()
            .Field("Density", &Scatter::Density).Range(0, 100)
            .Field("Spacing", &Scatter::Spacing).Range(0, 1000)
            .Field("Scale", &Scatter::Scale).Range(0.001, 1000)
            .Field("RandomYaw", &Scatter::RandomYaw)
            .Field("Name", &Scatter::Name)
            .Field("Exclude", &Scatter::Exclude);
    }

    /// The share of the ground outside every zone, measured on a fixed grid.
    float FreeShare() const;
    /// Where the props go: a pure function of the fields above. `context`, when
    /// given, hears of a density that asks for more than MaxProps.
    std::vector<ScatterPlacement> Layout(LoadContext* context = nullptr) const;
    /// Adds the props as children of this component's object, in the object's scene;
    /// templates that do not load are error lines in `context` and are left out.
    void Place(Scene& scene, LoadContext& context) const override;
};

}  // namespace Engine

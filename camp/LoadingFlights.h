// LoadingFlights: the units seen flying from the tribe into a building while it
// loads. Each unit the building takes from the stock is one small model (wood, meat
// or a skin) thrown on an arc from a member of the tribe to the building, spinning,
// and put back in its pool when it lands. One per camp scene; buildings find it.
//
// Pure picture: the models are pooled copies of templates that hold meshes only (no
// body, no collider), their paths are fixed curves (no random draws), and the stock
// has already changed when a unit sets off, so the flight never decides anything.
//
// Budget: a pool grows to the most units in the air at once (about FlightSeconds /
// the loading interval) and is reused from then on; a steady frame allocates nothing.
#pragma once

#include <array>
#include <vector>

#include "camp/LoadedResource.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Ombrask::Controllers {

class LoadingFlights : public Engine::Component {
public:
    /// The model of each resource: a template of meshes only.
    Engine::Ref<Engine::GameObject> WoodUnit;
    Engine::Ref<Engine::GameObject> FoodUnit;
    Engine::Ref<Engine::GameObject> SkinsUnit;
    /// Seconds of game time from the member to the building (0.05..10).
    float FlightSeconds = 0.45f;
    /// How far the arc rises above the straight line at its middle, in world units.
    float ArcHeight = 2.2f;
    /// Turns a unit makes on its way.
    float Spins = 1.5f;
    /// Units made of each kind at start.
    int Preload = 3;

    template <class B>
    static void Describe(B& type) {
        type.Field("WoodUnit", &LoadingFlights::WoodUnit)
            .Field("FoodUnit", &LoadingFlights::FoodUnit)
            .Field("SkinsUnit", &LoadingFlights::SkinsUnit)
            .Field("FlightSeconds", &LoadingFlights::FlightSeconds).Range(0.05, 10)
            .Field("ArcHeight", &LoadingFlights::ArcHeight).Range(0, 100)
            .Field("Spins", &LoadingFlights::Spins).Range(0, 100)
            .Field("Preload", &LoadingFlights::Preload).Range(0, 100);
    }

    /// The active flights of the loaded scenes, or null when none has them.
    static LoadingFlights* Find();

    /// Sends one unit of `resource` from `from` (world units) into `building`: it
    /// lands on the building's position, wherever the building is by then. False
    /// (nothing flies) when the resource has no model.
    bool Launch(LoadedResource resource, const Engine::Vector3& from, const Engine::Transform& building);

    /// Units in the air now.
    int InFlight() const { return static_cast<int>(_flights.size()); }
    /// Units of `resource` resting in the pool.
    int Resting(LoadedResource resource) const;
    /// Units of `resource` made so far (resting and flying).
    int Made(LoadedResource resource) const;
    /// Where the unit `index` of InFlight() is now (world units).
    Engine::Vector3 PositionOf(int index) const;

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Flight {
        Engine::Ref<Engine::GameObject> Unit;
        Engine::Ref<Engine::GameObject> Building;
        LoadedResource Resource = LoadedResource::Wood;
        Engine::Vector3 From{0};
        Engine::Vector3 To{0};  // the building's position when last seen
        float Age = 0;
    };
    struct Pool {
        std::vector<Engine::Ref<Engine::GameObject>> Resting;
        int Made = 0;
    };

    Engine::GameObject* Take(LoadedResource resource);
    void Land(Flight& flight);
    Engine::Vector3 PointAt(const Flight& flight, float t) const;

    std::array<Pool, 3> _pools;
    std::vector<Flight> _flights;
};

}  // namespace Ombrask::Controllers

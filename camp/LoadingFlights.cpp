// Units flying on an arc from the tribe into a loading building.
#include "camp/LoadingFlights.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/core/ActiveInstance.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"

namespace Ombrask::Controllers {

namespace {

constexpr std::size_t IndexOf(LoadedResource resource) { return static_cast<std::size_t>(resource); }

}  // namespace

// Relies on OnEnable and OnDisable to report this component, so no scene search is needed.
LoadingFlights* LoadingFlights::Find() { return Engine::ActiveInstance<LoadingFlights>::Get(); }

void LoadingFlights::OnEnable() { Engine::ActiveInstance<LoadingFlights>::Enabled(*this); }

void LoadingFlights::OnDisable() { Engine::ActiveInstance<LoadingFlights>::Disabled(*this); }

void LoadingFlights::Awake() {
    for (LoadedResource resource : {LoadedResource::Wood, LoadedResource::Food, LoadedResource::Skins}) {
        // The units are gathered first and put to rest afterwards. Put back at once, a unit would
        // be handed out again by the next Take, and the pool would hold one instead of Preload.
        // With no model set, Take gives null and the pool starts empty.
        std::vector<Engine::GameObject*> made;
        for (int i = 0; i < Preload; ++i)
            if (Engine::GameObject* unit = Take(resource)) made.push_back(unit);
        for (Engine::GameObject* unit : made) {
            unit->SetActive(false);
            _pools[IndexOf(resource)].Resting.emplace_back(*unit);
        }
    }
}

Engine::GameObject* LoadingFlights::Take(LoadedResource resource) {
    Pool& pool = _pools[IndexOf(resource)];
    // The unit that landed last is reused first. References to units destroyed meanwhile are
    // thrown away as they come up.
    while (!pool.Resting.empty()) {
        Engine::Ref<Engine::GameObject> unit = pool.Resting.back();
        pool.Resting.pop_back();
        if (Engine::GameObject* object = unit.Get()) return object;
    }
    const Engine::Ref<Engine::GameObject>& model =
        resource == LoadedResource::Wood ? WoodUnit : resource == LoadedResource::Food ? FoodUnit : SkinsUnit;
    Engine::GameObject* original = model.Get();
    if (!original) return nullptr;
    // With none resting, a new unit is made under this object, so the pool grows with the number
    // of flights at once. Made numbers the copies from 0 and does not go down.
    Engine::GameObject& unit = Engine::Instantiate(*original, &GetTransform());
    unit.SetName(fmt::format("{0} {1}", original->Name(), pool.Made));
    pool.Made += 1;
    return &unit;
}

bool LoadingFlights::Launch(LoadedResource resource, const Engine::Vector3& from, const Engine::Transform& building) {
    Engine::GameObject* unit = Take(resource);
    // Fails only when no unit rests and the resource has no model; no flight is added then.
    if (!unit) return false;
    Flight flight{.Unit = Engine::Ref<Engine::GameObject>(*unit),
                  .Building = Engine::Ref<Engine::GameObject>(building.GetGameObject()),
                  .Resource = resource,
                  .From = from,
                  .To = building.Position()};
    // Placed before it is switched on, so that a reused unit does not show up where it last
    // landed.
    unit->GetTransform().SetPosition(from);
    unit->SetActive(true);
    _flights.push_back(flight);
    return true;
}

int LoadingFlights::Resting(LoadedResource resource) const {
    return static_cast<int>(_pools[IndexOf(resource)].Resting.size());
}

int LoadingFlights::Made(LoadedResource resource) const { return _pools[IndexOf(resource)].Made; }

Engine::Vector3 LoadingFlights::PositionOf(int index) const {
    // An index outside the running flights throws. Landed flights are erased in Update, so an
    // index may mean another flight afterwards.
    const Flight& flight = _flights.at(static_cast<std::size_t>(index));
    return PointAt(flight, std::clamp(flight.Age / FlightSeconds, 0.0f, 1.0f));
}

// At t 0.25 the lift is 4 * 0.25 * 0.75, three quarters of ArcHeight. Outside 0 to 1 it would turn
// negative, so both callers clamp t.
Engine::Vector3 LoadingFlights::PointAt(const Flight& flight, float t) const {
    // A parabola over the straight line: 0 at both ends, ArcHeight at the middle.
    return flight.From + (flight.To - flight.From) * t + Engine::Vector3(0, 4 * ArcHeight * t * (1 - t), 0);
}

void LoadingFlights::Land(Flight& flight) {
    if (Engine::GameObject* unit = flight.Unit.Get()) {
        unit->SetActive(false);
        // The unit goes back to the pool of its own resource, or a later Take would hand out the
        // wrong model. A destroyed unit is not put back.
        _pools[IndexOf(flight.Resource)].Resting.push_back(flight.Unit);
    }
}

void LoadingFlights::Update() {
    const float delta = Engine::Time::DeltaTime();
    // The lower limit keeps the division below away from zero: a FlightSeconds of 0 still gives a
    // flight of 0.05 seconds.
    const float seconds = std::max(FlightSeconds, 0.05f);
    for (Flight& flight : _flights) {
        flight.Age += delta;
        // The end point follows a building that moves; once the building is gone, the unit flies
        // on to its last known position.
        if (Engine::GameObject* building = flight.Building.Get()) flight.To = building->GetTransform().Position();
        Engine::GameObject* unit = flight.Unit.Get();
        if (!unit) continue;
        const float t = std::clamp(flight.Age / seconds, 0.0f, 1.0f);
        // The turn comes from t, not from the frame time, so a unit lands at the same angle at any
        // frame rate.
        unit->GetTransform().SetPositionAndRotation(PointAt(flight, t),
                                                    Engine::Math::Euler({360 * Spins * t, 90 * t, 0}));
    }
    // Flights are erased in a second pass, since erasing inside the loop above would upset its
    // iteration. Both passes use the same duration, so a unit reaches t 1 before it lands. A
    // flight whose unit was destroyed ends early.
    std::erase_if(_flights, [this, seconds](Flight& flight) {
        if (flight.Unit.Get() && flight.Age < seconds) return false;
        Land(flight);
        return true;
    });
}

}  // namespace Ombrask::Controllers

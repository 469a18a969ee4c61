// Per-scene counters and a normalised level timer, registered by the game
// controller for other components.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Template::Data {

class SessionData : public Engine::Component {
public:
    int TotalObjects = 0;      // objects the level holds
    int CollectedObjects = 0;  // collected so far
    std::int64_t Money = 0;    // earned in the session

    /// Level time elapsed as a share of the level's duration, from 0 upwards.
    float NormalizedTimer() const { return _normalizedTimer; }
    void SetNormalizedTimer(float value) { _normalizedTimer = value; }
    /// CollectedObjects >= TotalObjects.
    bool LevelCompleted() const { return CollectedObjects >= TotalObjects; }

    /// Sets the timer to 1 when everything is collected.
    void CheckLevelComplete();
    /// Sets the counters, the money and the timer to 0.
    void ResetState();
    /// A routine (run it on a component): the timer goes from 0 by each frame's
    /// step over `durationSeconds`, and the routine ends once it is above 1.
    Engine::Routine StartLevelTimer(float durationSeconds);

    template <class B>
    static void Describe(B& type) {
        type.Field("TotalObjects", &SessionData::TotalObjects)
            .Field("CollectedObjects", &SessionData::CollectedObjects)
            .Field("Money", &SessionData::Money);
    }

private:
    float _normalizedTimer = 0;
};

}  // namespace Template::Data

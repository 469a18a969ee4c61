/*
 * The frame-driven routine and CheckLevelComplete write the same timer, in which 1 stands for the
 * full duration.
 */
#include "state/SessionData.h"

#include "engine/core/Time.h"

namespace Template::Data {

void SessionData::CheckLevelComplete() {
    if (CollectedObjects >= TotalObjects) _normalizedTimer = 1;
}

void SessionData::ResetState() {
    TotalObjects = 0;
    CollectedObjects = 0;
    Money = 0;
    _normalizedTimer = 0;
}

Engine::Routine SessionData::StartLevelTimer(float durationSeconds) {
    _normalizedTimer = 0;
    // Exactly 1 still takes another step: at 0.25 a frame the timer runs 0.25, 0.5, 0.75, 1 and
    // ends at 1.25.
    while (_normalizedTimer <= 1) {
        _normalizedTimer += Engine::Time::DeltaTime() / durationSeconds;
        co_await Engine::NextFrame();
    }
}

}  // namespace Template::Data

// Game time, real time, frame counting and the target frame rate. The Runtime
// advances the clock once per frame; in headless mode every frame advances game
// time by the fixed step times the time scale and real time by the step, so
// timers of either kind are deterministic.
#pragma once

#include <cstdint>

namespace Engine {

namespace Detail {
struct Clock {
    double GameTime = 0;      // seconds of scaled time since start
    double RealTime = 0;      // seconds of unscaled time since start
    double FixedTime = 0;     // game time of the last fixed step
    float DeltaTime = 0;      // scaled seconds of this frame
    float UnscaledDeltaTime = 0;
    float TimeScale = 1;
    float FixedDeltaTime = 1.0f / 60.0f;
    float MaximumDeltaTime = 1.0f / 3.0f;
    std::int64_t FrameCount = 0;
    int TargetFrameRate = -1;
    bool InFixedStep = false;
    bool Headless = true;
};
Clock& TheClock();
}  // namespace Detail

class Time {
public:
    /// Seconds of game time since start (stands still while the time scale is 0).
    static float GameTime() { return static_cast<float>(Detail::TheClock().GameTime); }
    static double GameTimeExact() { return Detail::TheClock().GameTime; }
    /// Seconds of game time of this frame; inside FixedUpdate, the fixed step.
    static float DeltaTime() {
        const auto& clock = Detail::TheClock();
        return clock.InFixedStep ? clock.FixedDeltaTime * clock.TimeScale : clock.DeltaTime;
    }
    static float UnscaledDeltaTime() { return Detail::TheClock().UnscaledDeltaTime; }
    /// Seconds of real time since start, not affected by the time scale.
    static double RealtimeSinceStartup() { return Detail::TheClock().RealTime; }
    static float UnscaledTime() { return static_cast<float>(Detail::TheClock().RealTime); }
    static float TimeScale() { return Detail::TheClock().TimeScale; }
    /// 1 is normal speed, 0 stops game time (real time goes on). Negative values become 0.
    static void SetTimeScale(float scale) { Detail::TheClock().TimeScale = scale < 0 ? 0 : scale; }
    /// Frames begun since start; the first frame is 1.
    static std::int64_t FrameCount() { return Detail::TheClock().FrameCount; }
    /// Seconds of game time between physics steps.
    static float FixedDeltaTime() { return Detail::TheClock().FixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds);
    static float FixedTime() { return static_cast<float>(Detail::TheClock().FixedTime); }
};

class Application {
public:
    /// Frames per second the window loop aims at; -1 means as fast as the display allows.
    static int TargetFrameRate() { return Detail::TheClock().TargetFrameRate; }
    static void SetTargetFrameRate(int framesPerSecond) { Detail::TheClock().TargetFrameRate = framesPerSecond; }
    /// True when running without a window (tests, bots, the headless runner).
    static bool IsHeadless() { return Detail::TheClock().Headless; }
};

}  // namespace Engine

/*
 * Maps kinds of feedback to motor strengths and sends them to one device. Play and IsAvailable
 * both ask Device(), which prefers an injected device to the SDL one. The SDL device does its work
 * in Controller(): it starts the subsystem, keeps an attached controller and otherwise scans for
 * one. Merely asking whether rumble is available can therefore open a controller.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

constexpr double kRescanSeconds = 2.0;

// The first SDL game controller that has rumble. Opened lazily; never in headless runs.
class SdlRumbleDevice final : public IHapticDevice {
public:
    bool CanRumble() override { return Controller() != nullptr; }

    bool Rumble(const RumblePattern& pattern) override {
        // Asked again even after CanRumble, as this method may be called alone; with a controller
        // attached it costs only the attachment check.
        SDL_GameController* controller = Controller();
        if (!controller) return false;
        return SDL_GameControllerRumble(controller, pattern.LowFrequency, pattern.HighFrequency,
                                        pattern.Milliseconds) == 0;
    }

private:
    SDL_GameController* Controller() {
        // Stands before any SDL call, so a headless run doesn't touch SDL. `_unusable` is never
        // reset: a failed start is warned about once and not retried.
        if (Application::IsHeadless() || _unusable) return nullptr;
        if (!_started) {
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
                Debug::LogWarning(std::string("haptics: SDL's game controllers cannot be used (") + SDL_GetError() +
                                  "); there is no rumble");
                _unusable = true;
                return nullptr;
            }
            _started = true;
        }
        if (_controller && SDL_GameControllerGetAttached(_controller)) return _controller;
        // The handle of a detached controller is closed before a new search, which may follow in
        // this same call.
        if (_controller) {
            SDL_GameControllerClose(_controller);
            _controller = nullptr;
        }
        const double now = Time::RealtimeSinceStartup();
        // `_scanned` lets the first search through: at 0.5 s, 0.5 - 0 is below 2.0 and would be
        // refused on the time alone. After a fruitless scan at 0.5 s, the next one runs from 2.5 s
        // on.
        if (_scanned && now - _lastScan < kRescanSeconds) return nullptr;
        _scanned = true;
        _lastScan = now;
        // Rumble can only be asked of an open controller, so each candidate is opened, and closed
        // again if it has none. The first that has it ends the loop.
        for (int i = 0; i < SDL_NumJoysticks() && !_controller; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* candidate = SDL_GameControllerOpen(i);
            if (!candidate) continue;
            if (SDL_GameControllerHasRumble(candidate))
                _controller = candidate;
            else
                SDL_GameControllerClose(candidate);
        }
        return _controller;
    }

    SDL_GameController* _controller = nullptr;
    bool _started = false;
    bool _unusable = false;
    bool _scanned = false;
    double _lastScan = 0;
};

IHapticDevice*& Injected() {
    static IHapticDevice* device = nullptr;
    return device;
}

// The SDL device is constructed even when another is injected, but that does nothing with SDL
// until Controller() runs.
IHapticDevice& Device() {
    // Leaked on purpose: the controller stays open until the process ends.
    static SdlRumbleDevice* system = new SdlRumbleDevice();
    return Injected() ? *Injected() : *system;
}

}  // namespace

RumblePattern Haptics::PatternFor(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light: return {0x1800, 0x3000, 30};
        case HapticKind::Medium: return {0x4000, 0x6000, 50};
        case HapticKind::Hard: return {0x9000, 0xB000, 80};
        case HapticKind::Success: return {0x2000, 0x9000, 120};
        case HapticKind::Warning: return {0x7000, 0x4000, 150};
        case HapticKind::Error: return {0xC000, 0x6000, 220};
    }
    // Reached only by a value outside the enum: zero strength and zero length.
    return {};
}

bool Haptics::Play(HapticKind kind) {
    IHapticDevice& device = Device();
    return device.CanRumble() && device.Rumble(PatternFor(kind));
}

bool Haptics::IsAvailable() { return Device().CanRumble(); }

void Haptics::SetDevice(IHapticDevice* device) { Injected() = device; }

}  // namespace Engine

// Device haptics: a short rumble per kind of feedback, played on a game
// controller that can rumble. The system's device is the first SDL game
// controller with rumble; SDL's game-controller subsystem is started on first use,
// and never when running headless (then there is no device and Play does nothing).
// A controller that goes away is looked for again at most once every two seconds
// of real time. Devices are injectable (SetDevice) for tests and other platforms.
// Main thread only.
#pragma once

#include <cstdint>

namespace Engine {

/// Kinds of haptic feedback, from a light tap to an error buzz.
enum class HapticKind : std::uint8_t { Light = 0, Medium = 1, Hard = 2, Success = 3, Warning = 4, Error = 5 };

/// One rumble: the strengths of the two motors (0 to 65535) and its length.
struct RumblePattern {
    std::uint16_t LowFrequency = 0;
    std::uint16_t HighFrequency = 0;
    std::uint32_t Milliseconds = 0;
    bool operator==(const RumblePattern&) const = default;
};

/// Something that can rumble.
class IHapticDevice {
public:
    virtual ~IHapticDevice() = default;
    /// True when the device can rumble now (a rumble-capable controller is there).
    virtual bool CanRumble() = 0;
    /// Starts a rumble (replacing one that is playing); false when the device refused.
    virtual bool Rumble(const RumblePattern& pattern) = 0;
};

class Haptics {
public:
    /// The rumble played for `kind`: stronger and longer from Light to Hard; Success,
    /// Warning and Error are told apart by their motors' balance and length.
    static RumblePattern PatternFor(HapticKind kind);
    /// Plays `kind` on the current device; false when there is none or it refused.
    static bool Play(HapticKind kind);
    /// True when the current device can rumble now.
    static bool IsAvailable();
    /// Replaces the device (not owned; it must outlive its use). Null goes back to the
    /// system's game controller.
    static void SetDevice(IHapticDevice* device);
};

}  // namespace Engine

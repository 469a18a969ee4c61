// The local social-network SDK: a stand-in for a vendor SDK whose app-events log
// also receives the game's analytics events. It initialises asynchronously (ready
// InitFrames frames after Init, on the main loop), records app activations and
// app events as JSON lines in "social.jsonl" in the data directory:
//     {"time":"...","kind":"activate_app"}
//     {"time":"...","kind":"app_event","name":"level_start","parameters":{...}}
// (an event given a value to sum also has "value"), and reports its own interface
// shown over the game or hidden through the hide handler given to Init.
//
// Records are written at once; activations and events are recorded also before
// initialisation has finished (the SDK keeps them, as the vendor's does). A failure
// to write is logged once (see JsonLinesFile.h) and the game goes on.
//
// State belongs to the current Runtime and is forgotten when it ends (pending
// initialisations are dropped without their callbacks). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "engine/standins/VendorValues.h"

namespace Engine::Vendor {

struct SocialSdkSettings {
    /// Frames from Init to its completion callback. [Limits: >= 1]
    int InitFrames = 3;
    /// Whether initialisation succeeds (false: the callback runs, IsInitialized stays false).
    bool InitSucceeds = true;
};

class SocialSdk {
public:
    static constexpr const char* FileName = "social.jsonl";

    static bool IsInitialized();
    /// Starts an initialisation; `onInitComplete` (may be empty) runs on the main loop
    /// InitFrames frames later, whether it succeeded or not. Each call runs its own
    /// callback, also while another initialisation is under way. A non-empty
    /// `onHideUnity` replaces the hide handler, which is told whether the game is shown.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideUnity = {});
    /// Records an app activation.
    static void ActivateApp();
    /// Records an app event with an optional value to sum and its parameters in order.
    static void LogAppEvent(std::string_view name, std::optional<float> valueToSum = std::nullopt,
                            const OrderedValues& parameters = {});

    /// The SDK's interface appears over the game (or goes): the hide handler is told
    /// false (or true) on the next frame.
    static void ShowInterface();
    static void HideInterface();
    static bool InterfaceShown();

    /// Replaces the settings for the current Runtime.
    static void SetSettings(const SocialSdkSettings& settings);
};

}  // namespace Engine::Vendor

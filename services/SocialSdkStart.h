// Starts the social-network SDK (whose app-events log also receives the analytics
// events) and reports an app activation to it at start and whenever the app comes
// back to the foreground. While the SDK shows its own interface over the game,
// play stands still (time scale 0). One per run: the first becomes the singleton
// and survives scene loads. Every play scene carries one (so that a run may start
// in any of them); one created while the singleton lives gives way at once,
// activating nothing, since the singleton already reports the run's activations.
#pragma once

#include "framework/MonoSingleton.h"

namespace Velkor::Helpers {

class SocialSdkStart : public Common::MonoSingleton<SocialSdkStart> {
public:
    /// The singleton set-up, then an activation (SDK ready) or an initialisation; or,
    /// while another start-up is the singleton, this component's removal.
    void Awake() override;
    /// On resume: an activation, or an initialisation whose completion logs one.
    void OnApplicationPause(bool paused) override;

    /// The init-complete handler: an activation, or a line saying initialisation failed.
    void InitCallback();
    /// The hide handler: time scale 1 while the game is shown, 0 while it is hidden.
    void OnHideUnity(bool isGameShown);
};

}  // namespace Velkor::Helpers

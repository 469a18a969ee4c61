// RewardedAdButton: the test scene's "Watch ad" button. It asks the ads adaptor for a
// rewarded video and, when the video was watched to the end, adds Reward food to the
// tribe's stock; the video's closing, or its absence, is written to the log.
#pragma once

#include "engine/core/Component.h"

namespace _0_Project::Scripts::Controllers {

class RewardedAdButton : public Engine::Component {
public:
    int Reward = 10;

    void Watch();

    template <class B>
    static void Describe(B& type) {
        type.Field("Reward", &RewardedAdButton::Reward).Range(0, 1000000).Method("Watch", &RewardedAdButton::Watch);
    }
};

}  // namespace _0_Project::Scripts::Controllers

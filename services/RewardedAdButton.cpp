// The test scene's rewarded video.
#include "services/RewardedAdButton.h"

#include "engine/core/Log.h"
#include "framework/ToolBox.h"
#include "services/AdsAdaptor.h"
#include "state/DataGameState.h"

namespace _0_Project::Scripts::Controllers {

void RewardedAdButton::Watch() {
    auto* ads = AdsAdaptor::Instance();
    if (!ads) {
        Engine::Debug::LogWarning("RewardedAdButton: no ads adaptor in this game");
        return;
    }
    // Copied so that the callback holds no pointer to this button: the adaptor survives scene
    // loads and may run it after the button is gone.
    const int reward = Reward;
    ads->ShowRewarded(
        [reward] {
            // The stock is looked up at payout, not at the click, so the food goes to the state
            // registered at that moment.
            if (auto* state = Velkor::Common::ToolBox::Get<Template::Data::DataGameState>()) state->FoodTransaction(reward);
            Engine::Debug::Log("Rewarded video watched: food +" + std::to_string(reward));
        },
        [] { Engine::Debug::Log("Rewarded video closed"); },
        [] { Engine::Debug::Log("Rewarded video not ready yet"); }, "mission_complete_dialog");
}

}  // namespace _0_Project::Scripts::Controllers

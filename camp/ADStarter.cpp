// The camp's start: offer the pending revive, or try the after-raid interstitial.
#include "camp/ADStarter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/ToolBox.h"
#include "services/AdsAdaptor.h"
#include "state/DataGameState.h"

namespace _0_Project::Scripts::Controllers {

void ADStarter::Start() {
    auto* state = Velkor::Common::ToolBox::Get<Template::Data::DataGameState>();
    if (!state) return;
    if (!state->NeedToShowRevive) {
        if (AdsAdaptor* ads = AdsAdaptor::Instance()) ads->ShowInterstitial("raid_finish", true);
        return;
    }
    UI::ReviveDialog* dialog = ReviveDialog.Get();
    if (!dialog) {
        // Keep the revive pending for a camp that can show it rather than drop it here.
        Engine::Debug::LogError("ADStarter on '" + GetGameObject().Name() +
                                "': ReviveDialog is not set; the pending revive stays for the next camp start");
        return;
    }
    state->NeedToShowRevive = false;
    dialog->ShowDialog(state->LostUnits);
    state->LostUnits = 0;
}

}  // namespace _0_Project::Scripts::Controllers

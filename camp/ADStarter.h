// ADStarter: decides, when the camp first updates, between the revive dialog (a
// raid ended with losses: the pending revive in the game state) and the
// "raid_finish" interstitial (cool-down on, so the ads adaptor may hold it back).
#pragma once

#include "camp/ReviveDialog.h"
#include "engine/core/Component.h"

namespace _0_Project::Scripts::Controllers {

class ADStarter : public Engine::Component {
public:
    /// The camp's revive dialog.
    Engine::Ref<UI::ReviveDialog> ReviveDialog;

    void Start() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("ReviveDialog", &ADStarter::ReviveDialog);
    }
};

}  // namespace _0_Project::Scripts::Controllers

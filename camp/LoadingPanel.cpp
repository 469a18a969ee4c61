// The loading strip: icon, count and bar.
#include "camp/LoadingPanel.h"

#include <fmt/format.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Ombrask::UI {

void LoadingPanel::Show(const Controllers::BaseBuildingController::LoadingStep& step) {
    GetGameObject().SetActive(true);
    // _icon starts out as Wood, so without _iconSet a first step that loads wood would never set
    // its sprite.
    if (Engine::Image* icon = Icon.Get(); icon && (!_iconSet || _icon != step.Resource)) {
        icon->SetSprite(Controllers::SpriteOf(step.Resource));
        _icon = step.Resource;
        _iconSet = true;
    }
    // The stored counts start at -1, so even a first step of 0 loaded is written.
    if (Engine::Text* count = Count.Get(); count && (step.Loaded != _shownLoaded || step.Needed != _shownNeeded)) {
        count->SetText(fmt::format("{0} / {1}", step.Loaded, step.Needed));
        _shownLoaded = step.Loaded;
        _shownNeeded = step.Needed;
    }
    // A step that needs nothing shows a full bar, which also avoids dividing by zero. The casts
    // keep the fraction: 3 of 4 gives 0.75, where integer division would give 0.
    if (Engine::Image* bar = Bar.Get())
        bar->SetFillAmount(step.Needed > 0 ? static_cast<float>(step.Loaded) / static_cast<float>(step.Needed) : 1.0f);
}

void LoadingPanel::Hide() {
    if (GetGameObject().ActiveSelf()) GetGameObject().SetActive(false);
}

bool LoadingPanel::Shown() const { return GetGameObject().ActiveInHierarchy(); }

}  // namespace Ombrask::UI

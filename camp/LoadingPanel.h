// LoadingPanel: the strip over a building's dialog while the stock is being loaded
// into it: the resource's icon, "loaded / needed" and a bar filled to that share.
// ContextDialogsController shows it over whichever dialog is up (the building's own,
// or the campfire's mission dialog) and hides it when the loading stops.
#pragma once

#include "camp/BaseBuildingController.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Ombrask::UI {

class LoadingPanel : public Engine::Component {
public:
    Engine::Ref<Engine::Image> Icon;
    Engine::Ref<Engine::Text> Count;
    /// Filled from its left end to loaded / needed.
    Engine::Ref<Engine::Image> Bar;

    template <class B>
    static void Describe(B& type) {
        type.Field("Icon", &LoadingPanel::Icon).Field("Count", &LoadingPanel::Count).Field("Bar", &LoadingPanel::Bar);
    }

    /// Shows `step` ("12 / 30", the bar at 0.4, the wood icon) and the panel.
    void Show(const Controllers::BaseBuildingController::LoadingStep& step);
    void Hide();
    bool Shown() const;

private:
    Controllers::LoadedResource _icon = Controllers::LoadedResource::Wood;
    bool _iconSet = false;
    int _shownLoaded = -1;  // the count written last, so that a steady panel writes nothing
    int _shownNeeded = -1;
};

}  // namespace Ombrask::UI

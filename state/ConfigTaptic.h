// Which haptic kind plays on a collision, on collecting money and on interface taps.
#pragma once

#include "engine/data/ScriptableObject.h"
#include "state/ConfigEnums.h"

namespace Template::Configs {

class ConfigTaptic : public Engine::ScriptableObject {
public:
    TapticTypes Collision = TapticTypes::Light;
    TapticTypes CollectMoney = TapticTypes::Light;
    TapticTypes Ui = TapticTypes::Light;

    template <class B>
    static void Describe(B& type) {
        type.Field("Collision", &ConfigTaptic::Collision)
            .Field("CollectMoney", &ConfigTaptic::CollectMoney)
            .Field("Ui", &ConfigTaptic::Ui);
    }
};

}  // namespace Template::Configs

// The scene's service for haptic feedback and the player's vibration switch. The
// switch lives in the preference "isVibroOn" (1 on, 0 off, on when absent) and is
// read back at every creation. The play operations map the feedback moments of
// ConfigTaptic to a haptic kind and play it on the device's haptics while
// vibration is on (nothing where the device has none). The game's sound effects
// are played by the components that own their clips, not here.
#pragma once

#include <memory>
#include <string>

#include "framework/SignalReceiver.h"
#include "state/ConfigEnums.h"
#include "state/ConfigTaptic.h"

namespace Template::Controllers {

class SoundController : public Velkor::Controllers::SignalReceiver {
public:
    /// Designer-set; must be present for the play operations.
    std::shared_ptr<Template::Configs::ConfigTaptic> ConfigTaptic;
    /// Whether vibration is on; read from the preference at creation.
    bool Vibro = true;
    /// The preference key of the switch.
    static inline const std::string vibroPref = "isVibroOn";

    /// Reads the switch, then registers this controller in the ToolBox.
    void Awake() override;
    /// Removes this controller's ToolBox entry.
    void OnDestroy() override;

    /// Stores the switch (1 or 0 under "isVibroOn", written to disk at once) and sets Vibro.
    void SetVibro(bool vibro);
    /// Feedback for a collision, for collecting money and for an interface touch
    /// (the kinds ConfigTaptic names). An error line when ConfigTaptic is missing.
    void PlayCollision();
    void PlayAddMoney();
    void PlayUi();
    /// Feedback of the given kind, while vibration is on.
    void PlayTaptic(Template::Configs::TapticTypes type);

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("ConfigTaptic", &SoundController::ConfigTaptic)
            .Method("PlayCollision", &SoundController::PlayCollision)
            .Method("PlayAddMoney", &SoundController::PlayAddMoney)
            .Method("PlayUi", &SoundController::PlayUi);
    }

private:
    bool HasConfig(const char* operation) const;
};

}  // namespace Template::Controllers

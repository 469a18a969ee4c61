// The game's sound clips: a chop, a throw, a grunt and a death (files under assets/audio or "synth:" sounds).
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/data/ScriptableObject.h"

namespace Template::Configs {

class ConfigSounds : public Engine::ScriptableObject {
public:
    std::shared_ptr<Engine::AudioClip> Chop;   // a member chops
    std::shared_ptr<Engine::AudioClip> Shot;   // a member or an animal throws
    std::shared_ptr<Engine::AudioClip> Uh;     // not played by any component
    std::shared_ptr<Engine::AudioClip> Death;  // not played by any component

    template <class B>
    static void Describe(B& type) {
        type.Field("Chop", &ConfigSounds::Chop)
            .Field("Shot", &ConfigSounds::Shot)
            .Field("Uh", &ConfigSounds::Uh)
            .Field("Death", &ConfigSounds::Death);
    }
};

}  // namespace Template::Configs

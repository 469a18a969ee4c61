// The game's sound clips (files under assets/audio or "synth:" sounds): what the
// cavemen and the animals sound like, and the scene-wide effects of collecting,
// tapping, dialogs and celebrations (played through the SoundController).
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/data/ScriptableObject.h"

namespace Template::Configs {

class ConfigSounds : public Engine::ScriptableObject {
public:
    std::shared_ptr<Engine::AudioClip> Chop;     // a member chops
    std::shared_ptr<Engine::AudioClip> Shot;     // a member or an animal throws
    std::shared_ptr<Engine::AudioClip> Uh;       // a caveman is hurt and lives
    std::shared_ptr<Engine::AudioClip> Death;    // a caveman dies
    std::shared_ptr<Engine::AudioClip> Cry;      // an animal is hurt and lives
    std::shared_ptr<Engine::AudioClip> Howl;     // an animal dies
    std::shared_ptr<Engine::AudioClip> Pickup;   // a resource is collected
    std::shared_ptr<Engine::AudioClip> Tap;      // a button is pressed
    std::shared_ptr<Engine::AudioClip> Dialog;   // a building's or the campfire's dialog opens
    std::shared_ptr<Engine::AudioClip> LevelUp;  // a building or the campfire rises a level
    std::shared_ptr<Engine::AudioClip> Win;      // a mission is won
    std::shared_ptr<Engine::AudioClip> Buy;      // a tribesman is bought

    template <class B>
    static void Describe(B& type) {
        type.Field("Chop", &ConfigSounds::Chop)
            .Field("Shot", &ConfigSounds::Shot)
            .Field("Uh", &ConfigSounds::Uh)
            .Field("Death", &ConfigSounds::Death)
            .Field("Cry", &ConfigSounds::Cry)
            .Field("Howl", &ConfigSounds::Howl)
            .Field("Pickup", &ConfigSounds::Pickup)
            .Field("Tap", &ConfigSounds::Tap)
            .Field("Dialog", &ConfigSounds::Dialog)
            .Field("LevelUp", &ConfigSounds::LevelUp)
            .Field("Win", &ConfigSounds::Win)
            .Field("Buy", &ConfigSounds::Buy);
    }
};

}  // namespace Template::Configs

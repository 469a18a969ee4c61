// The game's sound clips, by asset path: a chop, a throw, a grunt and a death.
#pragma once

#include <string>

#include "engine/data/ScriptableObject.h"

namespace Template::Configs {

class ConfigSounds : public Engine::ScriptableObject {
public:
    std::string Chop;   // a member chops
    std::string Shot;   // a member or an animal throws
    std::string Uh;     // not played by any component
    std::string Death;  // not played by any component

    template <class B>
    static void Describe(B& type) {
        type.Field("Chop", &ConfigSounds::Chop)
            .Field("Shot", &ConfigSounds::Shot)
            .Field("Uh", &ConfigSounds::Uh)
            .Field("Death", &ConfigSounds::Death);
    }
};

}  // namespace Template::Configs

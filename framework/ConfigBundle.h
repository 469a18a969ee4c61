// A bundle of configuration assets shared by several scenes, in the order in which
// the bootstrap initialises and registers them.
#pragma once

#include <memory>
#include <vector>

#include "engine/data/ScriptableObject.h"

namespace Velkor::Common {

class ConfigBundle : public Engine::ScriptableObject {
public:
    std::vector<std::shared_ptr<Engine::ScriptableObject>> Tools;

    template <class B>
    static void Describe(B& type) {
        type.Field("Tools", &ConfigBundle::Tools);
    }
};

}  // namespace Velkor::Common

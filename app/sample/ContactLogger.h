// ContactLogger: a trigger volume of the walking test scene that writes every
// contact's start and end to the log ("Gate touched by Character", "Gate left by
// Character") and counts them.
#pragma once

#include "engine/core/Component.h"

namespace Velkor::Sample {

class ContactLogger : public Engine::Component {
public:
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

    int Entered() const { return _entered; }
    int Left() const { return _left; }

    template <class B>
    static void Describe(B& /*type*/) {}

private:
    int _entered = 0;
    int _left = 0;
};

}  // namespace Velkor::Sample

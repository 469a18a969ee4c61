// Logged trigger contacts.
#include "app/sample/ContactLogger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace Velkor::Sample {

// Counts calls, not distinct objects: the same collider entering twice adds two.
void ContactLogger::OnTriggerEnter(Engine::Collider& other) {
    ++_entered;
    Engine::Debug::Log(GetGameObject().Name() + " touched by " + other.GetGameObject().Name());
}

// Keeps its own tally and leaves _entered alone, so Entered() does not drop when something leaves.
void ContactLogger::OnTriggerExit(Engine::Collider& other) {
    ++_left;
    Engine::Debug::Log(GetGameObject().Name() + " left by " + other.GetGameObject().Name());
}

}  // namespace Velkor::Sample

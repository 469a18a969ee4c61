// Constant spinning.
#include "crowd/Rotator.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"

namespace VelkorCore::Scripts::Components {

// Multiplying by the frame's duration keeps the spin rate independent of the frame rate.
void Rotator::Update() { GetTransform().Rotate(EulerSpeed * Engine::Time::DeltaTime()); }

}  // namespace VelkorCore::Scripts::Components

#include "framework/FrameworkTypes.h"

#include "engine/data/TypeRegistry.h"
#include "framework/Behaviour.h"
#include "framework/ConfigBundle.h"
#include "framework/Entity.h"
#include "framework/SceneStarter.h"
#include "framework/SignalReceiver.h"
#include "framework/sample/Heartbeat.h"

namespace Velkor::Common {

void RegisterGameTypes() {
    auto& registry = Engine::TypeRegistry::Instance();
    registry.RegisterAsset<ConfigBundle>();
    registry.RegisterComponent<SceneStarter>();
    registry.RegisterComponent<Controllers::SignalReceiver>();
    registry.RegisterComponent<Behaviour::Entity>();

    registry.RegisterAsset<Sample::HeartbeatConfig>();
    registry.RegisterComponent<Sample::HeartbeatSender>();
    registry.RegisterComponent<Sample::HeartbeatCounter>();
}

}  // namespace Velkor::Common

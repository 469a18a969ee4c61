#include "framework/FrameworkTypes.h"

#include "engine/data/TypeRegistry.h"
#include "framework/Behaviour.h"
#include "framework/ConfigBundle.h"
#include "framework/Entity.h"
#include "framework/GizmoSphere.h"
#include "framework/SceneStarter.h"
#include "framework/SignalReceiver.h"
#include "framework/pool/CommonPool.h"
#include "framework/pool/EntityLifeTime.h"
#include "framework/pool/Pool.h"
#include "framework/pool/PoolableObject.h"

namespace Velkor::Common {

void RegisterFrameworkTypes(Engine::TypeRegistry& registry) {
    registry.RegisterAsset<ConfigBundle>();
    registry.RegisterComponent<SceneStarter>();
    registry.RegisterComponent<Controllers::SignalReceiver>();
    registry.RegisterComponent<Behaviour::Entity>();
    registry.RegisterComponent<Helpers::GizmoSphere>();
    registry.RegisterAsset<Helpers::Pool>();
    registry.RegisterAsset<Template::Pool::CommonPool>();
    registry.RegisterComponent<Template::Pool::PoolableObject>();
    registry.RegisterComponent<Behaviour::EntityLifeTime>();
}

}  // namespace Velkor::Common

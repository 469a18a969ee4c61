/*
 * Hands the type registry the component types of the services, one call per type; a new component
 * needs both its include and its line here.
 */
#include "services/ServicesTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/standins/AdOverlay.h"
#include "services/AdsAdaptor.h"
#include "services/RemoteConfigExample.h"
#include "services/RewardedAdButton.h"
#include "services/SocialSdkStart.h"
#include "services/SoundController.h"

namespace Template::Controllers {

void RegisterServicesTypes(Engine::TypeRegistry& registry) {
    registry.RegisterComponent<_0_Project::Scripts::Controllers::AdsAdaptor>();
    registry.RegisterComponent<SoundController>();
    registry.RegisterComponent<Velkor::Helpers::SocialSdkStart>();
    registry.RegisterComponent<Velkor::Helpers::RemoteConfigExample>();
    // This one comes from the engine's vendor namespace, yet is registered along with the
    // services.
    registry.RegisterComponent<Engine::Vendor::AdOverlay>();
    registry.RegisterComponent<_0_Project::Scripts::Controllers::RewardedAdButton>();
}

}  // namespace Template::Controllers

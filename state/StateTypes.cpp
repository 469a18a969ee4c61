/*
 * Passes the folder's asset and component types to the registry that the caller supplies, in one
 * function that keeps no state of its own.
 */
#include "state/StateTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "state/ConfigMain.h"
#include "state/ConfigSounds.h"
#include "state/ConfigTaptic.h"
#include "state/DataWeaponPositions.h"
#include "state/GameController.h"
#include "state/GameSettings.h"
#include "state/ItemWeapon.h"
#include "state/SaveNoticeDialog.h"
#include "state/SessionData.h"

namespace Template {

void RegisterStateTypes(Engine::TypeRegistry& registry) {
    // Assets and components have separate register calls, so a type added here needs the one that
    // fits its kind.
    registry.RegisterAsset<Configs::ConfigMain>();
    registry.RegisterAsset<Configs::GameSettings>();
    registry.RegisterAsset<Configs::ConfigSounds>();
    registry.RegisterAsset<Configs::ConfigTaptic>();
    registry.RegisterAsset<Velkor::Data::Items::ItemWeapon>();
    registry.RegisterComponent<Velkor::Data::DataWeaponPositions>();
    registry.RegisterComponent<Controllers::GameController>();
    registry.RegisterComponent<Data::SessionData>();
    // Its Describe lists the panel, both texts and Close by name.
    registry.RegisterComponent<Controllers::SaveNoticeDialog>();
}

}  // namespace Template

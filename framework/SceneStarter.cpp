#include "framework/SceneStarter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "framework/INeedInitialization.h"
#include "framework/ToolBox.h"

namespace Velkor::Common {

void SceneStarter::Awake() {
    Engine::Application::SetTargetFrameRate(60);
    std::vector<std::shared_ptr<Engine::ScriptableObject>> entries;
    if (CommonTools) entries = CommonTools->Tools;
    entries.insert(entries.end(), Tools.begin(), Tools.end());
    // One after another, so that an asset's Initialize may fetch those registered before it.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        try {
            if (!entries[i])
                throw std::invalid_argument("SceneStarter on '" + GetGameObject().Name() + "': tool entry " +
                                            std::to_string(i) + " is empty");
            std::shared_ptr<Engine::ScriptableObject> copy = Engine::TypeRegistry::Instance().CloneAsset(*entries[i]);
            if (auto* initialization = dynamic_cast<INeedInitialization*>(copy.get())) initialization->Initialize();
            ToolBox::Add<Engine::ScriptableObject>(std::move(copy));
        } catch (const std::exception& failure) {
            Engine::Debug::LogException(failure);
        } catch (...) {
            Engine::Debug::LogException("SceneStarter on '" + GetGameObject().Name() + "': tool entry " +
                                        std::to_string(i) + " ('" + entries[i]->Name() + "') failed");
        }
    }
}

void SceneStarter::OnDestroy() {
    // A failure here leaves the registry as it is; the engine logs it. Each entry is
    // looked up again, because a cleanup may remove entries; a registered component
    // that was destroyed during the scene is skipped.
    ToolBox& registry = ToolBox::Instance();
    const std::vector<Engine::TypeKey> order = registry.KeysInOrder();
    for (Engine::TypeKey key : order) {
        const ToolBox::Entry* entry = registry.Find(key);
        if (entry && entry->Destroyable && entry->Alive()) entry->Destroyable->OnDestroy();
    }
    ToolBox::Clear();
}

}  // namespace Velkor::Common

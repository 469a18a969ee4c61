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
        }
    }
}

void SceneStarter::OnDestroy() {
    // A failure here leaves the registry as it is; the engine logs it.
    for (const ToolBox::Entry* entry : ToolBox::Instance().EntriesInOrder())
        if (entry->Destroyable) entry->Destroyable->OnDestroy();
    ToolBox::Clear();
}

}  // namespace Velkor::Common

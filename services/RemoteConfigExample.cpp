#include "services/RemoteConfigExample.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/standins/RemoteConfig.h"

namespace Velkor::Helpers {
namespace {
const char* Flag(bool value) { return value ? "True" : "False"; }
}  // namespace

void RemoteConfigExample::Awake() {
    if (_instance) {
        Engine::Destroy(*this);
        return;
    }
    _instance = this;
    Engine::DontDestroyOnLoad(GetGameObject());
    // Usable from the scene's start; the server's values follow with the fetch.
    Engine::Vendor::RemoteConfig::SetDefaults(configDefaults);
}

void RemoteConfigExample::Start() { FetchRemoteConfig(); }

void RemoteConfigExample::FetchRemoteConfig() {
    if (_fetching) return;
    _fetching = true;
    Engine::Vendor::RemoteConfig::SetDefaults(configDefaults);
    AwaitFetch(Engine::Ref<RemoteConfigExample>(this), Engine::Vendor::RemoteConfig::FetchAsync()).Forget();
}

Engine::Task<void> RemoteConfigExample::AwaitFetch(Engine::Ref<RemoteConfigExample> self, Engine::Task<void> fetch) {
    try {
        co_await fetch;
    } catch (...) {
        // A failed fetch is reported by its flags below; the defaults stay in use.
    }
    if (RemoteConfigExample* example = self.Get()) {
        example->_fetching = false;
        example->RemoteConfigFetched(fetch);
    }
}

void RemoteConfigExample::RemoteConfigFetched(const Engine::Task<void>& task) {
    // The engine's tasks cannot be cancelled, so a task is never reported cancelled.
    Engine::Debug::Log(std::string("Task IsCanceled: ") + Flag(false));
    Engine::Debug::Log(std::string("Task IsCompleted: ") + Flag(task.IsCompleted()));
    Engine::Debug::Log(std::string("Task IsFaulted: ") + Flag(task.IsFaulted()));
    Fetched = true;
}

}  // namespace Velkor::Helpers

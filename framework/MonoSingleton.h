// The singleton base for components that must exist once and survive scene loads.
// A derived component calls Initialize() at its creation (Awake); the first live
// one becomes the instance. Instance() finds one in the loaded scenes, or makes one.
#pragma once

#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeName.h"

namespace Velkor::Common {

template <class T>
class MonoSingleton : public Engine::Component {
public:
    /// Flag that callers may set while a scene change is under way; nothing here sets it.
    static inline bool changingScene = false;
    /// Set once an instance is disabled or the app quits; never cleared.
    static inline bool applicationIsQuitting = false;

    /// The held instance; found or made on demand. Empty after quitting.
    static T* Instance() {
        if (applicationIsQuitting) {
            Engine::Debug::LogWarning("[Singleton] Instance '" + Engine::FullTypeName<T>() +
                                      "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (T* held = _instance.Get()) return held;
        std::vector<T*> found = Engine::FindObjectsOfType<T>();
        _instance = found.empty() ? nullptr : found.front();
        if (found.size() > 1) {
            Engine::Debug::LogError(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening "
                "the scene might fix it.");
            return _instance.Get();
        }
        if (!_instance) {
            Engine::GameObject& holder = Engine::GameObject::Create(Engine::SimpleTypeName<T>());
            _instance = &holder.AddComponent<T>();
            Engine::DontDestroyOnLoad(holder);
        }
        return _instance.Get();
    }

    static bool isQuittingOrChangingScene() { return applicationIsQuitting || changingScene; }

    /// Makes this component the instance unless a live one is held already. True when
    /// this component is the instance afterwards.
    bool Initialize() {
        if (_instance) return _instance.Get() == static_cast<T*>(this);
        _instance = static_cast<T*>(this);
        Engine::DontDestroyOnLoad(GetGameObject());
        return true;
    }

    /// Derived components that need these callbacks call the base first.
    void OnDisable() override { applicationIsQuitting = true; }
    void OnApplicationQuit() override { applicationIsQuitting = true; }

private:
    static inline Engine::Ref<T> _instance;
    // Recursive: a component made here may ask for the instance from its own Awake.
    static inline std::recursive_mutex _lock;
};

}  // namespace Velkor::Common

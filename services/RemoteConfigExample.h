// Carries the default values for the remote-configuration service, fetches the
// server's values once per run, and logs the outcome of that fetch. Every play
// scene carries one (so that a run may start in any of them): the first becomes the
// run's, survives scene loads and fetches at its start; one created while the run's
// lives gives way at once, so a run fetches once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Async.h"
#include "engine/standins/VendorValues.h"

namespace Velkor::Helpers {

class RemoteConfigExample : public Engine::Component {
public:
    /// Whether the remote-configuration service is usable; never set.
    static inline bool Available = false;
    /// Set once a fetch has completed.
    static inline bool Fetched = false;

    /// The default values, in this order.
    Engine::Vendor::OrderedValues configDefaults{
        {"test_value", std::string("default test value")},
        {"money_animation_speed", 1.0},
    };

    /// The run's remote configuration; null before the first one is awoken and after
    /// it is destroyed (at the end of the run).
    static RemoteConfigExample* Instance() { return _instance.Get(); }

    /// Becomes the run's, survives scene loads and gives the service the defaults; or
    /// gives way to the run's.
    void Awake() override;
    /// The run's fetches.
    void Start() override;

    /// Gives the service the defaults and starts a fetch, answered on a later frame by
    /// RemoteConfigFetched. A fetch already under way is not started again.
    void FetchRemoteConfig();
    /// The completion handler of a fetch: logs the task's three flags, then sets Fetched.
    void RemoteConfigFetched(const Engine::Task<void>& task);

    template <class B>
    static void Describe(B& type) {
        type.Method("FetchRemoteConfig", &RemoteConfigExample::FetchRemoteConfig);
    }

private:
    /// Awaits `fetch`, then hands it to RemoteConfigFetched while `self` lives.
    static Engine::Task<void> AwaitFetch(Engine::Ref<RemoteConfigExample> self, Engine::Task<void> fetch);

    static inline Engine::Ref<RemoteConfigExample> _instance;
    bool _fetching = false;
};

}  // namespace Velkor::Helpers

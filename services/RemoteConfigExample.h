// Carries the default values for the remote-configuration service and the
// completion handler that logs the outcome of a fetch. Nothing in the game starts
// a fetch, so it only holds the defaults.
#pragma once

#include "engine/core/Component.h"
#include "engine/platform/Async.h"
#include "engine/vendor/VendorValues.h"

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

    /// Does nothing: no fetch is started in this game.
    void FetchRemoteConfig() {}
    /// The completion handler of a fetch: logs the task's three flags, then sets Fetched.
    void RemoteConfigFetched(const Engine::Task<void>& task);

    template <class B>
    static void Describe(B& type) {
        type.Method("FetchRemoteConfig", &RemoteConfigExample::FetchRemoteConfig);
    }
};

}  // namespace Velkor::Helpers

// EntityLifeTime: deactivates its own object LifeTime seconds of real time after
// each activation, for effects that are shown and then hidden without a pool.
// Deactivating the object earlier drops the pending time-out; activating it again
// starts the time anew.
#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace Velkor::Behaviour {

class EntityLifeTime : public Engine::Component {
public:
    /// Seconds of real time the object stays active after each activation; 0 or less
    /// times out at once, on activation.
    float LifeTime = 2;
    /// Optional; called when the lifetime runs out, just before the object is deactivated.
    std::function<void()> OnTimeOut;

    void OnEnable() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("LifeTime", &EntityLifeTime::LifeTime).Range(0, 3600);
    }

private:
    void TimeOut();
};

}  // namespace Velkor::Behaviour

#include "framework/pool/EntityLifeTime.h"

#include "engine/core/GameObject.h"
#include "framework/Tools.h"

namespace Velkor::Behaviour {

void EntityLifeTime::OnEnable() {
    // The timer runs as a routine of this component, so it cannot outlive it.
    Common::Tools::StartTimer(*this, LifeTime, [this] { TimeOut(); });
}

void EntityLifeTime::TimeOut() {
    // Called through a copy, so that the callback may replace or clear OnTimeOut.
    if (OnTimeOut) {
        const std::function<void()> callback = OnTimeOut;
        callback();
    }
    GetGameObject().SetActive(false);
}

}  // namespace Velkor::Behaviour

// WarehouseWheatController: marks the wheat store of a gathering level. It listens
// on the signal bus while enabled and handles no signal of its own.
#pragma once

#include "framework/SignalReceiver.h"

namespace Ombrask::Controllers {

class WarehouseWheatController : public Velkor::Controllers::SignalReceiver {
public:
    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
    }
};

}  // namespace Ombrask::Controllers

/*
 * Joins the signal bus on enable and leaves it on disable only after a join, so a repeated disable
 * does nothing.
 */
#include "framework/SignalReceiver.h"

#include "framework/ToolBox.h"

namespace Velkor::Controllers {

void SignalReceiver::OnEnable() {
    if (!IsReceiver) return;
    Common::ToolBox::Signals().Add(*this);
    _registered = true;
}

void SignalReceiver::OnDisable() {
    if (!_registered) return;
    _registered = false;
    Common::ToolBox::Signals().Remove(*this);
}

}  // namespace Velkor::Controllers

#include "framework/SignalReceiver.h"

#include "framework/ToolBox.h"

namespace Velkor::Controllers {

void SignalReceiver::OnEnable() {
    if (IsReceiver) Common::ToolBox::Signals().Add(*this);
}

void SignalReceiver::OnDisable() {
    if (IsReceiver) Common::ToolBox::Signals().Remove(*this);
}

}  // namespace Velkor::Controllers

// MoneyOfflineCounter: the per-minute publication.
#include "state/MoneyOfflineCounter.h"

#include <climits>

namespace Velkor::Helpers {

void MoneyOfflineCounter::AddMoneyPerMinute(const BigInteger& amount, float time) {
    _tempMoneyPerMinute += amount;
    if (time > static_cast<float>(minuteCounter)) {
        // The count stops at INT_MAX rather than overflowing.
        if (minuteCounter < INT_MAX) ++minuteCounter;
        _moneyPerMinute = _tempMoneyPerMinute;
        _tempMoneyPerMinute = 0;
    }
}

}  // namespace Velkor::Helpers

// MoneyOfflineCounter: adds up the money earned and, once per minute mark passed,
// publishes the sum collected since the last publication as the per-minute figure.
#pragma once

#include <utility>

#include "framework/BigInteger.h"

namespace Velkor::Helpers {

class MoneyOfflineCounter {
public:
    using BigInteger = Numbers::BigInteger;

    /// The last published per-minute sum; 0 at start.
    const BigInteger& MoneyPerMinute() const { return _moneyPerMinute; }
    void SetMoneyPerMinute(BigInteger value) { _moneyPerMinute = std::move(value); }
    /// The sum collected since the last publication; 0 at start.
    const BigInteger& TempMoneyPerMinute() const { return _tempMoneyPerMinute; }
    void SetTempMoneyPerMinute(BigInteger value) { _tempMoneyPerMinute = std::move(value); }

    /// Adds `amount` to the running sum; when `time` (minutes elapsed) lies past the
    /// minute marks counted so far, counts one more mark (one per call, however far
    /// time has moved on), publishes the sum including `amount` and restarts it at 0.
    void AddMoneyPerMinute(const BigInteger& amount, float time);

private:
    int minuteCounter = 0;
    BigInteger _moneyPerMinute = 0;
    BigInteger _tempMoneyPerMinute = 0;
};

}  // namespace Velkor::Helpers

// Money: the exact and the double-based amounts of a MoneyValue (including the
// saturation at the integer limits), and the per-minute publication of the
// offline counter.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "state/MoneyOfflineCounter.h"
#include "state/MoneyValue.h"

namespace {

using Velkor::Data::Money;
using Velkor::Data::MoneyValue;
using Velkor::Helpers::MoneyOfflineCounter;
using Velkor::Numbers::BigInteger;

constexpr std::int64_t kLongMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLongMin = std::numeric_limits<std::int64_t>::min();

// Nothing is checked when the amount is built. A negative power is accepted here and matters only
// when the value is read: Value() throws, while the double-based reads divide.
MoneyValue Amount(std::int64_t base, int power) {
    MoneyValue value;
    value.Type = Money::HARD;
    value.Base = base;
    value.Power = power;
    return value;
}

TEST(MoneyValue, ValueIsTheExactProductOfAnySize) {
    // Expected values are text because the products can exceed 64 bits: kLongMax with power 2
    // simply gains two zeros.
    const std::vector<std::tuple<std::int64_t, int, std::string>> cases{
        {5, 0, "5"},
        {-7, 3, "-7000"},
        {0, 500, "0"},
        {kLongMax, 2, "922337203685477580700"},
        {kLongMin, 1, "-92233720368547758080"},
        {12, 30, "12" + std::string(30, '0')},
    };
    for (const auto& [base, power, expected] : cases)
        EXPECT_EQ(Amount(base, power).Value().get_str(), expected) << base << "e" << power;
}

TEST(MoneyValue, ValueRejectsANegativePower) {
    EXPECT_THROW(Amount(150, -1).Value(), std::invalid_argument);
    // A zero base does not bypass the check, even though any scaling of zero would still be zero.
    EXPECT_THROW(Amount(0, INT_MIN).Value(), std::invalid_argument);
}

TEST(MoneyValue, DoubleReadsTruncateTowardsZeroAndSaturateAtTheLimits) {
    struct Case {
        std::int64_t Base;
        int Power;
        std::int64_t Long;
        int Int;
    };
    // The rows cover fractions cut towards zero (150e-2 is 1.5, read as 1), powers too small or
    // too large for a double, and both sides of each integer limit.
    const std::vector<Case> cases{
        {15, 2, 1500, 1500},
        {150, -2, 1, 1},
        {-150, -2, -1, -1},
        {7, -400, 0, 0},
        {0, 400, 0, 0},  // 0 x infinity is still no money
        {9007199254740993, 0, 9007199254740992, INT_MAX},  // the product is a double
        {2147483647, 0, 2147483647, INT_MAX},
        {2147483648, 0, 2147483648, INT_MAX},
        {-2147483648, 0, -2147483648, INT_MIN},
        {-2147483649, 0, -2147483649, INT_MIN},
        {-3, 9, -3000000000, INT_MIN},
        {kLongMax, 0, kLongMax, INT_MAX},  // rounds up to 2^63, one past the limit
        {kLongMin, 0, kLongMin, INT_MIN},
        {1, 19, kLongMax, INT_MAX},
        {-1, 19, kLongMin, INT_MIN},
        {1, 400, kLongMax, INT_MAX},
        {-1, 400, kLongMin, INT_MIN},
    };
    for (const Case& row : cases) {
        const MoneyValue value = Amount(row.Base, row.Power);
        EXPECT_EQ(value.ValueLong(), row.Long) << row.Base << "e" << row.Power;
        // The int read saturates by itself instead of narrowing the long: 2147483648 must give
        // INT_MAX, where dropping the high bits would give INT_MIN.
        EXPECT_EQ(value.ValueInt(), row.Int) << row.Base << "e" << row.Power;
    }
}

TEST(MoneyOfflineCounter, FirstAmountPublishesAtOnceAndTheNextOnlyAddsUp) {
    MoneyOfflineCounter counter;
    EXPECT_EQ(counter.MoneyPerMinute(), 0);
    EXPECT_EQ(counter.TempMoneyPerMinute(), 0);

    counter.SetTempMoneyPerMinute(5);
    // The first call publishes although only half a minute has passed, and it includes the 5
    // already pending: 5 + 100 = 105.
    counter.AddMoneyPerMinute(100, 0.5f);
    EXPECT_EQ(counter.MoneyPerMinute(), 105);
    EXPECT_EQ(counter.TempMoneyPerMinute(), 0);

    counter.AddMoneyPerMinute(BigInteger("12345678901234567890123"), 0.9f);
    // Exactly 1.0 does not pass the mark at one minute, so 7 joins the pending sum.
    counter.AddMoneyPerMinute(7, 1.0f);
    EXPECT_EQ(counter.MoneyPerMinute(), 105);
    EXPECT_EQ(counter.TempMoneyPerMinute(), BigInteger("12345678901234567890130"));

    // Just past the mark, the pending sum less 30 replaces the published 105 instead of adding to
    // it, and pending returns to zero.
    counter.AddMoneyPerMinute(-30, 1.01f);
    EXPECT_EQ(counter.MoneyPerMinute(), BigInteger("12345678901234567890100"));
    EXPECT_EQ(counter.TempMoneyPerMinute(), 0);
}

TEST(MoneyOfflineCounter, EachCallPassesAtMostOneMinuteMark) {
    MoneyOfflineCounter counter;
    // Three minutes at once still take three calls to count.
    counter.AddMoneyPerMinute(1, 3.0f);
    // The second argument is the total time, not a step. At 3.0 the first three calls pass the
    // marks 0, 1 and 2, each publishing only its own amount.
    counter.AddMoneyPerMinute(2, 3.0f);
    counter.AddMoneyPerMinute(4, 3.0f);
    EXPECT_EQ(counter.MoneyPerMinute(), 4);
    // The next mark is now 3, which 3.0 does not exceed, so 8 stays pending and 4 remains
    // published.
    counter.AddMoneyPerMinute(8, 3.0f);
    EXPECT_EQ(counter.MoneyPerMinute(), 4);
    EXPECT_EQ(counter.TempMoneyPerMinute(), 8);
}

}  // namespace

// The counts of the tribe's progress (the wood, food and skins in stock, the
// mission counter) are 32-bit ints that stop at their ends instead of wrapping
// round: a stock of 2147483647 that gains more stays there, and so does a stock of
// -2147483648 that gives more away.
#pragma once

#include <cstdint>
#include <limits>

namespace Template::Data {

/// `count` + `amount`, held within the range of int.
constexpr int SaturatedAdd(int count, int amount) {
    const std::int64_t sum = static_cast<std::int64_t>(count) + amount;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

/// `count` − `amount`, held within the range of int (`amount` may be the lowest int).
constexpr int SaturatedSubtract(int count, int amount) {
    const std::int64_t difference = static_cast<std::int64_t>(count) - amount;
    if (difference > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (difference < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(difference);
}

}  // namespace Template::Data

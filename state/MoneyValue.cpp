// MoneyValue: the exact big-number amount and its saturating double-based reads.
#include "state/MoneyValue.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace Velkor::Data {
namespace {

Numbers::BigInteger FromInt64(std::int64_t value) {
    if constexpr (sizeof(long) >= sizeof(std::int64_t)) return Numbers::BigInteger(static_cast<long>(value));
    else return Numbers::BigInteger(std::to_string(value));
}

// 10^power x base in double precision. A zero mantissa is zero for every power
// (the product would be 0 x infinity, NaN, from power 309 on).
double DoubleAmount(std::int64_t base, int power) {
    if (base == 0) return 0.0;
    return std::pow(10.0, static_cast<double>(power)) * static_cast<double>(base);
}

// Truncation towards zero into Integer, saturating at its limits. The limits are
// compared as powers of two, which double holds exactly.
template <typename Integer>
Integer SaturatedTruncation(double value) {
    using Limits = std::numeric_limits<Integer>;
    const double upperBound = -static_cast<double>(Limits::min());  // max + 1
    if (value >= upperBound) return Limits::max();
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    return static_cast<Integer>(value);
}

}  // namespace

IData::~IData() = default;

Numbers::BigInteger MoneyValue::Value() const {
    if (Power < 0) {
        throw std::invalid_argument(fmt::format(
            "MoneyValue::Value: Power is {}; an exact amount needs a Power of 0 or more "
            "(use ValueLong for a truncated amount)",
            Power));
    }
    Numbers::BigInteger scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(Power));
    return scale * FromInt64(Base);
}

std::int64_t MoneyValue::ValueLong() const { return SaturatedTruncation<std::int64_t>(DoubleAmount(Base, Power)); }

int MoneyValue::ValueInt() const { return SaturatedTruncation<int>(DoubleAmount(Base, Power)); }

}  // namespace Velkor::Data

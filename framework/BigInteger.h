// The game's arbitrary-precision signed integer (money, balance curves), backed by
// GMP, with the few conversions the number curves need.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

#include <gmpxx.h>

namespace Velkor::Numbers {

/// Signed integer of any size; `/` truncates toward zero.
using BigInteger = mpz_class;

/// `value` truncated toward zero. Throws std::overflow_error for NaN or an infinity.
inline BigInteger FromDouble(double value) {
    if (!std::isfinite(value)) throw std::overflow_error("BigInteger: cannot convert a non-finite number");
    return BigInteger(value);  // mpz_set_d truncates toward zero
}

/// `value` truncated toward zero (exact: every float is a double). Throws like FromDouble.
inline BigInteger FromFloat(float value) { return FromDouble(static_cast<double>(value)); }

/// Plain decimal text, with a leading '-' for negative values ("-1200").
inline std::string ToString(const BigInteger& value) { return value.get_str(10); }

}  // namespace Velkor::Numbers

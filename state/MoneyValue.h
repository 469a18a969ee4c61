// MoneyValue: an amount of one currency stored as a mantissa and a power of ten,
// with the base of the game's data records it derives from. A plain value.
#pragma once

#include <cstdint>

#include "framework/BigInteger.h"

namespace Velkor::Data {

/// The game's two currencies.
enum class Money { SOFT = 0, HARD = 1 };

/// Base of the game's data records.
class IData {
public:
    IData() = default;
    IData(const IData&) = default;
    IData(IData&&) = default;
    IData& operator=(const IData&) = default;
    IData& operator=(IData&&) = default;
    virtual ~IData();

    /// Releases what the record holds; nothing by default.
    virtual void Dispose() {}
};

/// The amount Base x 10^Power of the currency Type.
class MoneyValue : public IData {
public:
    Money Type = Money::SOFT;
    /// Mantissa.
    std::int64_t Base = 0;
    /// Power of ten. Value() needs it to be 0 or more; the double-based reads take any.
    int Power = 0;

    /// Base x 10^Power, exact. Throws std::invalid_argument when Power is negative
    /// (a programming error: the amount would not be whole). The result has about
    /// Power decimal digits, so Power bounds its memory.
    Numbers::BigInteger Value() const;
    /// 10^Power x Base computed in double precision (so exact only while the amount
    /// fits 53 bits), truncated towards zero; saturates at the 64-bit limits when the
    /// product lies beyond them (or is infinite). 0 when Base is 0.
    std::int64_t ValueLong() const;
    /// The same product truncated towards zero to a 32-bit int, saturating at its limits.
    int ValueInt() const;
};

}  // namespace Velkor::Data

// NumericalFormatter: turns a whole number of any size into a short text for the
// screen. Up to four characters stay as they are; longer numbers keep a few
// leading digits (cut, never rounded) and a suffix: K, M, B, T, Q, then the
// letter suffixes "b", "c", ... "z", "aa", ... "zzzz". The game controller makes
// one per scene and registers it in the ToolBox. Main thread only.
//
// Budget: numbers under 19 characters never touch the letter table. The first
// longer number builds it (531441 conversions, 475254 short texts of at most four
// letters, each held in its string's inline buffer: one allocation of about
// 15 MB); later look-ups index it directly and allocate nothing for the suffix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BigInteger.h"

namespace Velkor::Numbers {

class NumericalFormatter {
public:
    enum class Type { DEFAULT = 0, WITHOUT_DECIMALS = 1, SYMBOLS4 = 2 };

    /// Output style: DEFAULT "12.345K", WITHOUT_DECIMALS "12K", SYMBOLS4 "12.34K".
    Type FormatType = Type::SYMBOLS4;

    /// The short text of `number` (FormatNumberString of its decimal text).
    std::string Format(std::int64_t number);
    /// The short text of a number of any size (FormatNumberString of its decimal text).
    std::string Format(const BigInteger& number);
    /// The short text of the decimal text `s`; a leading '-' counts towards the
    /// length, so "-1234" is shortened like a five-digit number. Texts under five
    /// characters (including "") come back unchanged.
    std::string FormatNumberString(const std::string& s);

    /// A text of five or six characters as thousands: the last three characters
    /// become the decimal part, suffix "K". Throws std::out_of_range under three.
    std::string FormatThousands(std::string_view s) const;
    /// A text of seven or more characters: 1 to 3 leading characters, the next 3 as
    /// the decimal part, and the suffix of its length. A leading part that would be
    /// a lone '-' takes three digits and the suffix one step smaller instead
    /// ("-123456" is "-123.456K", never "-.123M" or "-M"). Throws std::out_of_range
    /// under seven characters.
    std::string FormatGeneral(std::string_view s);
    /// Joins the parts in the style of FormatType. SYMBOLS4 keeps the first five
    /// characters of "leading.decimal" (dropping a dot left dangling at the end).
    /// A Type outside the enumeration is treated as DEFAULT.
    std::string CreateNumericalFormat(std::string_view leading, std::string_view decimal,
                                      std::string_view suffix) const;

    /// The suffix for a number text of this length: group g = (length - 1) / 3;
    /// "" for g = 0, "K" "M" "B" "T" "Q" for g = 1..5, then letter-table entry g - 5.
    /// Only the length of `s` is read. May build the letter table.
    std::string GetSuffixForNumber(std::string_view s);
    /// Entry `index` of the letter table (0 = "a", 1 = "b", ..., 475253 = "zzzz"),
    /// building the table if it is empty. Indices past the end give the last entry
    /// "zzzz"; negative indices give the first, "a". The reference lives until the
    /// table is rebuilt or the formatter dies.
    const std::string& GetProceduralSuffix(int index);
    /// `value` in base 26 with "a" for 0 to "z" for 25, most significant letter
    /// first ("ba" for 26); 0 or less gives "a".
    static std::string GetProceduralSuffixFirst(int value);
    /// (Re)builds the letter table: every text of one to four lower-case letters,
    /// by length, then alphabetically.
    void PrecomputeValues();
    /// `value` in base 27, most significant digit first, digit d written as the
    /// character 96 + d ("`" for 0, "a" for 1, ..., "z" for 26); 0 or less gives "`".
    static std::string ToBase27AlphaString(int value);

    /// The letter table as built so far; empty until the first letter suffix.
    const std::vector<std::string>& HackedValues() const { return hackedValues; }

private:
    std::vector<std::string> hackedValues;
};

}  // namespace Velkor::Numbers

// NumericalFormatter: the short number texts and the lazily built letter table.
#include "state/NumericalFormatter.h"

#include <algorithm>
#include <array>
#include <climits>

#include <fmt/format.h>

#include "framework/Tools.h"

namespace Velkor::Numbers {
namespace {

// 27 to the fourth power: every base-27 text of up to four digits.
constexpr int kBase27Count = 27 * 27 * 27 * 27;
// The texts of one to four letters: 26 + 26^2 + 26^3 + 26^4.
constexpr std::size_t kLetterTableSize = 475254;
constexpr std::array<const char*, 6> kNamedSuffixes{"", "K", "M", "B", "T", "Q"};

// Replaces `digits` with the base-27 text of `value` (see ToBase27AlphaString):
// built least significant digit first, then turned around in place.
void WriteBase27(int value, std::u16string& digits) {
    digits.clear();
    if (value <= 0) {
        digits.push_back(u'`');
        return;
    }
    for (; value > 0; value /= 27) digits.push_back(static_cast<char16_t>(96 + value % 27));
    Common::Tools::Reverse(digits);
}

}  // namespace

std::string NumericalFormatter::Format(std::int64_t number) { return FormatNumberString(std::to_string(number)); }

std::string NumericalFormatter::Format(const BigInteger& number) { return FormatNumberString(ToString(number)); }

std::string NumericalFormatter::FormatNumberString(const std::string& s) {
    if (s.size() < 5) return s;
    if (s.size() <= 6) return FormatThousands(s);
    return FormatGeneral(s);
}

std::string NumericalFormatter::FormatThousands(std::string_view s) const {
    const std::size_t leadingLength = s.size() - 3;
    return CreateNumericalFormat(s.substr(0, leadingLength), s.substr(leadingLength), "K");
}

std::string NumericalFormatter::FormatGeneral(std::string_view s) {
    const std::size_t n = s.size();
    const std::size_t leadingLength = (n - 7) % 3 + 1;
    if (leadingLength == 1 && s.front() == '-') {
        // The sign alone would be the leading part ("-.123M", "-M" for -123456):
        // show the three digits after it against the next smaller suffix instead.
        return CreateNumericalFormat(s.substr(0, 4), s.substr(4, 3), GetSuffixForNumber(s.substr(0, n - 3)));
    }
    return CreateNumericalFormat(s.substr(0, leadingLength), s.substr(leadingLength, 3), GetSuffixForNumber(s));
}

std::string NumericalFormatter::CreateNumericalFormat(std::string_view leading, std::string_view decimal,
                                                      std::string_view suffix) const {
    switch (FormatType) {
    case Type::SYMBOLS4: {
        std::string text = fmt::format("{0}.{1}", leading, decimal);
        text.resize(std::min<std::size_t>(text.size(), 5));
        // Only a four-character leading part ("-123") leaves the dot at the end.
        if (text.back() == '.') text.pop_back();
        text += suffix;
        return text;
    }
    case Type::WITHOUT_DECIMALS:
        return fmt::format("{0}{1}", leading, suffix);
    case Type::DEFAULT:
    default:
        return fmt::format("{0}.{1}{2}", leading, decimal, suffix);
    }
}

std::string NumericalFormatter::GetSuffixForNumber(std::string_view s) {
    const std::size_t group = s.empty() ? 0 : (s.size() - 1) / 3;
    if (group < kNamedSuffixes.size()) return kNamedSuffixes[group];
    // Any group past INT_MAX is past the table's end as well.
    const std::size_t index = group - 5;
    return GetProceduralSuffix(index > INT_MAX ? INT_MAX : static_cast<int>(index));
}

const std::string& NumericalFormatter::GetProceduralSuffix(int index) {
    if (hackedValues.empty()) PrecomputeValues();
    // Numbers longer than 1425777 characters run past "zzzz"; they keep it.
    const std::size_t last = hackedValues.size() - 1;
    const std::size_t position = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), last);
    return hackedValues[position];
}

std::string NumericalFormatter::GetProceduralSuffixFirst(int value) {
    if (value <= 0) return "a";
    std::string text;
    for (; value > 0; value /= 26) text.push_back(static_cast<char>('a' + value % 26));
    std::ranges::reverse(text);
    return text;
}

void NumericalFormatter::PrecomputeValues() {
    hackedValues.clear();
    hackedValues.reserve(kLetterTableSize);
    // One digit buffer for all conversions; a text becomes a table string only when
    // kept, and every kept text (four letters at most) fits a string's inline
    // buffer, so the build allocates the table's array and nothing else.
    // The scan works on raw characters to keep the (unoptimised) test build quick.
    std::u16string digits;
    for (int value = 0; value < kBase27Count; ++value) {
        WriteBase27(value, digits);
        const char16_t* digit = digits.data();
        const std::size_t length = digits.size();  // at most 4 below 27^4
        char letters[4];
        std::size_t kept = 0;
        while (kept < length && digit[kept] != u'`') {
            letters[kept] = static_cast<char>(digit[kept]);
            ++kept;
        }
        if (kept == length) hackedValues.emplace_back(letters, length);
    }
}

std::string NumericalFormatter::ToBase27AlphaString(int value) {
    std::u16string digits;
    WriteBase27(value, digits);
    return std::string(digits.begin(), digits.end());
}

}  // namespace Velkor::Numbers

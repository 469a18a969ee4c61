// NumericalFormatter: the short texts in all three styles, the suffix of each
// length up to and past the end of the letter table, the table itself, and when
// it is built.
#include "state/NumericalFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using Velkor::Numbers::BigInteger;
using Velkor::Numbers::NumericalFormatter;
using Type = NumericalFormatter::Type;

BigInteger TenTo(unsigned long power) {
    BigInteger result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, power);
    return result;
}

// One formatter with its letter table built, shared by the tests: the build is the
// slow part of a sanitizer run. Tests set FormatType before use.
NumericalFormatter& BuiltFormatter() {
    static NumericalFormatter formatter = [] {
        NumericalFormatter built;
        built.PrecomputeValues();
        return built;
    }();
    return formatter;
}

struct StyledCase {
    BigInteger Number;
    const char* Default;
    const char* WithoutDecimals;
    const char* Symbols4;
};

// Formats every row in each style, through the big-number entry and, for numbers
// that fit 64 bits, through the 64-bit entry as well.
void ExpectStyles(const std::vector<StyledCase>& cases) {
    NumericalFormatter& formatter = BuiltFormatter();
    for (const StyledCase& row : cases) {
        const std::string number = row.Number.get_str();
        for (auto [type, expected] : {std::pair{Type::DEFAULT, row.Default},
                                      std::pair{Type::WITHOUT_DECIMALS, row.WithoutDecimals},
                                      std::pair{Type::SYMBOLS4, row.Symbols4}}) {
            formatter.FormatType = type;
            EXPECT_EQ(formatter.Format(row.Number), expected) << number << " in style " << static_cast<int>(type);
            if (row.Number.fits_slong_p()) {
                EXPECT_EQ(formatter.Format(std::int64_t{row.Number.get_si()}), expected) << number << " (64-bit)";
            }
        }
    }
}

TEST(NumericalFormatter, WorkedResultsInEachStyle) {
    ExpectStyles({
        {9999, "9999", "9999", "9999"},
        {12345, "12.345K", "12K", "12.34K"},
        {999999, "999.999K", "999K", "999.9K"},
        {1234567, "1.234M", "1M", "1.234M"},
        {12345678, "12.345M", "12M", "12.34M"},
        {123456789, "123.456M", "123M", "123.4M"},
        {1234567890, "1.234B", "1B", "1.234B"},
        {TenTo(15), "1.000Q", "1Q", "1.000Q"},
        {TenTo(18), "1.000b", "1b", "1.000b"},
        {TenTo(21), "1.000c", "1c", "1.000c"},
        {TenTo(93), "1.000aa", "1aa", "1.000aa"},
        {-12345, "-12.345K", "-12K", "-12.3K"},
    });
}

TEST(NumericalFormatter, DigitsAreCutAtEachBoundaryAndTheSignCounts) {
    ExpectStyles({
        {10000, "10.000K", "10K", "10.00K"},
        {99999, "99.999K", "99K", "99.99K"},
        {BigInteger("9223372036854775807"), "9.223b", "9b", "9.223b"},
        {BigInteger("-9223372036854775808"), "-9.223b", "-9b", "-9.22b"},
        {-999, "-999", "-999", "-999"},
        {-1234, "-1.234K", "-1K", "-1.23K"},
        {-1234567, "-1.234M", "-1M", "-1.23M"},
    });
}

// Where the sign alone would lead ("-.123M", or "-M" without decimals), the three
// digits after it lead against the next smaller suffix.
TEST(NumericalFormatter, ASignNeverLeadsAlone) {
    ExpectStyles({
        {-123456, "-123.456K", "-123K", "-123K"},
        {-999999999, "-999.999M", "-999M", "-999M"},
        {BigInteger("-100000000000000000"), "-100.000Q", "-100Q", "-100Q"},
        {BigInteger("-100000000000000000000"), "-100.000b", "-100b", "-100b"},
    });
}

TEST(NumericalFormatter, SuffixFollowsTheLengthInGroupsOfThree) {
    struct Case {
        std::size_t Length;
        const char* Suffix;
    };
    const std::vector<Case> cases{
        {3, ""},     {4, "K"},     {6, "K"},       {7, "M"},       {10, "B"},      {13, "T"},
        {16, "Q"},   {18, "Q"},    {19, "b"},      {21, "b"},      {22, "c"},      {91, "z"},
        {93, "z"},   {94, "aa"},   {96, "aa"},     {97, "ab"},     {1425774, "zzzy"},
        {1425775, "zzzz"},         {1425777, "zzzz"},
        // Past the table's last entry the suffix stays "zzzz".
        {1425778, "zzzz"},         {5000000, "zzzz"},
    };
    NumericalFormatter& formatter = BuiltFormatter();
    for (const Case& row : cases)
        EXPECT_EQ(formatter.GetSuffixForNumber(std::string(row.Length, '7')), row.Suffix) << row.Length;
    EXPECT_EQ(formatter.GetProceduralSuffix(INT_MAX), "zzzz");
}

TEST(NumericalFormatter, ANumberPastTheLetterTableKeepsTheLastSuffix) {
    NumericalFormatter& formatter = BuiltFormatter();
    formatter.FormatType = Type::DEFAULT;
    // 1425778 digits, one past the last length with a suffix of its own.
    EXPECT_EQ(formatter.Format(TenTo(1425777) * 4), "4.000zzzz");
    EXPECT_EQ(formatter.FormatNumberString("-4" + std::string(1425777, '0')), "-4.000zzzz");
}

TEST(NumericalFormatter, LetterTableHoldsEveryWordOfOneToFourLettersInOrder) {
    const std::vector<std::string>& table = BuiltFormatter().HackedValues();
    ASSERT_EQ(table.size(), 26u + 26 * 26 + 26 * 26 * 26 + 26 * 26 * 26 * 26);
    const auto isWord = [](const std::string& text) {
        return !text.empty() && text.size() <= 4 &&
               std::ranges::all_of(text, [](char c) { return c >= 'a' && c <= 'z'; });
    };
    EXPECT_TRUE(std::ranges::all_of(table, isWord));
    // Strictly increasing by length, then alphabetically: with the count above,
    // every word appears exactly once.
    const auto before = [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    EXPECT_EQ(std::ranges::adjacent_find(table, [&](const auto& a, const auto& b) { return !before(a, b); }),
              table.end());
    EXPECT_EQ(table[0], "a");
    EXPECT_EQ(table[26], "aa");
    EXPECT_EQ(table[702], "aaa");
    EXPECT_EQ(table[18278], "aaaa");
    EXPECT_EQ(table.back(), "zzzz");
}

TEST(NumericalFormatter, LetterTableIsBuiltOnlyForNineteenCharactersAndOnlyOnce) {
    NumericalFormatter formatter;
    formatter.Format(BigInteger("999999999999999999"));
    formatter.Format(BigInteger("-99999999999999999"));
    EXPECT_TRUE(formatter.HackedValues().empty());

    EXPECT_EQ(formatter.Format(TenTo(18)), "1.000b");
    ASSERT_EQ(formatter.HackedValues().size(), 475254u);
    const std::string* table = formatter.HackedValues().data();
    EXPECT_EQ(formatter.Format(TenTo(95)), "100.0aa");
    EXPECT_EQ(formatter.HackedValues().data(), table);
    EXPECT_EQ(formatter.HackedValues().size(), 475254u);
}

TEST(NumericalFormatter, Base27TextUsesBacktickForZero) {
    const std::vector<std::pair<int, const char*>> cases{
        {-5, "`"}, {0, "`"}, {1, "a"}, {26, "z"}, {27, "a`"}, {28, "aa"}, {729, "a``"}, {531440, "zzzz"},
        {INT_MAX, "enqwltj"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(NumericalFormatter::ToBase27AlphaString(value), text) << value;
}

TEST(NumericalFormatter, Base26TextUsesAForZero) {
    const std::vector<std::pair<int, const char*>> cases{
        {-3, "a"}, {0, "a"}, {1, "b"}, {25, "z"}, {26, "ba"}, {675, "zz"}, {676, "baa"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(NumericalFormatter::GetProceduralSuffixFirst(value), text) << value;
}

}  // namespace

/*
 * Drives Decimal through tables of literals: which texts fromLiteral accepts, when two values
 * compare equal, and when integerValue yields a qint64. A trace names the literal of a failing
 * row. The equality and integer tests dereference the optional without a check, so their tables
 * may hold only literals that fromLiteral accepts.
 */
#include "library/Decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(Decimal, AcceptsWhatThirtyEightDigitsAndTheExponentRangeCanHold) {
    struct Case {
        const char* literal;
        bool accepted;
    };
    // A value must fit 38 significant digits times a power of ten from -128 to 127, and is refused
    // rather than rounded. 1e164 just fits by moving 37 zeros into the digits, while 1e165 would
    // need a 39th digit. At the other end 15e-129 would need the fraction 1.5 at the lowest
    // exponent.
    const std::vector<Case> cases = {
        {"0", true},
        {"-0.0", true},
        {"0e99999", true}, // zero has no magnitude to overflow
        {"12345678901234567890123456789012345678", true},
        {"123456789012345678901234567890123456789", false}, // 39 significant digits
        {"1234567890123456789012345678901234567.8", true},
        {"1234567890123456789012345678901234567.89", false},
        {"100000000000000000000000000000000000000000000", true}, // trailing zeros are exponent
        {"0.000000000012345678901234567890123456789012345678", true},
        {"1e-128", true},
        {"1e-129", false},
        {"15e-129", false},
        {"1e127", true},
        {"1e164", true}, // 1 followed by 37 zeros times 10^127
        {"1e165", false},
        {"99999999999999999999999999999999999999e127", true},
        {"99999999999999999999999999999999999999e128", false},
        {"1e400", false},
        {"1.50", true},
        {"-2.5E+3", true},
        // Not JSON numbers
        {"", false},
        {"-", false},
        {"01", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"1e", false},
        {"1e+", false},
        {"--1", false},
        {"1 ", false},
        {"NaN", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        const std::optional<Decimal> decimal = Decimal::fromLiteral(c.literal);
        EXPECT_EQ(decimal.has_value(), c.accepted);
        if (decimal) {
            // The text must come back unchanged, so "1.50" keeps its zero and "-2.5E+3" its
            // capital E and plus sign.
            EXPECT_EQ(decimal->literal(), QByteArray(c.literal));
        }
    }
}

TEST(Decimal, ComparesByValueNotByText) {
    struct Case {
        const char* left;
        const char* right;
        bool equal;
    };
    // The pair that differs only in the last decimal place of a long fraction would be equal if
    // compared as double.
    const std::vector<Case> cases = {
        {"1.50", "1.5", true},
        {"0", "-0.0", true},
        {"0", "0e-200", true},
        {"100", "1e2", true},
        {"100", "1E+2", true},
        {"0.001", "1e-3", true},
        {"1e128", "10e127", true},
        {"12345678901234567890123456789012345678", "1.2345678901234567890123456789012345678e37", true},
        {"1.5", "-1.5", false},
        {"0.1", "0.01", false},
        {"1", "1.0000000000000000000000000000000000001", false},
        {"10", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        EXPECT_EQ(*Decimal::fromLiteral(c.left) == *Decimal::fromLiteral(c.right), c.equal);
    }
}

TEST(Decimal, GivesWholeNumbersThatFitInSixtyFourBits) {
    struct Case {
        const char* literal;
        std::optional<qint64> value;
    };
    // Wholeness goes by value, so 5.0 and 1e2 count. The negative side reaches one further than
    // the positive: 9223372036854775808 fits only with its minus sign.
    const std::vector<Case> cases = {
        {"5", 5},
        {"5.0", 5},
        {"1e2", 100},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"1e19", std::nullopt},
        {"5.5", std::nullopt},
        {"1e-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(Decimal::fromLiteral(c.literal)->integerValue(), c.value);
    }
}

} // namespace

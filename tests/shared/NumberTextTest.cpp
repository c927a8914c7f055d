/*
 * Checks parseFiniteNumber, which returns an optional double: a value for plain or exponent text
 * with surrounding spaces, and nothing for text without a digit, with trailing characters, for
 * nan, for inf or for values overflowing the range.
 */
#include "shared/NumberText.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
TEST (NumberText, ReadsFiniteNumbersWithSurroundingSpaces)
{
    EXPECT_EQ (parseFiniteNumber (" -2.5 "), -2.5);
    EXPECT_EQ (parseFiniteNumber ("1e3"), 1000.0);
    EXPECT_EQ (parseFiniteNumber ("+.5"), 0.5);
}

TEST (NumberText, RefusesTextWithoutADigitOrWithOtherCharactersOrBeyondTheFloatingRange)
{
    for (const auto* text : { "", " ", ".", "-", "e", "1x", "nan", "inf", "1e999" })
        EXPECT_FALSE (parseFiniteNumber (text).has_value()) << "'" << text << "'";
}
}

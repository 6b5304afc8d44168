#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "analysis/loan_analysis.h"

// The number rules of the table: money as shown and the FHA tables.
// Reading typed numbers and the conventional rate are the record's own,
// tested with it.

namespace porchlit {
namespace {

// ---- the shared number rules ----------------------------------------------

TEST(FormatMoney, WholeDollarsWithCommas) {
    const struct {
        double Amount;
        const char* Text;
    } cases[] = {
        {810.62, "810"},
        {0.99, "0"},
        {-0.5, "0"},
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {999999.9, "999,999"},
        {1234567, "1,234,567"},
        {-123, "-123"},
        {-1234, "-1,234"},
        {-123456.7, "-123,456"},
        // Beyond 32 bits the digits and the comma rule carry on in 64 bits.
        {2147483648.0, "2,147,483,648"},
        {-3e9, "-3,000,000,000"},
        {1e15, "1,000,000,000,000,000"},
        // Out of 64-bit range: the text sticks at the limit.
        {1e30, "9,223,372,036,854,775,807"},
        {std::numeric_limits<double>::infinity(), "9,223,372,036,854,775,807"},
        {-std::numeric_limits<double>::infinity(), "-9,223,372,036,854,775,808"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMoney(c.Amount), c.Text) << c.Amount;
}

// ---- FHA ------------------------------------------------------------------

TEST(FhaClosingAllowance, BandsOfFiveThousand) {
    // The steps as the table rises: 60 a band up to the 70-74 band, 70 into
    // 75-79, 60 again up to 120-124, 70 into 125-129, then 10 a band up to
    // 195-199; 2320 from 200000 on.
    double expected = 1070;
    for (int low = 40; low <= 200; low += 5) {
        const double before = expected;
        if (low == 200)
            expected = 2320;
        else if (low == 75 || low == 125)
            expected += 70;
        else if (low < 130)
            expected += 60;
        else
            expected += 10;
        EXPECT_EQ(FhaClosingAllowance(low * 1000.0 - 1), before) << "price " << low * 1000 - 1;
        EXPECT_EQ(FhaClosingAllowance(low * 1000.0), expected) << "price " << low * 1000;
    }
    EXPECT_EQ(FhaClosingAllowance(0), 1070);
    EXPECT_EQ(FhaClosingAllowance(39999), 1070);
    EXPECT_EQ(FhaClosingAllowance(40000), 1130);
    EXPECT_EQ(FhaClosingAllowance(199999), 2310);
    EXPECT_EQ(FhaClosingAllowance(250000), 2320);
    EXPECT_EQ(FhaClosingAllowance(1e15), 2320);
}

TEST(FhaBaseLoan, SalesPricePicksTheFormula) {
    const struct {
        double Price, Base;
    } cases[] = {
        {100000, 97250},                  // allowance 1860, B = 97267
        {125000, 121300},                 // still the 0.95 branch
        {125001, 121200},                 // the 0.9 branch
        {250000, 233800}, {39999, 39500}, // 0.95 * 41069 + 500 = 39515.55
    };
    for (const auto& c : cases)
        EXPECT_EQ(FhaBaseLoan(c.Price), c.Base) << c.Price;
}

} // namespace
} // namespace porchlit

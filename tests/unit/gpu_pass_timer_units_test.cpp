/*
 * Checks the conversion of whole nanoseconds to float milliseconds, including zero, a single
 * nanosecond and a negative time.
 */
#include "gpu/pass_timer.h"

#include <gtest/gtest.h>

namespace {

TEST(NanosecondsToMilliseconds, ConvertsInSinglePrecision) {
    struct Case {
        int64_t nanoseconds;
        float milliseconds;
    };
    const Case cases[] = {
        {0, 0.0f},         {2500000, 2.5f},
        {1, 1e-6f},        {16666667, 16.666666f},  // a 60 Hz frame, rounded to single precision
        {-1000000, -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(nanosecondsToMilliseconds(c.nanoseconds), c.milliseconds) << c.nanoseconds;
    }
    // 2.5 has an exact float form, so plain equality holds here; the table's check allows a few
    // units of rounding.
    EXPECT_EQ(nanosecondsToMilliseconds(2500000), 2.5f);  // exactly
}

}  // namespace

/*
 * Checks how a SyncTrack turns a fractional row into a value, and how key lists are compared.
 * valueAt finds the segment around the row and blends its two key values as the earlier key's
 * interpolation number says; outside the keys it holds the nearest end value. The tests build key
 * lists by hand, in ascending row order, and compare results with worked numbers, exactly where
 * rounding matters.
 */
#include "support/alloc_counter.h"

#include "sync/sync_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The interpolation under test sits on the first key because a segment is shaped by the key it
// starts from. Value 1 at row 5 rises to 3 at row 10.
SyncTrack twoKeys(int32_t interpolation) {
    SyncTrack track;
    track.name = "t";
    track.keys = {{5, 1.0f, interpolation}, {10, 3.0f, 0}};
    return track;
}

struct RowCase {
    double row;
    double expected;
};

void expectRows(const SyncTrack& track, std::initializer_list<RowCase> cases, const char* label) {
    for (const RowCase& c : cases) {
        EXPECT_NEAR(track.valueAt(c.row), c.expected, 1e-12) << label << " at row " << c.row;
    }
}

TEST(SyncTrackValue, EmptyTrackIsZeroEverywhere) {
    const SyncTrack track;
    for (double row : {-1e9, 0.0, 3.5, 1e9, std::nan("")}) {
        EXPECT_EQ(track.valueAt(row), 0.0);
    }
}

// With t = (row - 5) / 5 the value is 1 + 2 * f(t). Smooth at row 6: t = 0.2, f = t * t * (3 - 2t)
// = 0.104, giving 1.208. Ramp at 7.5: f = t * t = 0.25, giving 1.5.
TEST(SyncTrackValue, InterpolationsBetweenRowsFiveAndTen) {
    expectRows(twoKeys(1), {{4.9, 1}, {5, 1}, {7.5, 2}, {9.99, 2.996}, {10, 3}, {250, 3}, {-3, 1}}, "linear");
    expectRows(twoKeys(0), {{4.9, 1}, {5, 1}, {7.5, 1}, {9.99, 1}, {10, 3}, {10.5, 3}}, "step");
    expectRows(twoKeys(2), {{5, 1}, {6, 1.208}, {7.5, 2}, {10, 3}}, "smooth");
    expectRows(twoKeys(3), {{5, 1}, {7.5, 1.5}, {10, 3}}, "ramp");
    // An unknown number gives 0 inside the segment, its first row included, but the values held
    // before the first key and from the last key on are unaffected.
    expectRows(twoKeys(7), {{4.9, 1}, {5, 0}, {7.5, 0}, {10, 3}}, "unknown");
    expectRows(twoKeys(-1), {{0, 1}, {6, 0}, {11, 3}}, "negative number");
}

TEST(SyncTrackValue, FollowsTheStatedArithmeticExactly) {
    // 0.3f - 0.1f rounds differently in single and double precision; the
    // difference must be the single-precision one.
    SyncTrack track;
    track.keys = {{0, 0.1f, 1}, {3, 0.3f, 0}};
    const double singleDelta = static_cast<double>(0.3f - 0.1f);
    const double doubleDelta = static_cast<double>(0.3f) - static_cast<double>(0.1f);
    // Without a difference between the two deltas the exact comparisons below would prove nothing.
    ASSERT_NE(singleDelta, doubleDelta);
    const double t = (1.7 - 0.0) / 3.0;
    EXPECT_EQ(track.valueAt(1.7), static_cast<double>(0.1f) + t * singleDelta);

    track.keys[0].interpolation = 2;
    // The grouping of the operations matters, since EXPECT_EQ on doubles notices a change in the
    // last bit.
    EXPECT_EQ(track.valueAt(1.7), ((3.0 - (t + t)) * (t * t)) * singleDelta + static_cast<double>(0.1f));
    track.keys[0].interpolation = 3;
    EXPECT_EQ(track.valueAt(1.7), std::pow(t, 2.0) * singleDelta + static_cast<double>(0.1f));
}

TEST(SyncTrackValue, SingleKeyHoldsEverywhere) {
    for (int32_t interpolation : {0, 1, 2, 3, 7}) {
        SyncTrack track;
        track.keys = {{100, 2.5f, interpolation}};
        expectRows(track, {{-1000, 2.5}, {99.99, 2.5}, {100, 2.5}, {100.5, 2.5}, {1e6, 2.5}}, "single");
    }
}

// At row -10.5, t = 0.95 and -4 + 0.95 * 10 = 5.5. The step key at -10 then holds 6 until the key
// at row 0 takes over.
TEST(SyncTrackValue, NegativeRowsAndManyKeys) {
    SyncTrack track;
    track.keys = {{-20, -4.0f, 1}, {-10, 6.0f, 0}, {0, 1.0f, 1}, {4, 5.0f, 1}, {8, 9.0f, 0}};
    expectRows(
        track,
        {{-100, -4}, {-20, -4}, {-15, 1}, {-10.5, 5.5}, {-10, 6}, {-0.5, 6}, {0, 1}, {2, 3}, {5, 6}, {8, 9}, {9, 9}},
        "many");
}

// Converting a double to int32_t is undefined in C++ when the truncated value does not fit, and
// for NaN, so such rows have to be settled before the conversion.
TEST(SyncTrackValue, RowsWithoutAnInt32FloorAreDefined) {
    SyncTrack track = twoKeys(1);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(track.valueAt(std::nan("")), 1.0);  // the first key's value
    EXPECT_EQ(track.valueAt(-inf), 1.0);
    EXPECT_EQ(track.valueAt(-3e9), 1.0);
    EXPECT_EQ(track.valueAt(-2147483648.5), 1.0);  // floor below INT32_MIN
    EXPECT_EQ(track.valueAt(2147483648.0), 3.0);   // floor above INT32_MAX
    EXPECT_EQ(track.valueAt(3e9), 3.0);
    EXPECT_EQ(track.valueAt(inf), 3.0);
    EXPECT_EQ(track.valueAt(-2147483648.0), 1.0);  // INT32_MIN itself is in range
    EXPECT_EQ(track.valueAt(2147483647.5), 3.0);
}

// The key distance is 4294967295, too large for int32_t, so the subtraction needs a wider type.
// Row -0.5 is the exact midpoint.
TEST(SyncTrackValue, SegmentWiderThanInt32Range) {
    SyncTrack track;
    track.keys = {{INT32_MIN, 0.0f, 1}, {INT32_MAX, 1.0f, 0}};
    EXPECT_NEAR(track.valueAt(-0.5), 0.5, 1e-9);
    EXPECT_EQ(track.valueAt(static_cast<double>(INT32_MIN)), 0.0);
    EXPECT_EQ(track.valueAt(static_cast<double>(INT32_MAX)), 1.0);
}

TEST(SyncTrackValue, AllocatesNothing) {
    SyncTrack track;
    for (int32_t i = 0; i < 1000; ++i) {
        track.keys.push_back({i * 4, static_cast<float>(i), i % 4});
    }
    // Taken after the keys are in place, so that growing the vector is not counted.
    const size_t before = allocationCount();
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i) {
        sum += track.valueAt(i * 0.37);
    }
    EXPECT_EQ(allocationCount(), before);
    // Using the sum keeps the valueAt calls from being discarded as dead code.
    EXPECT_TRUE(std::isfinite(sum));
}

// Comparing floats with == would get two cases wrong here: NaN differs from itself, and -0 equals
// 0.
TEST(SyncKeyBits, KeysAreTheSameOnlyBitForBit) {
    const float nan = std::nanf("");
    const std::vector<SyncKey> keys = {{0, 1.0f, 0}, {8, nan, 1}};
    EXPECT_TRUE(sameKeyBits(keys, keys)) << "a NaN value is the same as itself";
    EXPECT_TRUE(sameKeyBits({}, {}));
    const std::vector<std::vector<SyncKey>> others = {
        {{0, 1.0f, 0}},               // fewer keys
        {{1, 1.0f, 0}, {8, nan, 1}},  // another row
        {{0, 1.5f, 0}, {8, nan, 1}},  // another value
        {{0, 1.0f, 2}, {8, nan, 1}},  // another interpolation
    };
    for (const std::vector<SyncKey>& other : others) EXPECT_FALSE(sameKeyBits(keys, other));
    EXPECT_FALSE(sameKeyBits({{0, 0.0f, 0}}, {{0, -0.0f, 0}})) << "-0 is not 0 bit for bit";
}

}  // namespace

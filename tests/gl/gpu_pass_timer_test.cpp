/*
 * Checks a GPU timer that alternates two GL_TIME_ELAPSED queries and keeps its readings in a
 * fixed-length window, newest last. A round is start(), the GL work, then end(); after a round the
 * window has slid by one and the next start() uses the other query. The tests watch this through
 * the active query name, usesSecond() and samples(). Actual durations vary, so new readings are
 * only required to be non-negative or finite.
 */
#include "gl_fixture.h"
#include "gpu_test_program.h"

#include "gpu/pass_timer.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

class PassTimerTest : public GlTest {};

GLuint activeTimeElapsedQuery() {
    // GL writes 0 when no query is active; starting from -1 keeps an unwritten result from passing
    // as that.
    GLint query = -1;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &query);
    return static_cast<GLuint>(query);
}

TEST_F(PassTimerTest, StartsWithZeroWindowAndFirstQuery) {
    PassTimer timer(5);
    EXPECT_EQ(timer.samples(), std::vector<float>(5, 0.0f));
    EXPECT_FALSE(timer.usesSecond());
    EXPECT_NE(timer.queries()[0], 0u);
    EXPECT_NE(timer.queries()[1], 0u);
    EXPECT_NE(timer.queries()[0], timer.queries()[1]);
    EXPECT_EQ(activeTimeElapsedQuery(), 0u) << "priming query left active";
}

TEST_F(PassTimerTest, FirstEndAppendsThePrimingReading) {
    PassTimer timer(5);
    timer.start();
    glClear(GL_COLOR_BUFFER_BIT);
    timer.end();
    const std::vector<float>& s = timer.samples();
    ASSERT_EQ(s.size(), 5u);
    // Four of the five initial zeros have moved left by one, leaving index 4 for the new reading.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s[static_cast<size_t>(i)], 0.0f);
    EXPECT_GE(s[4], 0.0f);
    EXPECT_TRUE(std::isfinite(s[4]));
    EXPECT_TRUE(timer.usesSecond());
}

TEST_F(PassTimerTest, StartsAlternateBetweenTheTwoQueries) {
    PassTimer timer(3);
    const GLuint first = timer.queries()[0];
    const GLuint second = timer.queries()[1];
    const GLuint expected[] = {first, second, first, second, first};
    for (GLuint query : expected) {
        timer.start();
        EXPECT_EQ(activeTimeElapsedQuery(), query);
        timer.end();
        EXPECT_EQ(activeTimeElapsedQuery(), 0u);
    }
    // Five rounds flip the flag an odd number of times, from false to true.
    EXPECT_TRUE(timer.usesSecond());
}

TEST_F(PassTimerTest, WindowKeepsItsLengthAndSlidesOnePlacePerEnd) {
    PassTimer timer(4);
    std::vector<float> before = timer.samples();
    const float* const storage = timer.samples().data();
    // Nine rounds on four samples push out all the initial zeros, so later comparisons involve
    // real readings.
    for (int frame = 0; frame < 9; ++frame) {
        timer.start();
        glClear(GL_COLOR_BUFFER_BIT);
        timer.end();
        const std::vector<float>& after = timer.samples();
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after.data(), storage) << "the window is never reallocated";
        // With four samples, new 0, 1 and 2 must equal old 1, 2 and 3.
        for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_EQ(after[i], before[i + 1]) << frame;
        EXPECT_GE(after.back(), 0.0f);
        before = after;
    }
}

TEST_F(PassTimerTest, WindowStorageIsNotReallocatedByEnd) {
    PassTimer timer(5);
    const float* storage = timer.samples().data();
    for (int frame = 0; frame < 12; ++frame) {
        timer.start();
        timer.end();
    }
    EXPECT_EQ(timer.samples().data(), storage);
}

TEST_F(PassTimerTest, OneSampleWindowHoldsTheNewestReading) {
    PassTimer timer(1);
    timer.start();
    timer.end();
    ASSERT_EQ(timer.samples().size(), 1u);
    EXPECT_GE(timer.samples()[0], 0.0f);
}

TEST_F(PassTimerTest, ZeroSampleWindowStaysEmpty) {
    PassTimer timer(0);  // no window to slide: end() must not touch samples
    for (int frame = 0; frame < 3; ++frame) {
        timer.start();
        timer.end();
    }
    EXPECT_TRUE(timer.samples().empty());
    EXPECT_TRUE(timer.usesSecond());
}

TEST_F(PassTimerTest, DestructionDeletesQueriesAndMovedFromOwnsNothing) {
    GLuint names[2] = {0, 0};
    {
        PassTimer first(5);
        names[0] = first.queries()[0];
        names[1] = first.queries()[1];
        // One round before the move leaves the second query next in turn, which the move must
        // carry along.
        first.start();
        first.end();
        PassTimer second(std::move(first));
        EXPECT_EQ(first.queries()[0], 0u);
        EXPECT_EQ(first.queries()[1], 0u);
        EXPECT_EQ(second.queries()[0], names[0]);
        EXPECT_TRUE(second.usesSecond());
        EXPECT_EQ(second.samples().size(), 5u);

        PassTimer third(2);
        const GLuint replaced = third.queries()[0];
        third = std::move(second);
        // Move assignment must delete the queries the destination held before.
        EXPECT_FALSE(glIsQuery(replaced));
        third.start();
        // The turn has to survive both moves, so names[1] becomes active, not names[0].
        EXPECT_EQ(activeTimeElapsedQuery(), names[1]);
        third.end();
        EXPECT_TRUE(glIsQuery(names[0]));
    }
    EXPECT_FALSE(glIsQuery(names[0]));
    EXPECT_FALSE(glIsQuery(names[1]));
}

}  // namespace

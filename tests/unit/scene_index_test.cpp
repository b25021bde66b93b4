// Which scene a scene track's value selects.
#include "demo/demo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks how a track's value becomes an index into thirty scenes, 0 to 29, including values that
// aren't finite.
TEST(DemoSceneIndex, TruncatesTowardZeroAndClampsToTheTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 3e9 exceeds a 32-bit int, so the range must be settled before the conversion. 29.999999999
    // becomes 30 as a float and is clamped to 29.
    const struct {
        double value;
        int index;
    } cases[] = {
        {2.9, 2},    {-0.7, 0},          {-1.2, 0},
        {29.5, 29},  {45.0, 29},         {0.0, 0},
        {29.0, 29},  {28.99, 28},        {1e300, 29},
        {-1e300, 0}, {3e9, 29},          {-3e9, 0},
        {inf, 29},   {-inf, 0},          {nan, 0},
        {-nan, 0},   {29.999999999, 29}, {std::nextafter(1.0, 0.0), 1},  // rounds to 1.0f before the truncation
    };
    for (const auto& c : cases) EXPECT_EQ(Demo::sceneIndex(c.value, 30), c.index) << c.value;
}

}  // namespace

// The not-a-number probe's rules without GL: the stretches the scene tracks
// give, the rows drawn in them, what a read-back picture counts, and how
// findings join into lines.
#include "studio/probe_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Stretch {
    int side, scene, first, last;
    bool operator==(const SceneStretch& s) const {
        return side == s.side && scene == s.scene && first == s.first && last == s.last;
    }
};

void expectStretches(const std::vector<SceneStretch>& got, const std::vector<Stretch>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(want[i] == got[i]) << "stretch " << i << ": " << got[i].side << " " << got[i].scene << " "
                                       << got[i].first << "-" << got[i].last;
}

TEST(ProbePlan, StretchesFollowTheSceneTracksAsThePlayerChoosesScenes) {
    // Steps; a value past the table clamps to its last scene, one below 0 to 0.
    expectStretches(sceneStretches({{0, 1.0f, 0}, {10, 5.0f, 0}, {20, -3.0f, 0}}, {{0, 2.0f, 0}}, 4, 30),
                    {{0, 1, 0, 9}, {0, 3, 10, 19}, {0, 0, 20, 30}, {1, 2, 0, 30}});
    // A linear key changes scene where its value's whole part does: 0 up to
    // row 4 (value 0.8 at row 4, 1.0 at row 5).
    expectStretches(sceneStretches({{0, 0.0f, 1}, {5, 1.0f, 0}}, {}, 3, 8), {{0, 0, 0, 4}, {0, 1, 5, 8}, {1, 0, 0, 8}});
    // No keys: scene 0 all along; no scenes: nothing.
    expectStretches(sceneStretches({}, {}, 2, 0), {{0, 0, 0, 0}, {1, 0, 0, 0}});
    EXPECT_TRUE(sceneStretches({}, {}, 0, 10).empty());
}

TEST(ProbePlan, RowsAreSpreadOverAStretchWithItsFirstAndLast) {
    const struct {
        SceneStretch stretch;
        int perStretch;
        std::vector<int> rows;
    } cases[] = {
        {{0, 0, 512, 639}, 3, {512, 576, 639}},  // 575.5 rounds away from zero
        {{0, 0, 0, 100}, 5, {0, 25, 50, 75, 100}},
        {{0, 0, 10, 11}, 3, {10, 11}},  // shorter than the count asked
        {{0, 0, 7, 7}, 3, {7}},
        {{0, 0, 7, 90}, 1, {7}},
        {{0, 0, 7, 90}, 0, {7}},
    };
    for (const auto& c : cases) EXPECT_EQ(stretchRows(c.stretch, c.perStretch), c.rows) << c.stretch.first;
    // Both sides' rows, ascending, each once.
    EXPECT_EQ(probeRows({{0, 1, 0, 63}, {0, 2, 64, 128}, {1, 0, 0, 128}}, 3),
              (std::vector<int>{0, 32, 63, 64, 96, 128}));
}

TEST(ProbePlan, CountsPixelsWithAnyNonFiniteComponentInAnyOfAPassesPictures) {
    // 3x2, bottom row first.
    std::vector<float> a(3 * 2 * 4, 0.5f);
    std::vector<float> b(3 * 2 * 4, 0.5f);
    a[(1 * 3 + 2) * 4 + 3] = kInf;   // (2,1), alpha
    b[(1 * 3 + 0) * 4 + 1] = -kInf;  // (0,1)
    b[(1 * 3 + 2) * 4 + 0] = kInf;   // (2,1) again: one pixel
    NonFiniteCount count = countNonFinite({a.data(), b.data()}, 3, 2);
    EXPECT_EQ(count.pixels, 6);
    EXPECT_EQ(count.nonFinite, 2);
    EXPECT_FALSE(count.anyNaN);
    EXPECT_EQ(count.firstX, 0);
    EXPECT_EQ(count.firstY, 1);

    a[(0 * 3 + 1) * 4 + 2] = kNaN;  // (1,0): first in reading order now
    count = countNonFinite({a.data(), b.data()}, 3, 2);
    EXPECT_EQ(count.nonFinite, 3);
    EXPECT_TRUE(count.anyNaN);
    EXPECT_EQ(count.firstX, 1);
    EXPECT_EQ(count.firstY, 0);

    const std::vector<float> clean(3 * 2 * 4, 1.0e38f);
    count = countNonFinite({clean.data()}, 3, 2);
    EXPECT_EQ(count.nonFinite, 0);
    EXPECT_EQ(count.firstX, -1);
}

TEST(ProbePlan, SharesAreNeverShownAsZeroWhenTheyAreNot) {
    EXPECT_EQ(shareText(302, 14400), "2.1 %");
    EXPECT_EQ(shareText(14400, 14400), "100.0 %");
    EXPECT_EQ(shareText(1, 14400), "0.0069 %");
    EXPECT_EQ(shareText(0, 14400), "0.0 %");
    EXPECT_EQ(shareText(0, 0), "0.0 %");
}

ProbeSample sample(const std::string& name, int stretch, int row, int64_t nonFinite, bool nan = true, int x = 80,
                   int y = 45) {
    ProbeSample s;
    s.name = name;
    s.stretch = stretch;
    s.row = row;
    s.count.pixels = 1000;
    s.count.nonFinite = nonFinite;
    s.count.anyNaN = nonFinite > 0 && nan;
    s.count.firstX = nonFinite > 0 ? x : -1;
    s.count.firstY = nonFinite > 0 ? y : -1;
    return s;
}

const std::string kTail = "; other drivers may show black, white or noise there, and the composite's feedback keeps it";

TEST(ProbePlan, AdjacentRowsWithFindingsJoinWithinAStretch) {
    const std::vector<ProbeSample> samples = {
        // Tunnel's stretch 0: 512 and 576 found, 639 not; then 700 alone.
        sample("Tunnel", 0, 512, 20, true, 80, 45),
        sample("Tunnel", 0, 576, 22, false, 1, 2),
        sample("Tunnel", 0, 639, 0),
        sample("Tunnel", 0, 700, 1, false, 3, 4),
        // Its next stretch, sampled first, joins none of the above.
        sample("Tunnel", 5, 2000, 10, false, 7, 8),
        sample("Clean", 1, 512, 0),
        sample("Composite", -1, 576, 1000, true, 0, 0),
    };
    EXPECT_EQ(probeFindingLines(samples),
              (std::vector<std::string>{
                  "Tunnel: not a number in 2.1 % of pixels at rows 512-576 (first at 80,45)" + kTail,
                  "Tunnel: infinity in 0.1 % of pixels at row 700 (first at 3,4)" + kTail,
                  "Tunnel: infinity in 1.0 % of pixels at row 2000 (first at 7,8)" + kTail,
                  "Composite: not a number in 100.0 % of pixels at row 576 (first at 0,0)" + kTail,
              }));
    EXPECT_TRUE(probeFindingLines({sample("Clean", 0, 0, 0)}).empty());
}

}  // namespace

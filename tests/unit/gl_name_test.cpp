// The owner of one GL name, without GL: a counting deleter stands in for
// the GL call, so "no call at all" (what lets an emptied owner outlive the
// context) is seen, which a GL test can't tell from a call on name 0.
#include "gl/gl_name.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<GLuint> deleted;

void recordDeletion(GLuint name) { deleted.push_back(name); }

class GlNameTest : public testing::Test {
protected:
    void SetUp() override { deleted.clear(); }
};

TEST_F(GlNameTest, DeletesItsNameOnceOnDestruction) {
    {
        GlName name(7, recordDeletion);
        EXPECT_EQ(static_cast<GLuint>(name), 7u);
        EXPECT_TRUE(deleted.empty());
    }
    EXPECT_EQ(deleted, std::vector<GLuint>{7});
}

TEST_F(GlNameTest, AnEmptyOrMovedFromOwnerMakesNoCall) {
    {
        GlName empty;
        GlName zero(0, recordDeletion);
        GlName first(3, recordDeletion);
        GlName second(std::move(first));
        EXPECT_EQ(static_cast<GLuint>(first), 0u);
        EXPECT_EQ(static_cast<GLuint>(second), 3u);
        first.reset();
        EXPECT_TRUE(deleted.empty());
    }
    EXPECT_EQ(deleted, std::vector<GLuint>{3});
}

TEST_F(GlNameTest, MoveAssignmentDeletesTheOldNameAndTakesTheNew) {
    GlName kept(4, recordDeletion);
    {
        GlName given(5, recordDeletion);
        kept = std::move(given);
        EXPECT_EQ(deleted, std::vector<GLuint>{4});
        EXPECT_EQ(static_cast<GLuint>(kept), 5u);
        EXPECT_EQ(static_cast<GLuint>(given), 0u);
    }
    EXPECT_EQ(deleted, std::vector<GLuint>{4});
    GlName& self = kept;
    kept = std::move(self);
    EXPECT_EQ(static_cast<GLuint>(kept), 5u) << "moving onto itself keeps the name";
    kept.reset();
    EXPECT_EQ(deleted, (std::vector<GLuint>{4, 5}));
    EXPECT_EQ(static_cast<GLuint>(kept), 0u);
}

}  // namespace

#include "io/process.h"

#include <gtest/gtest.h>

namespace {

// Words a caller makes up itself (more than this test's own command line
// has) come back as given, in argv's shape.
TEST(ProgramArguments, GivesTheWordsInOrderThenANull) {
    const char* const argv[] = {
        "quillmoth_track", "build", "J\xC3\xB6rg \xE2\x99\xAA.txt", "out.track", "--size", "", "last", nullptr};
    const ProgramArguments arguments(7, argv);
    ASSERT_EQ(arguments.count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(arguments.values()[i], argv[i]) << i;
    EXPECT_EQ(arguments.values()[7], nullptr);
}

}  // namespace

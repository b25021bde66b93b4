/*
 * Checks how the player picks a display from its arguments and when it takes them as a request for
 * its version. The table tests put a program name before each row's words, so the count passed is
 * one more than the row's length. Both readers judge only a lone argument: with none, or with two
 * or more, the display is 0 and no version is asked for. The two readers are separate, and a lone
 * --version is refused as a display.
 */
#include "player/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    std::vector<const char*> arguments;  // after the program name
    bool valid;
    int displayIndex;
};

TEST(CommandLine, ReadsTheDisplayFromALoneArgument) {
    // Only the first character of a lone argument counts: "12" gives display 1 and "2b" gives 2,
    // while "0", "3" and the empty word are refused. A refusal leaves the index at 0, so valid
    // must be checked to tell it from the default.
    const Case cases[] = {
        {{}, true, 0},         {{"1"}, true, 1},        {{"12"}, true, 1}, {{"2"}, true, 2},
        {{"2b"}, true, 2},     {{"x"}, false, 0},       {{"0"}, false, 0}, {{"3"}, false, 0},
        {{""}, false, 0},      {{"x", "y"}, true, 0},  // two or more: not looked at
        {{"2", "1"}, true, 0}, {{"", "", ""}, true, 0},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"quillmoth"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine read = readCommandLine(static_cast<int>(argv.size()), argv.data());
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(read.valid, c.valid) << label << " of " << c.arguments.size();
        EXPECT_EQ(read.displayIndex, c.displayIndex) << label << " of " << c.arguments.size();
    }
}

TEST(CommandLine, OnlyALoneVersionAsksForTheVersion) {
    // Unlike the display, this compares the whole word, case included: "--versions" and
    // "--VERSION" don't match.
    const struct {
        std::vector<const char*> arguments;
        bool asks;
    } cases[] = {
        {{"--version"}, true},   {{}, false},
        {{"--versions"}, false}, {{"-version"}, false},
        {{"1"}, false},          {{"--version", "1"}, false},  // two or more: not looked at
        {{"--help"}, false},     {{"--VERSION"}, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"quillmoth"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(asksForVersion(static_cast<int>(argv.size()), argv.data()), c.asks)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]) << " of " << c.arguments.size();
    }
    // The display rule is as it was: a lone --version is no display.
    const char* const lone[] = {"quillmoth", "--version"};
    EXPECT_FALSE(readCommandLine(2, lone).valid);
}

TEST(CommandLine, MessageEndsWithASpaceBeforeTheLineBreak) {
    // Compared character for character, so even the space before the line break can't be dropped
    // unnoticed.
    EXPECT_STREQ(kUnexpectedArgumentMessage,
                 "Unexpected CLI argument, only '1', '2' is supported for selecting second or third "
                 "connected display \n");
}

}  // namespace

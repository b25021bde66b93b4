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

TEST(CommandLine, MessageEndsWithASpaceBeforeTheLineBreak) {
    EXPECT_STREQ(kUnexpectedArgumentMessage,
                 "Unexpected CLI argument, only '1', '2' is supported for selecting second or third "
                 "connected display \n");
}

}  // namespace

// Every program answers as a user expects of a command: --help on standard
// output with status 0, --version as "NAME VERSION" with status 0, an option
// it doesn't know named on standard error with status 2. The player keeps its
// own command line (one argument, the display) and adds only --version.
#include "cli/version.h"
#include "e2e_support.h"
#include "player/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(Programs, AnswerHelpVersionAndAnUnknownOptionAlike) {
    const struct {
        const char* name;
        std::string program;
        bool onWindows;  // built by the Windows build too
    } programs[] = {
        {"quillmoth", QUILLMOTH_EXE, true},
        {"quillmoth_studio", QUILLMOTH_STUDIO_EXE, true},
        {"quillmoth_capture", QUILLMOTH_CAPTURE_EXE, false},
        {"quillmoth_contact_sheet", QUILLMOTH_CONTACT_SHEET_EXE, true},
        {"quillmoth_soundplot", QUILLMOTH_SOUNDPLOT_EXE, true},
        {"quillmoth_synth", QUILLMOTH_SYNTH_EXE, true},
        {"quillmoth_track", QUILLMOTH_TRACK_EXE, true},
        {"quillmoth_production", QUILLMOTH_PRODUCTION_EXE, true},
    };
    TempDir dir;  // no res/: none of the answers reads the production
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        if (runningWindowsPrograms() && !p.onWindows) continue;
        const std::string name = p.name;
        const bool player = name == "quillmoth";
        auto run = [&](const char* word) {
            RunOptions options;
            options.program = p.program;
            options.arguments = {word};
            // Nothing here may need a display (wine itself does).
            if (!runningWindowsPrograms()) options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
            return runQuillmoth(dir.path(), options);
        };

        const RunResult version = run("--version");
        EXPECT_EQ(version.exitStatus, 0) << version.err;
        EXPECT_EQ(version.out, name + " " + cli::kVersion + "\n");
        EXPECT_EQ(version.err, "");

        const RunResult help = run("--help");
        const RunResult bogus = run("--bogus");
        if (player) {
            // Any lone argument but a display (or --version) is refused so.
            for (const RunResult* refused : {&help, &bogus}) {
                EXPECT_EQ(refused->exitStatus, 1);
                EXPECT_EQ(refused->err, kUnexpectedArgumentMessage);
                EXPECT_EQ(refused->out, "");
            }
            continue;
        }
        EXPECT_EQ(help.exitStatus, 0) << help.err;
        EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");

        EXPECT_EQ(bogus.exitStatus, 2);
        EXPECT_EQ(bogus.err, name + ": unknown option '--bogus' (try '" + name + " --help')\n");
        EXPECT_EQ(bogus.out, "");
    }
}

// File names beyond any one code page reach a program as written: on Windows
// main's own words would bring these letters as question marks.
TEST(Programs, TakeFileNamesInAnyScript) {
    const std::string name = "\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE \xE2\x99\xAA";  // Cyrillic and a note
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    writeFile(dir.path() + "/" + name + ".txt", "0 1 step\n8 2 linear\n");
    RunOptions options;
    options.program = QUILLMOTH_TRACK_EXE;
    options.arguments = {"build", name + ".txt", name + ".track"};
    const RunResult built = runQuillmoth(dir.path(), options);
    EXPECT_EQ(built.exitStatus, 0) << built.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "/" + name + ".track"));
}

}  // namespace

// The program's start, its command line and its ways to end, run as a user
// runs it.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace {

// Whether the process has ended, without reaping it.
bool hasExited(int pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

TEST(Program, BadArgumentEndsWithTheMessageBeforeAnythingStarts) {
    TempDir dir;
    for (const char* argument : {"x", "0", "3", ""}) {
        RunOptions options;
        options.arguments = {argument};
        const RunResult run = runQuillmoth(dir.path(), options);
        EXPECT_EQ(run.exitStatus, 1) << argument;
        EXPECT_EQ(run.err,
                  "Unexpected CLI argument, only '1', '2' is supported for selecting second or third "
                  "connected display \n")
            << argument;
        EXPECT_EQ(run.out, "") << argument;
    }
}

TEST(Program, WithoutADisplaySdlFailsAndTheStatusIs255) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    RunOptions options;
    // No X server to talk to; the X11 driver is what a desktop user gets.
    options.environment = {{"DISPLAY", ":4242"}, {"SDL_VIDEODRIVER", "x11"}};
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 255);
    EXPECT_EQ(run.err.rfind("SDL init failed: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(Program, AMissingGlEntryPointFailsStartUpWithStatus255) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    RunOptions options;
    options.environment = {{"LD_PRELOAD", QUILLMOTH_HIDE_GL_LIBRARY},
                           {"QUILLMOTH_TEST_HIDE_GL", "glDrawBuffers"},
                           // A sanitized player wants its runtime first; the
                           // preloaded helper is fine after it.
                           {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 255);
    EXPECT_EQ(run.err, "GL entry point missing: glDrawBuffers\n");
    EXPECT_EQ(run.out, "");
}

TEST(Program, EscapeEndsTheRunWithStatus0) {
    TempDir dir;
    writeFixtureRes(dir.path(), 30.0);
    RunOptions options;
    options.waitFor = "Shader ./res/shader/render_quad_frag.glsl loaded";
    // Well before the music ends: only Escape can end the run in time.
    options.timeoutSeconds = 20.0;
    int presses = 0;
    options.whileRunning = [&](int pid) {
        // Press Escape in the demo's window until the program has ended: a
        // press that lands while a loaded machine is still mapping the
        // full-screen window may go to no window at all.
        for (int attempt = 0; attempt < 10 && !hasExited(pid); ++attempt) {
            ++presses;
            // Its status is no witness: the window it pressed in may close
            // before xdotool is done with it. The run's end tells.
            [[maybe_unused]] const int status =
                std::system("xdotool search --sync --name '^quillmoth$' windowfocus --sync key Escape");
            usleep(500000);
        }
    };
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_GE(presses, 1);
    // Only Escape ends the run before the timeout, long before the music's end.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

TEST(Program, AQuitRequestEndsTheRunWithStatus0) {
    TempDir dir;
    writeFixtureRes(dir.path(), 30.0);
    RunOptions options;
    options.waitFor = "Shader ./res/shader/render_quad_frag.glsl loaded";
    options.timeoutSeconds = 20.0;  // well before the music ends
    options.whileRunning = [](int pid) {
        // SDL turns a termination request into its quit event, as it does the
        // window's close button.
        usleep(500000);
        kill(pid, SIGTERM);
    };
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

}  // namespace

/*
 * Runs one program as a child process in a given working directory and hands back its exit status
 * and what it printed. The child's two streams go to files beside that directory, which the parent
 * polls while it waits and removes at the end. The picture and capture helpers only fill in
 * options and go through the same run. When the environment names a Windows build, the same calls
 * start its programs through a wine script, and line ends are evened out so tests compare one
 * text.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Beside the working directory, so the program's own files stay as they were.
std::string outputPath(const std::string& workingDirectory) {
    // For /tmp/x this is /tmp/x/../x.out. A trailing slash would leave the name empty, so
    // directories under one parent would share a file.
    return workingDirectory + "/../" + fs::path(workingDirectory).filename().string() + ".out";
}

// The Windows build whose programs run instead, under wine; empty: the
// Linux programs of this build.
std::string windowsBuild() {
    const char* build = std::getenv("QUILLMOTH_E2E_WINDOWS_BUILD");
    return build ? build : "";
}

// The command line that starts `program` (empty: the player) with its
// arguments: the program itself, or wine with the Windows build's program.
std::vector<std::string> commandLine(const RunOptions& options) {
    std::vector<std::string> words;
    const std::string windows = windowsBuild();
    const std::string program = options.program.empty() ? QUILLMOTH_EXE : options.program;
    if (windows.empty()) {
        words.push_back(program);
    } else {
        words = {QUILLMOTH_SOURCE_DIR "/scripts/lib/wine-run.sh", "--prefix", windows + "/wineprefix"};
        // At the same place in its build folder (the tools in tools/).
        const fs::path inBuild = fs::path(program).lexically_relative(QUILLMOTH_BINARY_DIR);
        // A program at tools/x in this build maps to tools/x.exe in the Windows one; one outside
        // it, where the relative path is empty or climbs with "..", is looked up by file name
        // alone.
        const bool outside = inBuild.empty() || *inBuild.begin() == "..";
        words.push_back(windows + "/" + (outside ? fs::path(program).filename() : inBuild).string() + ".exe");
    }
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    return words;
}

// Lines as the Linux programs end them: the Windows C runtime ends them with
// CR LF.
std::string withUnixLineEnds(std::string text) {
    // Compacts in place: kept never passes i, so nothing unread is overwritten. A CR without an LF
    // after it stays.
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[kept++] = text[i];
    }
    text.resize(kept);
    return text;
}

}  // namespace

bool runningWindowsPrograms() { return !windowsBuild().empty(); }

// Under wine the pid belongs to the wrapper script, so the player gets Escape through its window
// instead.
void askPlayerToQuit(int pid) {
    if (!runningWindowsPrograms()) {
        kill(pid, SIGTERM);
        return;
    }
    std::system("timeout 20 xdotool search --sync --name '^quillmoth$' windowfocus --sync key Escape >/dev/null 2>&1");
}

std::string outputSoFar(const std::string& workingDirectory) {
    return withUnixLineEnds(readFile(outputPath(workingDirectory)));
}

RunResult runQuillmoth(const std::string& workingDirectory, const RunOptions& options) {
    RunResult result;
    const std::string outPath = outputPath(workingDirectory);
    const std::string errPath = workingDirectory + "/../" + fs::path(workingDirectory).filename().string() + ".err";

    const std::vector<std::string> words = commandLine(options);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leaves only through execv or _exit, so it never runs on into the test runner's
        // code; 120 means chdir failed, 121 that execv did.
        if (chdir(workingDirectory.c_str()) != 0) _exit(120);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 1);
        // Set after the defaults above, so a test can override them; removals come last and win
        // over both.
        for (const auto& [key, value] : options.environment) setenv(key.c_str(), value.c_str(), 1);
        for (const std::string& key : options.unsetEnvironment) unsetenv(key.c_str());
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(121);
    }

    const auto start = std::chrono::steady_clock::now();
    bool calledBack = !options.whileRunning;
    int status = 0;
    for (;;) {
        // Checked first on each pass, so a program that ended during the callback is reaped before
        // the timeout is judged. The callback's own time counts towards that timeout.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Death by a signal gives -1, the same as a timeout.
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (!calledBack && outputSoFar(workingDirectory).find(options.waitFor) != std::string::npos) {
            calledBack = true;
            options.whileRunning(pid);
            continue;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > options.timeoutSeconds) {
            kill(pid, SIGKILL);
            // Reaps the killed child before its output is read.
            waitpid(pid, &status, 0);
            result.exitStatus = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.out = withUnixLineEnds(readFile(outPath));
    result.err = withUnixLineEnds(readFile(errPath));
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

bool coloursNear(const int a[3], const int b[3], int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (a[c] < b[c] - tolerance || a[c] > b[c] + tolerance) return false;
    }
    return true;
}

RunResult playUntilTheScreenCentreShows(const std::string& workingDirectory, const int want[3], int tolerance,
                                        int got[3]) {
    // Clears the root window, so a colour left there by an earlier run is not taken for the
    // player's.
    EXPECT_EQ(std::system("xsetroot -solid black"), 0);
    RunOptions options;
    options.waitFor = kLastProgramLoaded;
    options.whileRunning = [&](int pid) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (screenCentreColour(got) && coloursNear(got, want, tolerance)) break;
            usleep(100000);
        }
        // Reads again once the picture has settled. If no attempt matched, got still receives the
        // last colour read, and the caller's comparison reports it.
        usleep(300000);
        screenCentreColour(got);
        askPlayerToQuit(pid);
    };
    return runQuillmoth(workingDirectory, options);
}

RunResult runCapture(const std::string& workingDirectory, const std::vector<std::string>& arguments) {
    RunOptions options;
    options.program = QUILLMOTH_CAPTURE_EXE;
    options.arguments = arguments;
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.timeoutSeconds = 120.0;
    return runQuillmoth(workingDirectory, options);
}

bool screenCentreColour(int rgb[3]) {
    // xwd gives the screen as the server holds it; ImageMagick reads one pixel.
    FILE* pipe =
        popen("xwd -root -silent | convert xwd:- -gravity center -crop 1x1+0+0 -depth 8 rgb:- 2>/dev/null", "r");
    if (!pipe) return false;
    unsigned char pixel[3];
    const size_t got = std::fread(pixel, 1, 3, pipe);
    pclose(pipe);
    // A short read leaves rgb untouched, so the caller keeps its earlier values.
    if (got != 3) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = pixel[i];
    return true;
}

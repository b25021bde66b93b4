#include "e2e_support.h"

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
    return workingDirectory + "/../" + fs::path(workingDirectory).filename().string() + ".out";
}

}  // namespace

std::string outputSoFar(const std::string& workingDirectory) { return readFile(outputPath(workingDirectory)); }

RunResult runQuillmoth(const std::string& workingDirectory, const RunOptions& options) {
    RunResult result;
    const std::string outPath = outputPath(workingDirectory);
    const std::string errPath = workingDirectory + "/../" + fs::path(workingDirectory).filename().string() + ".err";

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workingDirectory.c_str()) != 0) _exit(120);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 1);
        for (const auto& [key, value] : options.environment) setenv(key.c_str(), value.c_str(), 1);
        for (const std::string& key : options.unsetEnvironment) unsetenv(key.c_str());
        const char* program = options.program.empty() ? QUILLMOTH_EXE : options.program.c_str();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(121);
    }

    const auto start = std::chrono::steady_clock::now();
    bool calledBack = !options.whileRunning;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (!calledBack && readFile(outPath).find(options.waitFor) != std::string::npos) {
            calledBack = true;
            options.whileRunning(pid);
            continue;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > options.timeoutSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.exitStatus = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

bool screenCentreColour(int rgb[3]) {
    // xwd gives the screen as the server holds it; ImageMagick reads one pixel.
    FILE* pipe = popen("xwd -root -silent | convert xwd:- -gravity center -crop 1x1+0+0 -depth 8 rgb:- 2>/dev/null", "r");
    if (!pipe) return false;
    unsigned char pixel[3];
    const size_t got = std::fread(pixel, 1, 3, pipe);
    pclose(pipe);
    if (got != 3) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = pixel[i];
    return true;
}

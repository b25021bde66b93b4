/*
 * Turns a finished Reading into output and an exit status: when answered gives true the status is
 * set, and when it gives false nothing is printed and status keeps its old value.
 */
#include "cli/reading.h"

#include "cli/version.h"

#include <cstdio>

namespace cli {

std::string versionLine(const std::string& program) { return program + " " + kVersion; }

std::string refusalLine(const std::string& program, const std::string& error) {
    return program + ": " + error + " (try '" + program + " --help')";
}

bool answered(const std::string& program, const Reading& reading, int& status) {
    if (!reading.valid) {
        std::fprintf(stderr, "%s\n", refusalLine(program, reading.error).c_str());
        status = kRefusedStatus;
        return true;
    }
    // Help wins when both flags are set. Only the version line needs a newline added; the usage is
    // printed as it stands.
    if (reading.help || reading.version) {
        const std::string text = reading.help ? reading.usage : versionLine(program) + "\n";
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        status = 0;
        return true;
    }
    return false;
}

}  // namespace cli

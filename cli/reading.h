// A command line once read, and what every program does with it before a
// run, the same way in each: --help and --version answered on standard output
// with status 0, a refused word or value on standard error with status 2.
#pragma once

#include <string>

namespace cli {

// A run that fails ends with status 1; a command line refused, with this.
constexpr int kRefusedStatus = 2;

struct Reading {
    bool valid = true;
    std::string error;  // why not valid: one line naming the word or value at fault
    bool help = false;  // --help: print `usage`
    std::string usage;
    bool version = false;  // --version
};

// "NAME VERSION", what --version prints.
std::string versionLine(const std::string& program);

// "NAME: ERROR (try 'NAME --help')", what a refusal prints.
std::string refusalLine(const std::string& program, const std::string& error);

// Prints the usage or the version line (status 0), or the refusal (status
// kRefusedStatus), and gives true; false when the words ask for a run.
bool answered(const std::string& program, const Reading& reading, int& status);

}  // namespace cli

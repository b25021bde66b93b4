// What the running program asks the system about itself, on every system
// (process_posix.cpp, process_windows.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The process's id, as the system numbers it.
long processId();

// Whether the stream is a terminal (a console on Windows), where a line may
// be redrawn in place; false for a file or a pipe.
bool isTerminal(FILE* stream);

// The program's words in UTF-8, as every reader of them expects, from what
// main is handed: the same words on POSIX; on Windows the system's own wide
// ones, since main's are in the ANSI code page, which can't hold every file
// name ("Jörg ♪.track" arrives as "Jörg ?.track"). Not copyable: the values
// point into the words.
class ProgramArguments {
public:
    ProgramArguments(int argc, const char* const* argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int count() const { return static_cast<int>(words_.size()); }
    // argv's shape: count() words, then a null.
    const char* const* values() const { return values_.data(); }

private:
    void point();

    std::vector<std::string> words_;
    std::vector<const char*> values_;
};

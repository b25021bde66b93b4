// What is the same on every system; the system calls are in
// process_posix.cpp and process_windows.cpp.
#include "io/process.h"

void ProgramArguments::point() {
    values_.clear();
    for (const std::string& word : words_) values_.push_back(word.c_str());
    values_.push_back(nullptr);
}

// What the reference compiler's verdict on a program says to its author: its
// messages at the author's files and lines, through the same source map as
// the driver's (compile_report.h), and a line when the two compilers
// disagree. Pure: the verdict in, the text out.
#pragma once

#include "shader/reference_compiler.h"

#include <string>
#include <string_view>
#include <vector>

struct ReferenceReport {
    bool ran = false;  // the reference compiler is in this build
    bool accepted = false;
    int errors = 0;
    int warnings = 0;
    // Each message on one line: "<file>:<line>: ERROR: message" or
    // "<file>:<line>: WARNING: message" where the line traces, the link's
    // messages led by "<program>: ".
    std::vector<std::string> lines;
};

// The report of `result`, which referenceCompile gave for `sources`;
// `program` names the program (its fragment stage's file).
ReferenceReport reportReference(std::string_view program, const std::vector<ReferenceSource>& sources,
                                const ReferenceResult& result);

// A line saying which of the two compilers accepted the program and which
// refused it, or "" when they agree.
std::string compilerDisagreement(std::string_view program, bool driverAccepts, bool referenceAccepts);

// The studio's look at a built program beyond whether it built: the
// driver's warnings and the reference compiler's verdict, each at the
// author's files and lines, and whether the two compilers disagree. For
// --check, and for every save while the studio runs.
#pragma once

#include "shader/reference_report.h"
#include "shader/shader_program.h"

#include <array>
#include <set>
#include <string>
#include <vector>

// What a check needs of a program, copied, so that it can run on another
// thread while the program is replaced.
struct ProgramSources {
    std::string path;  // the fragment stage's file, which names the program
    std::string name;
    bool driverAccepts = false;
    std::string driverWarnings;               // the program's warningReport
    std::array<std::string, 3> stageSources;  // by stage index, as the program kept them
};

ProgramSources sourcesOf(const ShaderProgram& program, const std::string& fragmentPath);

struct ProgramCheck {
    std::string path;
    std::string name;
    bool driverAccepts = false;
    std::vector<std::string> driverWarnings;  // traced lines
    // Run only when the program's vertex and fragment sources were both
    // assembled; otherwise `ran` is false and the driver's report says why.
    ReferenceReport reference;
    std::string disagreement;  // "" when the compilers agree or only one judged

    bool refusedByReference() const { return reference.ran && !reference.accepted; }
    bool warns() const { return !driverWarnings.empty() || reference.warnings > 0; }
};

// The driver's part alone: its warnings.
ProgramCheck driverCheck(const ProgramSources& sources);
// With the reference compiler's verdict on the sources; any thread.
ProgramCheck checkProgram(const ProgramSources& sources);

// The lines a check prints: the driver's warnings and the reference
// compiler's messages, each under a line naming the program and the
// compiler, then the disagreement. A message already in `said` (a file
// every program includes) is left out, and each one printed is added.
std::vector<std::string> checkLines(const ProgramCheck& check, const char* lead, std::set<std::string>& said);

// --check's account of every program: each program's lines printed as it
// comes, then the totals.
class CheckTally {
public:
    // Checks the program (checkProgram), timed, and prints its lines.
    void check(const ProgramSources& sources);
    void add(const ProgramCheck& check);
    // Prints what the reference compiler accepted, the time it took beside
    // the driver's `driverSeconds`, and how many programs warn; false when
    // the reference compiler refused one, or, `strict`, when one warns.
    bool summarise(bool strict, double driverSeconds) const;

private:
    std::set<std::string> said_;
    double seconds_ = 0.0;  // in the reference compiler
    int checked_ = 0;
    int judged_ = 0;  // programs the reference compiler read
    int refused_ = 0;
    int warned_ = 0;
};

/*
 * Gathers what two compilers say about one program and prints each message once. sourcesOf()
 * copies what is needed out of the program, checkProgram() adds the reference compiler's report to
 * the driver's part, and checkLines() turns the result into text. CheckTally runs these for a
 * series of programs, carrying the set of printed lines and the totals from one to the next, until
 * summarise() gives the verdict.
 */
#include "studio/program_check.h"

#include "shader/shader_types.h"

#include <chrono>
#include <cstdio>

namespace {

std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Skips empty lines, so "a\n\nb" gives "a" and "b"; a last line without a newline is kept.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines not said yet under `heading`, which is only given when some are.
void appendNew(const std::vector<std::string>& lines, const std::string& heading, std::set<std::string>& said,
               std::vector<std::string>& out) {
    bool headed = false;
    for (const std::string& line : lines) {
        // insert() both tests and records the line, so a repeat within the same batch is dropped
        // too.
        if (!said.insert(line).second) continue;
        if (!headed) out.push_back(heading);
        headed = true;
        out.push_back(line);
    }
}

}  // namespace

ProgramSources sourcesOf(const ShaderProgram& program, const std::string& fragmentPath) {
    ProgramSources sources;
    sources.path = fragmentPath;
    sources.name = program.name;
    // A program id of 0 marks a build that failed.
    sources.driverAccepts = program.programId != 0;
    sources.driverWarnings = program.warningReport;
    sources.stageSources = program.stageSources;
    return sources;
}

ProgramCheck driverCheck(const ProgramSources& sources) {
    ProgramCheck check;
    check.path = sources.path;
    check.name = sources.name;
    check.driverAccepts = sources.driverAccepts;
    check.driverWarnings = nonEmptyLines(sources.driverWarnings);
    return check;
}

ProgramCheck checkProgram(const ProgramSources& sources) {
    ProgramCheck check = driverCheck(sources);

    const std::string& vertex = sources.stageSources[stageIndex(GL_VERTEX_SHADER)];
    const std::string& geometry = sources.stageSources[stageIndex(GL_GEOMETRY_SHADER)];
    const std::string& fragment = sources.stageSources[stageIndex(GL_FRAGMENT_SHADER)];
    // Returns the driver's part alone, leaving `reference` and `disagreement` at their defaults,
    // since the reference compiler needs both of these stages.
    if (vertex.empty() || fragment.empty()) return check;
    std::vector<ReferenceSource> stages = {{ReferenceStage::Vertex, vertex}};
    // The geometry stage is optional and goes between the other two, keeping the stages in
    // pipeline order.
    if (!geometry.empty()) stages.push_back({ReferenceStage::Geometry, geometry});
    stages.push_back({ReferenceStage::Fragment, fragment});
    check.reference = reportReference(sources.path, stages, referenceCompile(stages));
    if (check.reference.ran)
        check.disagreement = compilerDisagreement(sources.path, check.driverAccepts, check.reference.accepted);
    return check;
}

// Both compilers share `said`, so a reference message with the same text as a driver warning is
// left out.
std::vector<std::string> checkLines(const ProgramCheck& check, const char* lead, std::set<std::string>& said) {
    std::vector<std::string> out;
    const std::string program = check.path + " (" + check.name + ")";
    appendNew(check.driverWarnings, std::string(lead) + "the driver warns on " + program + ":", said, out);
    appendNew(check.reference.lines, std::string(lead) + "the reference compiler on " + program + ":", said, out);
    // Not filtered through `said`: a disagreement is given for every program that has one.
    if (!check.disagreement.empty()) out.push_back(check.disagreement);
    return out;
}

void CheckTally::check(const ProgramSources& sources) {
    const auto start = std::chrono::steady_clock::now();
    const ProgramCheck checked = checkProgram(sources);
    // Measured before add(), so printing is not counted.
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    add(checked);
}

void CheckTally::add(const ProgramCheck& check) {
    for (const std::string& line : checkLines(check, "[studio] check: ", said_)) std::printf("%s\n", line.c_str());
    ++checked_;
    // Counted from the check itself and not from the printed lines, so a program whose warnings
    // were all said before still counts as warning. A refusal requires that the reference compiler
    // ran, which keeps refused_ from exceeding judged_.
    if (check.reference.ran) ++judged_;
    if (check.refusedByReference()) ++refused_;
    if (check.warns()) ++warned_;
}

bool CheckTally::summarise(bool strict, double driverSeconds) const {
    if (referenceCompilerAvailable())
        std::printf(
            "[studio] check: the reference compiler accepts %d of %d programs (%.2f s beside the driver's %.2f s)\n",
            judged_ - refused_, judged_, seconds_, driverSeconds);
    else
        std::printf("[studio] check: the reference compiler is not in this build\n");
    if (warned_ > 0)
        std::printf("[studio] check: warnings in %d of %d programs%s\n", warned_, checked_,
                    strict ? ", which --strict refuses" : " (--strict refuses them)");
    // A refusal fails with or without `strict`; warnings fail only with it.
    return refused_ == 0 && !(strict && warned_ > 0);
}

/*
 * Turns a reference compile's result into counts and a flat list of messages, and words the line
 * for a disagreement between compilers. Errors and warnings are counted in the raw logs, because
 * tracing moves the leading ERROR or WARNING behind the file and line. The stages' messages come
 * first, in source order, then the link's.
 */
#include "shader/reference_report.h"

#include "shader/compile_report.h"

namespace {

bool startsWith(std::string_view text, std::string_view lead) { return text.substr(0, lead.size()) == lead; }

// Calls `each` with every line of a text that is not empty.
template <typename Each>
void eachLine(std::string_view text, Each each) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The rest shrinks with each turn, and a last line without LF still counts: "a\n\nb" gives
        // "a" and "b".
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty()) each(line);
    }
}

void count(std::string_view log, ReferenceReport& report) {
    eachLine(log, [&](std::string_view line) {
        if (startsWith(line, "ERROR:") || startsWith(line, "INTERNAL ERROR:")) ++report.errors;
        if (startsWith(line, "WARNING:")) ++report.warnings;
    });
}

}  // namespace

ReferenceReport reportReference(std::string_view program, const std::vector<ReferenceSource>& sources,
                                const ReferenceResult& result) {
    ReferenceReport report;
    report.ran = result.available;
    if (!result.available) return report;
    report.accepted = result.accepted;
    // A stage's log counts lines in the source at the same index, so the two vectors must keep one
    // order.
    for (size_t i = 0; i < result.stages.size() && i < sources.size(); ++i) {
        const std::string& log = result.stages[i].log;
        count(log, report);
        // Skipping empty lines also drops the extra LF that ends a traced report.
        eachLine(compileReportEveryForm(log, sources[i].source),
                 [&](std::string_view line) { report.lines.emplace_back(line); });
    }
    // Link messages name no line, so they are counted but not traced; an empty log adds nothing.
    count(result.linkLog, report);
    eachLine(result.linkLog, [&](std::string_view line) {
        std::string said(program);
        said += ": ";
        said += line;
        report.lines.push_back(std::move(said));
    });
    return report;
}

std::string compilerDisagreement(std::string_view program, bool driverAccepts, bool referenceAccepts) {
    if (driverAccepts == referenceAccepts) return "";
    std::string line(program);
    if (driverAccepts)
        line +=
            ": the driver accepts this program and the reference compiler refuses it; another GPU's driver may "
            "refuse it too";
    else
        line +=
            ": the driver refuses this program and the reference compiler accepts it; the driver here is "
            "stricter than the language, or wrong";
    return line;
}

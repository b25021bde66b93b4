#include "shader/compile_report.h"

#include "shader/source_assembly.h"

#include <climits>
#include <vector>

bool traceSourceLine(std::string_view source, long line, std::string& file, unsigned& fileLine) {
    return traceSourceLine(splitSourceLines(source), line, file, fileLine);
}

bool traceSourceLine(const std::vector<std::string_view>& lines, long line, std::string& file, unsigned& fileLine) {
    if (line <= 0) return false;
    if (static_cast<unsigned long>(line) > lines.size()) return false;

    std::vector<std::string_view> paths;
    std::vector<unsigned> counters;
    for (long i = 0; i < line; ++i) {
        std::string_view text = lines[static_cast<size_t>(i)];
        if (text.substr(0, kFileMarkerPrefix.size()) == kFileMarkerPrefix) {
            std::string_view path = text.substr(kFileMarkerPrefix.size());
            if (!paths.empty() && paths.back() == path) {
                paths.pop_back();
                counters.pop_back();
            } else {
                paths.push_back(path);
                counters.push_back(0);
            }
        } else if (!counters.empty()) {
            ++counters.back();
        }
    }
    if (paths.empty()) return false;
    file.assign(paths.back().data(), paths.back().size());
    fileLine = counters.back();
    return true;
}

namespace {

// A run of decimal digits at `at`, moved past; false when there is none or
// it doesn't fit 32 bits.
bool readDigits(std::string_view text, size_t& at, long& number) {
    const size_t start = at;
    number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at] - '0');
        if (number > INT32_MAX) return false;
        ++at;
    }
    return at > start;
}

bool skip(std::string_view text, size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
}

std::string_view afterBlanks(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return text.substr(at);
}

// White space as strtol skips it in the C locale (a log line holds no LF).
bool isNumberSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// The forms in which drivers name a line of the source, told apart by how
// the log line begins.
enum class LogLineForm { ParenLine, LineColumn, Error, Warning };

struct FormShape {
    LogLineForm form;
    std::string_view lead;
    char delimiter;             // the first character of the form after the number
    std::string_view severity;  // "ERROR:" or "WARNING:" when the form leads with it
};

// No lead begins another, so a line has at most one form.
const FormShape kFormShapes[] = {
    {LogLineForm::ParenLine, "0(", ')', ""},                 // 0(LINE) : message
    {LogLineForm::LineColumn, "0:", '(', ""},                // 0:LINE(COL): message
    {LogLineForm::Error, "ERROR: 0:", ':', "ERROR:"},        // ERROR: 0:LINE: message
    {LogLineForm::Warning, "WARNING: 0:", ':', "WARNING:"},  // WARNING: 0:LINE: message
};

// One log line read against the known forms.
struct LogLine {
    const FormShape* shape = nullptr;  // none: the line has no known lead
    // A number right after the lead, read as strtol reads it: blanks and a
    // sign may lead it.
    bool hasNumber = false;
    long line = 0;
    std::string_view afterNumber;
    // The number is bare digits and the rest of the line has the form's
    // shape, taken apart below.
    bool wholeForm = false;
    std::string_view column;   // digits, in the LineColumn form
    std::string_view message;  // without the blanks that led it
};

// The shape after the number, for a line whose number is bare digits.
bool readFormRest(LogLine& read) {
    const std::string_view text = read.afterNumber;
    size_t at = 0;
    switch (read.shape->form) {
    case LogLineForm::Error:
    case LogLineForm::Warning:
        if (!skip(text, at, ":")) return false;
        read.message = afterBlanks(text.substr(at));
        return true;
    case LogLineForm::ParenLine: {
        if (!skip(text, at, ")")) return false;
        const std::string_view rest = afterBlanks(text.substr(at));
        if (rest.empty() || rest[0] != ':') return false;
        read.message = afterBlanks(rest.substr(1));
        return true;
    }
    case LogLineForm::LineColumn: {
        if (!skip(text, at, "(")) return false;
        const size_t columnStart = at;
        long column = 0;
        if (!readDigits(text, at, column)) return false;
        read.column = text.substr(columnStart, at - columnStart);
        if (!skip(text, at, "):")) return false;
        read.message = afterBlanks(text.substr(at));
        return true;
    }
    }
    return false;
}

LogLine readLogLine(std::string_view text) {
    LogLine read;
    for (const FormShape& shape : kFormShapes) {
        if (text.substr(0, shape.lead.size()) != shape.lead) continue;
        read.shape = &shape;
        break;
    }
    if (!read.shape) return read;

    const std::string_view rest = text.substr(read.shape->lead.size());
    size_t at = 0;
    while (at < rest.size() && isNumberSpace(rest[at])) ++at;
    const bool negative = at < rest.size() && rest[at] == '-';
    if (at < rest.size() && (rest[at] == '+' || rest[at] == '-')) ++at;
    const bool bare = at == 0;
    // A number past 32 bits is no line; neither is one at or below zero,
    // which the trace refuses.
    if (!readDigits(rest, at, read.line)) return read;
    if (negative) read.line = -read.line;
    read.hasNumber = true;
    read.afterNumber = rest.substr(at);
    read.wholeForm = bare && readFormRest(read);
    return read;
}

void appendFileLine(const std::string& file, unsigned fileLine, std::string& out) {
    out += file;
    out += ':';
    out += std::to_string(fileLine);
}

// Every known form, rewritten to "<file>:<line>[:<col>]:[ <severity>][ <message>]".
void appendEveryFormLine(std::string_view text, const std::vector<std::string_view>& sourceLines, std::string& out) {
    const LogLine read = readLogLine(text);
    std::string file;
    unsigned fileLine = 0;
    if (!read.wholeForm || !traceSourceLine(sourceLines, read.line, file, fileLine)) {
        out.append(text.data(), text.size());
        return;
    }
    appendFileLine(file, fileLine, out);
    if (!read.column.empty()) {
        out += ':';
        out.append(read.column.data(), read.column.size());
    }
    out += ':';
    const std::string_view severity = read.shape->severity;
    if (!severity.empty()) {
        out += ' ';
        out.append(severity.data(), severity.size());
    }
    if (!read.message.empty()) {
        out += ' ';
        out.append(read.message.data(), read.message.size());
    }
}

// The one form a vendor's driver prints. Other's log is never read line by
// line; Warning, which no vendor's rule traces, stands in for it.
LogLineForm vendorForm(ShaderVendor vendor) {
    switch (vendor) {
    case ShaderVendor::Nvidia: return LogLineForm::ParenLine;
    case ShaderVendor::Intel: return LogLineForm::Error;
    case ShaderVendor::Amd: return LogLineForm::LineColumn;
    case ShaderVendor::Other: break;
    }
    return LogLineForm::Warning;
}

// Only the vendor's form, rewritten to "<file>:<line><rest from the delimiter>".
void appendVendorLine(std::string_view text, const std::vector<std::string_view>& sourceLines, LogLineForm form,
                      std::string& out) {
    const LogLine read = readLogLine(text);
    std::string file;
    unsigned fileLine = 0;
    if (!read.shape || read.shape->form != form || !read.hasNumber ||
        !traceSourceLine(sourceLines, read.line, file, fileLine)) {
        out.append(text.data(), text.size());
        return;
    }
    appendFileLine(file, fileLine, out);
    const size_t delimiter = read.afterNumber.find(read.shape->delimiter);
    if (delimiter != std::string_view::npos) out.append(read.afterNumber.substr(delimiter));
}

// Calls `each` with every line of the log (LF ends a line, a last line
// without LF counts), ending each with LF in `out`, then adds one more LF.
template <typename Each>
std::string eachLogLine(std::string_view log, Each each) {
    std::string out;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string_view::npos) end = log.size();
        each(log.substr(start, end - start), out);
        out += '\n';
        start = end + 1;
    }
    out += '\n';
    return out;
}

}  // namespace

std::string compileReportEveryForm(std::string_view log, std::string_view source) {
    const std::vector<std::string_view> sourceLines = splitSourceLines(source);
    return eachLogLine(log,
                       [&](std::string_view line, std::string& out) { appendEveryFormLine(line, sourceLines, out); });
}

std::string compileReport(std::string_view log, std::string_view source, ShaderVendor vendor) {
    std::string out;
    if (vendor == ShaderVendor::Other) {
        out.append(log.data(), log.size());
        out += '\n';
        return out;
    }
    const LogLineForm form = vendorForm(vendor);
    const std::vector<std::string_view> sourceLines = splitSourceLines(source);
    return eachLogLine(
        log, [&](std::string_view line, std::string& text) { appendVendorLine(line, sourceLines, form, text); });
}

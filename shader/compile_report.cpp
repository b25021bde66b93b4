#include "shader/compile_report.h"

#include "shader/source_assembly.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

LogLinePattern logLinePattern(ShaderVendor vendor) {
    switch (vendor) {
    case ShaderVendor::Nvidia: return {"0(", ')'};
    case ShaderVendor::Intel: return {"ERROR: 0:", ':'};
    case ShaderVendor::Amd: return {"0:", '('};
    case ShaderVendor::Other: break;
    }
    return {"", '\0'};
}

bool traceSourceLine(std::string_view source, long line, std::string& file, unsigned& fileLine) {
    return traceSourceLine(splitSourceLines(source), line, file, fileLine);
}

bool traceSourceLine(const std::vector<std::string_view>& lines, long line, std::string& file,
                     unsigned& fileLine) {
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

// The decimal number right after the prefix, read as strtol reads it; false
// when there is none or it doesn't fit 32 bits.
bool readLineNumber(std::string_view rest, long& number) {
    std::string digits(rest);
    const char* begin = digits.c_str();
    char* end = nullptr;
    errno = 0;
    number = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || number > INT32_MAX || number < INT32_MIN) return false;
    return true;
}

void appendLocatedLine(std::string_view line, const std::vector<std::string_view>& sourceLines,
                       const LogLinePattern& pattern, std::string& out) {
    std::string_view rest = line.substr(pattern.prefix.size());
    size_t delimiter = rest.size() > 1 ? rest.find(pattern.delimiter, 1) : std::string_view::npos;
    if (delimiter == std::string_view::npos) delimiter = rest.size();

    long number = 0;
    std::string file;
    unsigned fileLine = 0;
    if (!readLineNumber(rest, number) || !traceSourceLine(sourceLines, number, file, fileLine)) {
        out.append(line.data(), line.size());
        return;
    }
    out += file;
    out += ':';
    out += std::to_string(fileLine);
    out.append(rest.substr(delimiter));
}

}  // namespace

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

// One log line in a known form, taken apart.
struct KnownLine {
    long line = 0;
    std::string_view column;    // digits, empty when the form has none
    std::string_view severity;  // "ERROR:" or "WARNING:" when the form leads with it
    std::string_view message;   // without the blanks that led it
};

bool readKnownLine(std::string_view text, KnownLine& known) {
    size_t at = 0;
    for (std::string_view severity : {std::string_view("ERROR:"), std::string_view("WARNING:")}) {
        if (!skip(text, at, severity)) continue;
        if (!skip(text, at, " 0:") || !readDigits(text, at, known.line) || !skip(text, at, ":")) return false;
        known.severity = severity;
        known.message = afterBlanks(text.substr(at));
        return true;
    }
    if (skip(text, at, "0(")) {
        if (!readDigits(text, at, known.line) || !skip(text, at, ")")) return false;
        const std::string_view rest = afterBlanks(text.substr(at));
        if (rest.empty() || rest[0] != ':') return false;
        known.message = afterBlanks(rest.substr(1));
        return true;
    }
    if (skip(text, at, "0:")) {
        if (!readDigits(text, at, known.line) || !skip(text, at, "(")) return false;
        const size_t columnStart = at;
        long column = 0;
        if (!readDigits(text, at, column)) return false;
        known.column = text.substr(columnStart, at - columnStart);
        if (!skip(text, at, "):")) return false;
        known.message = afterBlanks(text.substr(at));
        return true;
    }
    return false;
}

void appendEveryFormLine(std::string_view text, const std::vector<std::string_view>& sourceLines,
                         std::string& out) {
    KnownLine known;
    std::string file;
    unsigned fileLine = 0;
    if (!readKnownLine(text, known) || !traceSourceLine(sourceLines, known.line, file, fileLine)) {
        out.append(text.data(), text.size());
        return;
    }
    out += file;
    out += ':';
    out += std::to_string(fileLine);
    if (!known.column.empty()) {
        out += ':';
        out.append(known.column.data(), known.column.size());
    }
    out += ':';
    if (!known.severity.empty()) {
        out += ' ';
        out.append(known.severity.data(), known.severity.size());
    }
    if (!known.message.empty()) {
        out += ' ';
        out.append(known.message.data(), known.message.size());
    }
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
    return eachLogLine(log, [&](std::string_view line, std::string& out) {
        appendEveryFormLine(line, sourceLines, out);
    });
}

std::string compileReport(std::string_view log, std::string_view source, ShaderVendor vendor) {
    std::string out;
    if (vendor == ShaderVendor::Other) {
        out.append(log.data(), log.size());
        out += '\n';
        return out;
    }
    const LogLinePattern pattern = logLinePattern(vendor);
    const std::vector<std::string_view> sourceLines = splitSourceLines(source);
    return eachLogLine(log, [&](std::string_view line, std::string& text) {
        if (line.substr(0, pattern.prefix.size()) == pattern.prefix)
            appendLocatedLine(line, sourceLines, pattern, text);
        else
            text.append(line.data(), line.size());
    });
}

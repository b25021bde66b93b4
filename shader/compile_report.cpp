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

std::string compileReport(std::string_view log, std::string_view source, ShaderVendor vendor) {
    std::string out;
    if (vendor == ShaderVendor::Other) {
        out.append(log.data(), log.size());
        out += '\n';
        return out;
    }
    LogLinePattern pattern = logLinePattern(vendor);
    const std::vector<std::string_view> sourceLines = splitSourceLines(source);
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string_view::npos) end = log.size();
        std::string_view line = log.substr(start, end - start);
        if (line.substr(0, pattern.prefix.size()) == pattern.prefix)
            appendLocatedLine(line, sourceLines, pattern, out);
        else
            out.append(line.data(), line.size());
        out += '\n';
        start = end + 1;
    }
    out += '\n';
    return out;
}

// The compile-log rewrite on any log and source: the first byte picks the
// driver, the rest is the log, a NUL, then the assembled source.
#include "shader/compile_report.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ShaderVendor vendor = static_cast<ShaderVendor>(data[0] % 4);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.find('\0');
    const std::string_view log = rest.substr(0, split);
    const std::string_view source = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

    const std::string report = compileReport(log, source, vendor);
    if (report.empty() || report.back() != '\n') std::abort();
    // The studio's reading of every known form, on the same input.
    const std::string everyForm = compileReportEveryForm(log, source);
    if (everyForm.empty() || everyForm.back() != '\n') std::abort();

    // Line numbers in range or not trace or are refused without reading
    // past the source.
    for (long line : {-1L, 0L, 1L, 2L, static_cast<long>(log.size()), static_cast<long>(source.size())}) {
        std::string file;
        unsigned fileLine = 0;
        traceSourceLine(source, line, file, fileLine);
    }
    return 0;
}

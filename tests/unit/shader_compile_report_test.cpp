/*
 * Checks how line numbers in a GLSL compiler's log are traced through the marker lines of an
 * assembled source to a file and a line in it. The log is handled line by line: a number is read,
 * traced by counting through the source, and put back as path and line, and a log line that can't
 * be traced is kept as it is. compileReport expects the one form that belongs to the given vendor,
 * while compileReportEveryForm tries all the forms it knows and writes them in one common layout.
 * Both end the report with an extra newline.
 */
#include "shader/compile_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Assembled form of main.glsl (#version, include of common.glsl, main) with
// common.glsl holding one line.
const std::string kSource =
    "// File: ./res/shader/main.glsl\n"    // 1
    "#version 410\n"                       // 2  main:1
    "// File: ./res/shader/common.glsl\n"  // 3
    "float k = 1.0;\n"                     // 4  common:1
    "// File: ./res/shader/common.glsl\n"  // 5
    "\n"                                   // 6  main:2
    "void main() {}\n"                     // 7  main:3
    "// File: ./res/shader/main.glsl\n";   // 8

TEST(CompileReport, EachDriversFormIsTracedToTheFileAndLine) {
    struct Case {
        ShaderVendor vendor;
        const char* log;
        const char* printed;
    } cases[] = {
        {ShaderVendor::Nvidia, "0(7) : message", "./res/shader/main.glsl:3) : message"},
        {ShaderVendor::Intel, "ERROR: 0:7: message", "./res/shader/main.glsl:3: message"},
        {ShaderVendor::Amd, "0:7(12): message", "./res/shader/main.glsl:3(12): message"},
        {ShaderVendor::Amd, "0:4(1): error: in include", "./res/shader/common.glsl:1(1): error: in include"},
        {ShaderVendor::Amd, "0:6(1): after include", "./res/shader/main.glsl:2(1): after include"},
        {ShaderVendor::Nvidia, "0(2) : first", "./res/shader/main.glsl:1) : first"},
        // No delimiter after the number: only file and line remain.
        {ShaderVendor::Amd, "0:7 no column", "./res/shader/main.glsl:3"},
        {ShaderVendor::Intel, "ERROR: 0:7", "./res/shader/main.glsl:3"},
        // The first character after the prefix is never the delimiter.
        {ShaderVendor::Intel, "ERROR: 0::7: x", "ERROR: 0::7: x"},
        // Lines that don't begin with the prefix, or whose number can't be
        // read or traced, are printed unchanged.
        {ShaderVendor::Intel, "WARNING: 0:7: w", "WARNING: 0:7: w"},
        {ShaderVendor::Amd, "0:x(1): not a number", "0:x(1): not a number"},
        {ShaderVendor::Amd, "0:0(1): zero", "0:0(1): zero"},
        {ShaderVendor::Amd, "0:-3(1): negative", "0:-3(1): negative"},
        {ShaderVendor::Amd, "0:8(1): closing marker", "0:8(1): closing marker"},
        {ShaderVendor::Amd, "0:9(1): past the end", "0:9(1): past the end"},
        {ShaderVendor::Amd, "0:99999999999(1): too big", "0:99999999999(1): too big"},
        {ShaderVendor::Nvidia, "0(", "0("},
        // strtol reading: leading white space and a sign are allowed.
        {ShaderVendor::Nvidia, "0( +7) : spaced", "./res/shader/main.glsl:3) : spaced"},
        {ShaderVendor::Amd, "0:\t7(1): tab", "./res/shader/main.glsl:3(1): tab"},
        {ShaderVendor::Intel, "ERROR: 0:\r7: return", "./res/shader/main.glsl:3: return"},
        {ShaderVendor::Nvidia, "0(+ 7) : blank after the sign", "0(+ 7) : blank after the sign"},
        {ShaderVendor::Nvidia, "0(-0) : minus zero", "0(-0) : minus zero"},
        {ShaderVendor::Nvidia, "0(2147483648) : past 32 bits", "0(2147483648) : past 32 bits"},
        // Text between the number and the delimiter is dropped; the first
        // delimiter after the number is the one kept, wherever it is.
        {ShaderVendor::Nvidia, "0(7abc) : x", "./res/shader/main.glsl:3) : x"},
        {ShaderVendor::Intel, "ERROR: 0:7 x: y", "./res/shader/main.glsl:3: y"},
        {ShaderVendor::Amd, "0:7: msg (detail)", "./res/shader/main.glsl:3(detail)"},
        {ShaderVendor::Nvidia, "0(7", "./res/shader/main.glsl:3"},
    };
    for (const Case& c : cases) {
        // These logs have no newline of their own: the first one ends the line, the second ends
        // the report.
        EXPECT_EQ(compileReport(c.log, kSource, c.vendor), std::string(c.printed) + "\n\n") << c.log;
    }
}

TEST(CompileReport, EachVendorTracesOnlyItsOwnForm) {
    // The last entry is in no vendor's form, so it must come out unchanged for all three.
    const char* const logs[] = {"0(7) : message", "ERROR: 0:7: message", "0:7(12): message", "WARNING: 0:7: message"};
    struct Case {
        ShaderVendor vendor;
        const char* traced;  // the one log above that is traced, and how
        const char* printed;
    } cases[] = {
        {ShaderVendor::Nvidia, "0(7) : message", "./res/shader/main.glsl:3) : message"},
        {ShaderVendor::Intel, "ERROR: 0:7: message", "./res/shader/main.glsl:3: message"},
        {ShaderVendor::Amd, "0:7(12): message", "./res/shader/main.glsl:3(12): message"},
    };
    for (const Case& c : cases) {
        for (const char* log : logs) {
            // One side is made a std::string so that the texts are compared; two char pointers
            // would be compared by address.
            const std::string expected = std::string(log) == c.traced ? c.printed : log;
            EXPECT_EQ(compileReport(log, kSource, c.vendor), expected + "\n\n")
                << log << " with vendor " << static_cast<int>(c.vendor);
        }
    }
}

// The counting starts again at the top of the source for each log line, so their order doesn't
// matter. The newline that ends the log adds no empty line of its own; the blank one comes from
// the end of the report.
TEST(CompileReport, LinesAreTracedIndependently) {
    std::string log = "0:4(5): error: a\n0:7(1): error: b\ninfo line\n";
    EXPECT_EQ(compileReport(log, kSource, ShaderVendor::Amd),
              "./res/shader/common.glsl:1(5): error: a\n"
              "./res/shader/main.glsl:3(1): error: b\n"
              "info line\n"
              "\n");
}

TEST(CompileReport, OtherVendorPrintsTheLogUnchanged) {
    std::string log = "0:7(12): error: x\n";
    EXPECT_EQ(compileReport(log, kSource, ShaderVendor::Other), log + "\n");
    // An empty log has no lines, so just the report's closing newline is left, with or without
    // tracing.
    EXPECT_EQ(compileReport("", kSource, ShaderVendor::Other), "\n");
    EXPECT_EQ(compileReport("", kSource, ShaderVendor::Amd), "\n");
}

TEST(CompileReport, UserMarkerLineShiftsTheTrace) {
    const std::string source =
        "// File: m.glsl\n"
        "a\n"
        "// File: fake\n"
        "b\n"
        "c\n"
        "// File: m.glsl\n";
    EXPECT_EQ(compileReport("0:5(1): x", source, ShaderVendor::Amd), "fake:2(1): x\n\n");
    // The main file's closing marker is taken for a new file here.
    EXPECT_EQ(compileReport("0:6(1): x", source, ShaderVendor::Amd), "m.glsl:0(1): x\n\n");
}

// The common layout is path, line, column if there is one, then severity and message. "ERROR: 0:7:
// 'x'" becomes main.glsl:3 followed by "ERROR: 'x'", and "0:7(15): " becomes main.glsl:3:15. The
// match is stricter than the one for a single vendor: the number must follow the bracket directly,
// the column must be a number, and a colon must come after the closing bracket.
TEST(CompileReport, EveryFormModeTracesEachKnownFormWhateverTheVendor) {
    struct Case {
        const char* log;
        const char* printed;
    } cases[] = {
        {"0(7) : error C0000: syntax error", "./res/shader/main.glsl:3: error C0000: syntax error"},
        {"0(4) : warning C7022: unrecognized profile",
         "./res/shader/common.glsl:1: warning C7022: unrecognized profile"},
        {"0(7): error C1008: no space", "./res/shader/main.glsl:3: error C1008: no space"},
        {"0:7(15): error: `x' undeclared", "./res/shader/main.glsl:3:15: error: `x' undeclared"},
        {"0:4(1): error: in include", "./res/shader/common.glsl:1:1: error: in include"},
        {"0:6(2): warning: after include", "./res/shader/main.glsl:2:2: warning: after include"},
        {"ERROR: 0:7: 'x' : undeclared identifier", "./res/shader/main.glsl:3: ERROR: 'x' : undeclared identifier"},
        {"WARNING: 0:4: extension not supported", "./res/shader/common.glsl:1: WARNING: extension not supported"},
        {"ERROR: 0:7:", "./res/shader/main.glsl:3: ERROR:"},
        // In no known form, or a number that can't be traced: unchanged.
        {"ERROR: 1 compilation errors.  No code generated.", "ERROR: 1 compilation errors.  No code generated."},
        {"0:7 no column", "0:7 no column"},
        {"0:7(x): bad column", "0:7(x): bad column"},
        {"0(7) no colon", "0(7) no colon"},
        {"ERROR: 0:x: not a number", "ERROR: 0:x: not a number"},
        {"INFO: 0:7: other severity", "INFO: 0:7: other severity"},
        {"0:0(1): zero", "0:0(1): zero"},
        {"0:8(1): closing marker", "0:8(1): closing marker"},
        {"0(9) : past the end", "0(9) : past the end"},
        {"0:99999999999(1): too big", "0:99999999999(1): too big"},
        {"0( 7) : blank before the number", "0( 7) : blank before the number"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // An empty log yields a single newline, since there is no line to end; the first character
        // tells the two apart.
        EXPECT_EQ(compileReportEveryForm(c.log, kSource), std::string(c.printed) + (*c.log ? "\n\n" : "\n")) << c.log;
    }
}

TEST(CompileReport, EveryFormModeTracesMixedLogsLineByLine) {
    const std::string log =
        "0:4(5): error: a\n"
        "ERROR: 0:7: b\n"
        "0(6) : warning C1: c\n"
        "WARNING: 0:2: d\n"
        "something else\n";
    EXPECT_EQ(compileReportEveryForm(log, kSource),
              "./res/shader/common.glsl:1:5: error: a\n"
              "./res/shader/main.glsl:3: ERROR: b\n"
              "./res/shader/main.glsl:2: warning C1: c\n"
              "./res/shader/main.glsl:1: WARNING: d\n"
              "something else\n"
              "\n");
}

TEST(CompileReport, TraceReadsNoFurtherThanTheSource) {
    std::string file;
    unsigned line = 0;
    EXPECT_FALSE(traceSourceLine("", 1, file, line));
    EXPECT_FALSE(traceSourceLine("// File: a\nx\n// File: a\n", 4, file, line));
    // Neither a newline after the last line nor a closing marker is needed for a line to be found.
    EXPECT_TRUE(traceSourceLine("// File: a\nx", 2, file, line));
    EXPECT_EQ(file, "a");
    EXPECT_EQ(line, 1u);
}

}  // namespace

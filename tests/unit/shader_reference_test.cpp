// The reference compiler behind its small interface, and the pure report of
// its verdict: its messages traced to the author's files and lines through
// the assembly's markers, and the line when the two compilers disagree.
#include "shader/reference_compiler.h"
#include "shader/reference_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The same vertex stage is used in every case and must compile without a message, so the
// differences in the results come from the fragment stage.
const char* const kVertex = "#version 410 core\nin vec2 aPos;\nvoid main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";

TEST(ReferenceCompiler, CompilesEachStageAndLinksThemGivingEachMessageItsLine) {
    // Without the compiler there is no verdict to check, so the test is marked as skipped and
    // doesn't fail.
    if (!referenceCompilerAvailable()) GTEST_SKIP() << "the reference compiler is not in this build";
    const struct {
        const char* name;
        const char* fragment;
        // Kept apart from accepted, because a stage can compile and the program still be refused
        // when linked, as in the case without a main.
        bool compiled;
        bool accepted;
        const char* log;      // the fragment stage's, whole
        const char* linkLog;  // a part of it
    } cases[] = {
        {"clean", "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", true, true, "", ""},
        {"an error on line 3, with no count or stop line after it",
         "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(nothing); }\n", false, false,
         "ERROR: 0:3: 'nothing' : undeclared identifier\n", ""},
        {"a warning on line 2 of a program it accepts",
         "#version 410 core\n#define A__B 1.0\nout vec4 c;\nvoid main() { c = vec4(A__B); }\n", true, true,
         "WARNING: 0:2: '#define' : names containing consecutive underscores are reserved: A__B\n", ""},
        {"a GLSL 4.20 feature in a 4.10 stage",
         "#version 410 core\nout vec4 c;\n#define ONE \\\n    1.0\nvoid main() { c = vec4(ONE); }\n", false, false,
         "ERROR: 0:3: 'line continuation' : not supported for this version or the enabled extensions\n", ""},
        {"no main: the link says so", "#version 410 core\nout vec4 c;\nvoid paint() { c = vec4(1.0); }\n", true, false,
         "", "Missing entry point"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to the failures below, which would otherwise look the same for each
        // round of the loop.
        SCOPED_TRACE(c.name);
        // The stages in the result are in the order of the sources given here: index 0 is the
        // vertex stage, index 1 the fragment stage.
        const ReferenceResult result =
            referenceCompile({{ReferenceStage::Vertex, kVertex}, {ReferenceStage::Fragment, c.fragment}});
        ASSERT_TRUE(result.available);
        // Guards the indexing below.
        ASSERT_EQ(result.stages.size(), 2u);
        EXPECT_TRUE(result.stages[0].compiled);
        EXPECT_EQ(result.stages[0].log, "");
        EXPECT_EQ(result.stages[1].compiled, c.compiled);
        EXPECT_EQ(result.stages[1].log, c.log);
        EXPECT_EQ(result.accepted, c.accepted);
        // An empty expected part is found in any text, so those cases say nothing about the link
        // log here.
        EXPECT_NE(result.linkLog.find(c.linkLog), std::string::npos) << result.linkLog;
        if (!c.compiled) {
            // A program with a stage that didn't compile gets no link step, so its link log has to
            // be empty.
            EXPECT_EQ(result.linkLog, "") << "not linked";
        }
    }
}

// An assembled fragment stage: line 4 is lib/a.glsl's line 1, line 7 the
// scene's line 3.
const char* const kAssembled =
    "// File: ./res/shader/s.glsl\n"
    "#version 410 core\n"
    "// File: ./res/shader/lib/a.glsl\n"
    "float a() { return 1.0; }\n"
    "// File: ./res/shader/lib/a.glsl\n"
    "\n"
    "void main() {}\n"
    "// File: ./res/shader/s.glsl\n";

TEST(ReferenceReport, TracesEveryStagesMessagesThroughItsOwnSourceAndCountsThem) {
    const std::vector<ReferenceSource> sources = {{ReferenceStage::Vertex, "// File: ./res/shader/v.glsl\nx\ny\n"},
                                                  {ReferenceStage::Fragment, kAssembled}};
    // The result is filled in by hand, so this test runs in builds without the reference compiler
    // too.
    ReferenceResult result;
    result.available = true;
    result.accepted = false;
    result.stages = {{true, "WARNING: 0:3: 'v' : a warning\n"},
                     {false, "ERROR: 0:4: 'a' : an error\nWARNING: 0:7: 'm' : another\nERROR: no line here\n"}};
    // A link message belongs to no single stage, so the report puts the program's path in front of
    // it without a line number.
    result.linkLog = "ERROR: Linking fragment stage: something\n";
    const ReferenceReport report = reportReference("./res/shader/s.glsl", sources, result);
    EXPECT_TRUE(report.ran);
    EXPECT_FALSE(report.accepted);
    // Counts the error with a line, the one without and the link error. A message that can't be
    // traced is still counted, and its text is kept as it is.
    EXPECT_EQ(report.errors, 3);
    EXPECT_EQ(report.warnings, 2);
    const std::vector<std::string> lines = {
        "./res/shader/v.glsl:2: WARNING: 'v' : a warning",
        "./res/shader/lib/a.glsl:1: ERROR: 'a' : an error",
        "./res/shader/s.glsl:3: WARNING: 'm' : another",
        "ERROR: no line here",
        "./res/shader/s.glsl: ERROR: Linking fragment stage: something",
    };
    EXPECT_EQ(report.lines, lines);
}

TEST(ReferenceReport, ABuildWithoutTheReferenceCompilerReportsNothing) {
    // A default result has available set to false. An empty list of lines could also mean a
    // program without messages, so ran is what tells the two apart.
    const ReferenceReport report = reportReference("./res/shader/s.glsl", {}, ReferenceResult());
    EXPECT_FALSE(report.ran);
    EXPECT_TRUE(report.lines.empty());
}

// When the two verdicts agree, whether both accept or both refuse, there is nothing to say and the
// text is empty. The two kinds of disagreement get different advice, so swapping the two flags
// would blame the wrong side.
TEST(ReferenceReport, ADisagreementSaysWhichCompilerAcceptedAndWhichRefused) {
    const struct {
        bool driver;
        bool reference;
        const char* line;
    } cases[] = {
        {true, true, ""},
        {false, false, ""},
        {true, false,
         "./res/shader/a.glsl: the driver accepts this program and the reference compiler refuses it; another GPU's "
         "driver may refuse it too"},
        {false, true,
         "./res/shader/a.glsl: the driver refuses this program and the reference compiler accepts it; the driver here "
         "is stricter than the language, or wrong"},
    };
    // Both flags are added to a failure as 1 or 0, so "10" stands for a program that the driver
    // accepts and the reference compiler refuses.
    for (const auto& c : cases)
        EXPECT_EQ(compilerDisagreement("./res/shader/a.glsl", c.driver, c.reference), c.line)
            << c.driver << c.reference;
}

}  // namespace

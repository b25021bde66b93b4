// The studio's report mode against the real driver: Mesa's log lines are
// traced to the author's files whatever its vendor string, and the failed
// build keeps what it printed.
#include "gl_fixture.h"

#include "demo/demo.h"
#include "shader/shader_program.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

const char* const kVertex = "#version 410\nin vec2 aPos;\nvoid main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";

class StudioReportMode : public GlTempDirTest {
protected:
    void SetUp() override {
        GlTempDirTest::SetUp();
        if (HasFatalFailure()) return;
        writeFile("res/shader/vert.glsl", kVertex);
        writeFile("res/shader/broken.glsl",
                  "#version 410\nout vec4 colour;\n#include \"lib/bad.glsl\"\nvoid main() { colour = vec4(k); }\n");
        writeFile("res/shader/lib/bad.glsl", "float k = 1.0;\nfloat oops = undefinedThing;\n");
        writeFile("res/shader/good.glsl", "#version 410\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n");
    }
    static std::unique_ptr<ShaderProgram> build(const char* fragment, std::string& printed,
                                                CompileReportMode mode = CompileReportMode::EveryForm) {
        std::unique_ptr<ShaderProgram> program;
        printed = printedBy([&] {
            program = std::make_unique<ShaderProgram>("P", nullptr, "./res/shader/vert.glsl", fragment, "", mode);
        });
        return program;
    }
    // Built as the player builds, asking for no mode.
    static std::unique_ptr<ShaderProgram> buildByDefault(const char* fragment, std::string& printed) {
        std::unique_ptr<ShaderProgram> program;
        printed = printedBy(
            [&] { program = std::make_unique<ShaderProgram>("P", nullptr, "./res/shader/vert.glsl", fragment); });
        return program;
    }
};

TEST_F(StudioReportMode, ByVendorIsTheDefault) {
    EXPECT_EQ(DemoBuildOptions{}.reportMode, CompileReportMode::ByVendor);
    std::string printed;
    auto program = buildByDefault("./res/shader/broken.glsl", printed);
    EXPECT_EQ(program->programId, 0u);
    EXPECT_THAT(printed, HasSubstr("undefinedThing"));
    // Every form would name the include's line and column after a colon; the
    // vendor's rule never does.
    EXPECT_THAT(printed, Not(HasSubstr("./res/shader/lib/bad.glsl:2:")));
    if (program->vendor == ShaderVendor::Other) {
        EXPECT_THAT(printed, HasSubstr("Include aware error parsing not supported"));
        EXPECT_THAT(printed, Not(HasSubstr("./res/shader/lib/bad.glsl"))) << "Other's log is printed as given";
    }
}

TEST_F(StudioReportMode, EveryFormTracesTheDriversLogToTheIncludedFile) {
    std::string printed;
    auto program = build("./res/shader/broken.glsl", printed);
    EXPECT_EQ(program->programId, 0u);
    // Whatever the driver's words, its located line names the include's line 2.
    EXPECT_THAT(printed, MatchesRegex("(.|\n)*\\./res/shader/lib/bad\\.glsl:2(:[0-9]+)?: [^\n]*undefinedThing(.|\n)*"));
    EXPECT_THAT(printed, Not(HasSubstr("Include aware error parsing not supported")));
    EXPECT_THAT(printed, Not(MatchesRegex("(.|\n)*(^|\n)(0:|0\\(|ERROR: 0:)(.|\n)*"))) << "an untraced line";
    // The report printed is kept for showing again; the lines before it are
    // the build's progress.
    ASSERT_FALSE(program->failureReport.empty());
    EXPECT_THAT(printed, HasSubstr(program->failureReport));
    EXPECT_THAT(program->failureReport, HasSubstr("./res/shader/lib/bad.glsl:2"));

    // Moving the program moves its report.
    ShaderProgram moved(std::move(*program));
    EXPECT_THAT(moved.failureReport, HasSubstr("./res/shader/lib/bad.glsl:2"));
}

TEST_F(StudioReportMode, EveryFormBuildsGoodProgramsWithNoReport) {
    std::string printed;
    auto program = build("./res/shader/good.glsl", printed);
    EXPECT_NE(program->programId, 0u);
    EXPECT_EQ(printed, "[shader] Shader ./res/shader/good.glsl loaded\n");
    EXPECT_EQ(program->failureReport, "");
}

TEST_F(StudioReportMode, AFileThatCantBeReadIsNamedInTheReport) {
    std::string printed;
    auto program = build("./res/shader/none.glsl", printed);
    EXPECT_EQ(program->programId, 0u);
    EXPECT_EQ(program->failureReport, "./res/shader/none.glsl: could not be read or assembled\n");
}

}  // namespace

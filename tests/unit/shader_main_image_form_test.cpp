/*
 * Follows a scene that defines mainImage but no main from recognition to error report.
 * isMainImageForm judges the assembled text, completeMainImageForm puts a prelude before it and a
 * main after it, and compileReport traces compiler lines in the result. The added parts stand
 * between markers with names of their own, so the author's lines keep their numbers although they
 * move down in the whole source. The order matters: includes are expanded first, then the form is
 * tested, then the source is completed.
 */
#include "shader/compile_report.h"
#include "shader/main_image_form.h"
#include "shader/source_assembly.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The form needs a definition of mainImage and no definition of main, both sought outside
// comments. A definition is a word before the exact name, a bracketed list that closes, and then a
// brace, with nothing but white space or comments between. A semicolon inside the list or after it
// rules it out, so calls and prototypes don't count. An unended comment swallows the rest of the
// text, including a mainImage that follows it.
TEST(MainImageForm, DetectsAMainImageDefinitionWithoutAMain) {
    struct Case {
        const char* source;
        bool form;
    } cases[] = {
        {"void mainImage(out vec4 fragColor, in vec2 fragCoord) { fragColor = vec4(1.0); }", true},
        {"void mainImage( out vec4 c, in vec2 p )\n{\n    c = vec4(p, 0, 1);\n}\n", true},
        {"void mainImage(out vec4 c, in vec2 p) /* body: */ {}", true},
        {"void mainImage(out vec4 c, in vec2 p // trailing\n) {}", true},
        {"void\nmainImage\n(\nout vec4 c,\nin vec2 p\n)\n{\n}", true},
        {"void mainImage(out vec4 c, in vec2 p) { c = vec4(f(vec2(p)), 0, 1); }", true},
        // A main next to it: an ordinary scene that keeps its own.
        {"void mainImage(out vec4 c, in vec2 p) {}\nvoid main() { mainImage(o, gl_FragCoord.xy); }", false},
        {"void main(void)\n{\n}\nvoid mainImage(out vec4 c, in vec2 p) {}", false},
        {"#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }", false},
        // A main that is only text: in a comment, a call, or a prototype.
        {"void mainImage(out vec4 c, in vec2 p) {}\n// void main() {}", true},
        {"void mainImage(out vec4 c, in vec2 p) {}\n/* void main() {\n} */", true},
        {"/* unended comment void main() {} \nvoid mainImage(out vec4 c, in vec2 p) {}", false},
        {"void mainImage(out vec4 c, in vec2 p) {}\nvoid main();", true},
        {"void mainImage(out vec4 c, in vec2 p) {}\nvoid f() { main(); }", true},
        {"void mainImage(out vec4 c, in vec2 p) {}\nfloat mainly() { return 1.0; }", true},
        // A mainImage that is only text: no form.
        {"// void mainImage(out vec4 c, in vec2 p) {}", false},
        {"void mainImage(out vec4 c, in vec2 p);", false},
        {"void f() { mainImage(c, p); }", false},
        {"void f() { vec4 c; mainImage(c, p); { } }", false},
        {"void mainImageX(out vec4 c, in vec2 p) {}", false},
        {"void my_mainImage(out vec4 c, in vec2 p) {}", false},
        {"void mainImage(out vec4 c, in vec2 p", false},
        {"void mainImage(out vec4 c; in vec2 p) {}", false},
        {"1 mainImage(out vec4 c, in vec2 p) {}", false},
        {"", false},
        // Marker lines of the assembly are comments too.
        {"// File: ./res/shader/main.glsl\nvoid mainImage(out vec4 c, in vec2 p) {}\n// File: ./res/shader/main.glsl\n",
         true},
    };
    for (const Case& c : cases) EXPECT_EQ(isMainImageForm(c.source), c.form) << c.source;
}

// The pieces depend on their order. GLSL lets nothing but comments and white space come before
// #version, so the marker may stand first; the uniforms must be declared before the author's code
// uses them, and mainImage before main calls it. iFrame is a plain variable that main sets from
// the uniform uFrame, and it must do so before the call or the scene would read an unset value.
// The assembled text goes in between unchanged.
TEST(MainImageForm, CompletionFramesThePreludeAndMainAsFilesOfTheirOwn) {
    const std::string assembled =
        "// File: ./res/shader/s.glsl\n"
        "void mainImage(out vec4 c, in vec2 p) { c = vec4(iTime); }\n"
        "// File: ./res/shader/s.glsl\n";
    EXPECT_EQ(completeMainImageForm(assembled),
              "// File: (mainImage prelude)\n"
              "#version 410 core\n"
              "uniform vec3 iResolution;\n"
              "uniform float iTime;\n"
              "uniform float iTimeDelta;\n"
              "uniform float uFrame;\n"
              "int iFrame;\n"
              "uniform sampler2D iChannel0;\n"
              "uniform sampler2D iChannel1;\n"
              "uniform sampler2D iChannel2;\n"
              "uniform sampler2D iChannel3;\n"
              "uniform vec3 iChannelResolution[4];\n"
              "uniform float iChannelTime[4];\n"
              "uniform float iSampleRate;\n"
              "uniform float iFrameRate;\n"
              "const vec4 iMouse = vec4(0.0);\n"
              "const vec4 iDate = vec4(2026.0, 0.0, 1.0, 0.0);\n"
              "#define iGlobalTime iTime\n"
              "layout(location = 0) out vec4 mainImageColour;\n"
              "// File: (mainImage prelude)\n" +
                  assembled +
                  "// File: (mainImage main)\n"
                  "void main() {\n"
                  "    iFrame = int(uFrame);\n"
                  "    mainImage(mainImageColour, gl_FragCoord.xy);\n"
                  "}\n"
                  "// File: (mainImage main)\n");
    // An unended last line still gets a line of its own before main.
    const std::string unended = completeMainImageForm("x");
    // Without the added newline the marker would end up behind x on the same line and no longer be
    // a line by itself.
    EXPECT_NE(unended.find("\nx\n// File: (mainImage main)\n"), std::string::npos);
}

TEST(MainImageForm, ThePreludeHasTheShippedScenesVersionLine) {
    // The path is built from a macro at compile time, so the test doesn't depend on the working
    // directory.
    std::ifstream scene(QUILLMOTH_SOURCE_DIR "/res/shader/kukkatunneli.glsl");
    std::string version;
    // Fails as well when the file couldn't be opened, so a missing scene is not taken for an empty
    // version line.
    ASSERT_TRUE(std::getline(scene, version));
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // line begins with the prefix.
    ASSERT_EQ(version.rfind("#version ", 0), 0u) << version;
    const std::string completed = completeMainImageForm("");  // the lines below are views into it
    const std::vector<std::string_view> lines = splitSourceLines(completed);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], version);
}

// An author's scene and its include, assembled and completed as the program
// does, in a temporary working directory.
class MainImageTrace : public ::testing::Test {
protected:
    // The steps build on one another, and a failed ASSERT keeps the test body from running with an
    // empty or half-made source.
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(cwd_.ok());
        std::filesystem::create_directories("res/shader/lib");
        // The undeclared name does no harm, since no compiler runs here; the line is there to be
        // found again in the included file.
        writeFile("res/shader/lib/tint.glsl", "vec3 tint() { return vec3(1.0); }\nfloat oops = nothing;\n");
        writeFile("res/shader/scene.glsl",
                  "// A scene in the mainImage form.\n"                        // 1
                  "#include \"lib/tint.glsl\"\n"                               // 2
                  "uniform float rGain;\n"                                     // 3
                  "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"  // 4
                  "    vec2 uv = fragCoord / iResolution.xy;\n"                // 5
                  "    fragColor = texture(iChannel0, uv) * rGain;\n"          // 6
                  "}\n");                                                      // 7
        // Assembly prints when it fails, so empty output and a non-empty text together show that
        // both files were read.
        testing::internal::CaptureStdout();
        const std::string assembled = assembleSourceFile("./res/shader/scene.glsl", StageFileRecord{files_, times_});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_FALSE(assembled.empty());
        ASSERT_TRUE(isMainImageForm(assembled));
        source = completeMainImageForm(assembled);
    }
    void TearDown() override { ASSERT_TRUE(cwd_.restore()); }

    // The line of the completed source that a compiler names for the text:
    // its 1-based place in the whole source.
    long compilerLine(const std::string& text) const {
        // The views point into source, a member that isn't changed while they are in use.
        const std::vector<std::string_view> lines = splitSourceLines(source);
        // The whole line must match, with its indentation, and the first match wins. A text that
        // occurs twice, such as a lone brace, would give the place of the earlier one.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<long>(i) + 1;
        ADD_FAILURE() << "no line " << text;
        // The failure is already noted. Line numbers start at 1, so 0 can't be mistaken for a real
        // place.
        return 0;
    }

    std::string source;

private:
    // Declared ahead of cwd_ because its path is needed to initialise it.
    TempDir dir_;
    WorkingDirectory cwd_{dir_.path()};
    std::vector<std::string> files_;
    std::vector<int64_t> times_;
};

TEST_F(MainImageTrace, AnErrorOnAnAuthorsLineIsReportedAtThatFileAndLine) {
    struct Case {
        const char* text;  // the line the compiler complains about
        const char* file;
        unsigned line;
    } cases[] = {
        {"    fragColor = texture(iChannel0, uv) * rGain;", "./res/shader/scene.glsl", 6},
        {"    vec2 uv = fragCoord / iResolution.xy;", "./res/shader/scene.glsl", 5},
        {"uniform float rGain;", "./res/shader/scene.glsl", 3},
        {"float oops = nothing;", "./res/shader/lib/tint.glsl", 2},
        {"#version 410 core", "(mainImage prelude)", 1},
        {"    mainImage(mainImageColour, gl_FragCoord.xy);", "(mainImage main)", 3},
    };
    for (const Case& c : cases) {
        // The log line is made in Amd's form because it carries a column, which the two reports
        // below write differently: one keeps "(17)", the other turns it into ":17".
        const std::string log = "0:" + std::to_string(compilerLine(c.text)) + "(17): error: `x' undeclared";
        const std::string at = std::string(c.file) + ":" + std::to_string(c.line);
        EXPECT_EQ(compileReport(log, source, ShaderVendor::Amd), at + "(17): error: `x' undeclared\n\n") << c.text;
        EXPECT_EQ(compileReportEveryForm(log, source), at + ":17: error: `x' undeclared\n\n") << c.text;
    }
}

}  // namespace

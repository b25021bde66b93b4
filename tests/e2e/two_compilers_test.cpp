// The same picture on another GPU: quillmoth_studio --check reads every
// program with the driver and with the reference compiler, and reports
// each one's warnings and errors at the author's file and line, through an
// include and in the mainImage form too; the capture and the contact sheet
// refuse a production whose program does not build. Each scene below holds
// one construct, found by trying it on Mesa's compiler here.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kStudio = QUILLMOTH_STUDIO_EXE;

// The fixture's vertex stage and passes, and one scene, T, in t.glsl.
void writeOneSceneProduction(const std::string& root, const std::map<std::string, std::string>& shaders) {
    writeFixtureRes(root, 1.0);
    writeFile(root + "/res/production.conf", "name Two Compilers\nscene T t.glsl\n");
    for (const auto& [file, text] : shaders) writeFile(root + "/res/shader/" + file, text);
}

RunResult check(const std::string& dir, std::vector<std::string> arguments,
                std::map<std::string, std::string> environment = {}) {
    RunOptions options;
    options.program = kStudio;
    options.arguments = std::move(arguments);
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.environment = std::move(environment);
    options.timeoutSeconds = 120.0;
    return runQuillmoth(dir, options);
}

// A whole line of `out` that starts with `start` and holds `holds` after it.
bool hasLine(const std::string& out, const std::string& start, const std::string& holds) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(start, 0) == 0 && line.find(holds, start.size()) != std::string::npos) return true;
    }
    return false;
}

const char* const kHead = "#version 410 core\nuniform float uTime;\nout vec4 fragColor;\n";
const char* const kDriverAcceptsReferenceRefuses =
    "./res/shader/t.glsl: the driver accepts this program and the reference compiler refuses it; another GPU's "
    "driver may refuse it too";
const char* const kDriverRefusesReferenceAccepts =
    "./res/shader/t.glsl: the driver refuses this program and the reference compiler accepts it";

struct Line {
    const char* start;  // the author's file and line, up to the colon after it
    const char* holds;  // the kind and words of the message, after that
};

TEST(TwoCompilers, EachConstructIsReportedAtTheAuthorsLineWithItsKind) {
    const struct {
        const char* name;
        std::map<std::string, std::string> shaders;
        int status;        // of --check
        int strictStatus;  // of --check --strict
        std::vector<Line> lines;
    } cases[] = {
        {"a clean scene", {{"t.glsl", std::string(kHead) + "void main() { fragColor = vec4(uTime); }\n"}}, 0, 0, {}},
        // The driver's own warning, which it gives on a program it builds.
        {"a variable used before it is set",
         {{"t.glsl", std::string(kHead) + "void main() {\n    vec4 c;\n    fragColor = c + uTime;\n}\n"}},
         0,
         1,
         {{"[studio] check: the driver warns on ./res/shader/t.glsl (T):", ""},
          {"./res/shader/t.glsl:6:", "warning: `c' used uninitialized"}}},
        {"the same in an included file",
         {{"t.glsl", std::string(kHead) + "#include \"lib/paint.glsl\"\nvoid main() { fragColor = paint(); }\n"},
          {"lib/paint.glsl", "vec4 paint() {\n    vec4 c;\n    return c * uTime;\n}\n"}},
         0,
         1,
         {{"./res/shader/lib/paint.glsl:3:", "warning: `c' used uninitialized"}}},
        {"the same in the mainImage form",
         {{"t.glsl",
           "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n    vec4 c;\n"
           "    fragColor = c + iTime;\n}\n"}},
         0,
         1,
         {{"./res/shader/t.glsl:3:", "warning: `c' used uninitialized"}}},
        // A line continued by a backslash: GLSL 4.20's, which Mesa takes in
        // a 4.10 scene and the language does not.
        {"a line continuation before GLSL 4.20",
         {{"t.glsl",
           std::string(kHead) + "#define SQ(x) \\\n    ((x) * (x))\nvoid main() { fragColor = vec4(SQ(uTime)); }\n"}},
         1,
         1,
         {{"[studio] check: the reference compiler on ./res/shader/t.glsl (T):", ""},
          {"./res/shader/t.glsl:4:", " ERROR: 'line continuation'"},
          {kDriverAcceptsReferenceRefuses, ""},
          {"[studio] check: the reference compiler accepts 2 of 3 programs", ""}}},
        {"the same in an included file",
         {{"t.glsl", std::string(kHead) + "#include \"lib/sq.glsl\"\nvoid main() { fragColor = vec4(SQ(uTime)); }\n"},
          {"lib/sq.glsl", "// squares\n#define SQ(x) \\\n    ((x) * (x))\n"}},
         1,
         1,
         {{"./res/shader/lib/sq.glsl:2:", " ERROR: 'line continuation'"}, {kDriverAcceptsReferenceRefuses, ""}}},
        {"the same in the mainImage form",
         {{"t.glsl",
           "#define SQ(x) \\\n    ((x) * (x))\nvoid mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
           "    fragColor = vec4(SQ(iTime));\n}\n"}},
         1,
         1,
         {{"./res/shader/t.glsl:1:", " ERROR: 'line continuation'"}, {kDriverAcceptsReferenceRefuses, ""}}},
        // An int returned as a float: the language converts it (with a
        // warning before 4.20), Mesa refuses it.
        {"an int returned from a float function",
         {{"t.glsl", std::string(kHead) + "float one() { return 1; }\nvoid main() { fragColor = vec4(one()); }\n"}},
         1,
         1,
         {{"./res/shader/t.glsl:4:", " WARNING: 'return' : type conversion on return values"},
          {kDriverRefusesReferenceAccepts, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeOneSceneProduction(dir.path(), c.shaders);
        const RunResult plain = check(dir.path(), {"--check"});
        const RunResult strict = check(dir.path(), {"--check", "--strict"});
        EXPECT_EQ(plain.exitStatus, c.status) << plain.out << plain.err;
        EXPECT_EQ(strict.exitStatus, c.strictStatus) << strict.out << strict.err;
        for (const RunResult* run : {&plain, &strict}) {
            for (const Line& line : c.lines) EXPECT_TRUE(hasLine(run->out, line.start, line.holds)) << line.start;
            if (!c.lines.empty()) continue;
            // Nothing but the build and the totals.
            for (const char* said : {"warns on", "reference compiler on", "this program", "warnings in"})
                EXPECT_EQ(run->out.find(said), std::string::npos) << said << "\n" << run->out;
            EXPECT_TRUE(hasLine(run->out, "[studio] check: the reference compiler accepts 3 of 3 programs", ""));
        }
        if (c.status == 0 && c.strictStatus == 1) {
            EXPECT_TRUE(hasLine(strict.out, "[studio] check: warnings in 1 of 3 programs, which --strict refuses", ""))
                << strict.out;
        }
    }
}

// Mesa skips compiling a source its disk cache has seen, and its warnings
// with it: the check sees them every time all the same.
TEST(TwoCompilers, ASecondCheckOfTheSameFilesStillGivesTheDriversWarning) {
    TempDir dir;
    writeOneSceneProduction(dir.path(),
                            {{"t.glsl", std::string(kHead) + "void main() {\n    vec4 c;\n    fragColor = c;\n}\n"}});
    std::filesystem::create_directories(dir.path() + "/cache");
    const std::map<std::string, std::string> cache = {{"MESA_SHADER_CACHE_DIR", dir.path() + "/cache"},
                                                      {"MESA_SHADER_CACHE_DISABLE", "false"}};
    for (int run = 0; run < 2; ++run) {
        const RunResult result = check(dir.path(), {"--check"}, cache);
        EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
        EXPECT_TRUE(hasLine(result.out, "./res/shader/t.glsl:6:", "warning: `c' used uninitialized"))
            << "run " << run << "\n"
            << result.out;
    }
}

// A scene that does not build is refused before a frame is rendered, at the
// author's file and line whatever the driver's vendor, and nothing is
// written; the contact sheet likewise.
TEST(TwoCompilers, TheCaptureAndTheContactSheetRefuseAProgramThatDoesNotBuild) {
    TempDir dir;
    writeOneSceneProduction(
        dir.path(), {{"t.glsl", std::string(kHead) + "#include \"lib/bad.glsl\"\nvoid main() { fragColor = bad(); }\n"},
                     {"lib/bad.glsl", "vec4 bad() {\n    return vec4(nothing);\n}\n"}});
    for (const char* vendor : {"", "NVIDIA Corporation"}) {
        SCOPED_TRACE(*vendor ? vendor : "Mesa");
        RunOptions capture;
        capture.program = QUILLMOTH_CAPTURE_EXE;
        capture.arguments = {"--out", "out/a.mkv", "--size", "64x36", "--fps", "10", "--frames", "0:2"};
        capture.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        if (*vendor) capture.environment["force_gl_vendor"] = vendor;
        const RunResult captured = runQuillmoth(dir.path(), capture);
        EXPECT_EQ(captured.exitStatus, 1) << captured.out << captured.err;
        EXPECT_TRUE(hasLine(captured.out, "./res/shader/lib/bad.glsl:2:", "nothing")) << captured.out;
        EXPECT_TRUE(hasLine(captured.out, "[demo] ./res/shader/t.glsl (T) did not build", "")) << captured.out;
        EXPECT_NE(captured.err.find("quillmoth_capture: the production could not be set up; out/a.mkv was not written"),
                  std::string::npos)
            << captured.err;
        EXPECT_EQ(captured.err.find("Captured"), std::string::npos) << captured.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out/a.mkv"));

        RunOptions sheet;
        sheet.program = QUILLMOTH_CONTACT_SHEET_EXE;
        sheet.arguments = {"--row", "0", "--size", "16x8", "--out", "sheet.png"};
        if (*vendor) sheet.environment["force_gl_vendor"] = vendor;
        const RunResult drawn = runQuillmoth(dir.path(), sheet);
        EXPECT_EQ(drawn.exitStatus, 1) << drawn.out << drawn.err;
        EXPECT_TRUE(hasLine(drawn.out, "./res/shader/lib/bad.glsl:2:", "nothing")) << drawn.out;
        EXPECT_NE(drawn.err.find("./res/shader/t.glsl (T) did not build\nsheet.png was not written\n"),
                  std::string::npos)
            << drawn.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/sheet.png"));
    }
}

// A result the language leaves undefined, which this driver makes NaN and
// another may make black: --check names it and passes, --strict refuses it.
TEST(TwoCompilers, TheProbeNamesANotANumberAndStrictRefusesIt) {
    TempDir dir;
    writeOneSceneProduction(
        dir.path(), {{"t.glsl", std::string(kHead) +
                                    "void main() {\n"
                                    "    vec3 n = normalize(vec3(gl_FragCoord.x < 3.0 ? 0.0 : 1.0) * (uTime + 1.0));\n"
                                    "    fragColor = vec4(n, 1.0);\n}\n"}});
    const char* const finding =
        "T: not a number in 1.9 % of pixels at row 0 (first at 0,0); other drivers may show black, white or noise "
        "there, and the composite's feedback keeps it";
    const RunResult plain = check(dir.path(), {"--check"});
    EXPECT_EQ(plain.exitStatus, 0) << plain.out << plain.err;
    EXPECT_TRUE(hasLine(plain.out, std::string("[studio] check: ") + finding, "")) << plain.out;
    EXPECT_TRUE(hasLine(plain.out, "[studio] check: probed 1 scenes at 1 rows, 160x90", "(--strict refuses them)"))
        << plain.out;

    const RunResult strict = check(dir.path(), {"--check", "--strict"});
    EXPECT_EQ(strict.exitStatus, 1) << strict.out << strict.err;
    EXPECT_TRUE(hasLine(strict.out, std::string("[studio] check: ") + finding, "")) << strict.out;
    EXPECT_TRUE(hasLine(strict.out, "[studio] check: probed", ", which --strict refuses")) << strict.out;
}

}  // namespace

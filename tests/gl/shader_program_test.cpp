/*
 * Builds shader programs from small GLSL sources written into a temporary res/ tree and checks the
 * printed messages, the recorded files, the sorting of uniforms and the effect of binding and
 * setting on GL. The fixture's SetUp writes the shared sources and creates the sync device, and
 * its build() runs the constructor under a stdout capture and removes the vendor's line. The tests
 * then compare the program's fields with values read back from GL. Setters are tried after bind(),
 * since glUniform calls act on the current program. The later tests cover scenes that define
 * mainImage instead of main, and logs read under a forced vendor name.
 */
#include "gl_fixture.h"
#include "support/fixture_res.h"

#include "demo/scene_inputs.h"
#include "demo/scene_pass.h"
#include "demo/scene_table.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/render_target.h"
#include "shader/shader_program.h"
#include "sync/sync_device.h"
#include "sync/sync_track.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Declares no uniforms, so a uniform found in a program built with it comes from the fragment or
// geometry stage.
const char* kVertex = "#version 410\nin vec2 aPos;\nvoid main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";

// uLift is declared in this stage alone, so finding it in a program's uniform table shows that the
// geometry stage was linked in.
const char* kGeometry =
    "#version 410\n"
    "layout(triangles) in;\n"
    "layout(triangle_strip, max_vertices = 3) out;\n"
    "uniform float uLift;\n"
    "void main() {\n"
    "  for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position + vec4(0, uLift, 0, 0); EmitVertex(); }\n"
    "  EndPrimitive();\n"
    "}\n";

// A fragment stage using every kind of uniform the build sorts out.
const char* kUniformsFragment =
    "#version 410\n"
    "#include \"lib/common.glsl\"\n"
    "out vec4 colour;\n"
    "uniform float uTime;\n"
    "uniform vec2 uRes;\n"
    "uniform sampler2D uTex;\n"
    "uniform float rGlow;\n"
    "uniform float rUnused;\n"
    "uniform vec3 rColor;\n"
    "uniform float dSpeed = 2.5;\n"
    "uniform vec2 dOffset = vec2(1.5, -2.0);\n"
    "uniform vec3 dTint;\n"
    "uniform vec4 dWide = vec4(1.0);\n"
    "uniform float r;\n"
    "uniform float rgb;\n"
    "uniform float r2D;\n"
    "uniform float dim;\n"
    "void main() {\n"
    "  colour = vec4(rColor * rGlow + dTint, uTime + r + rgb + r2D + dim + k) + dWide\n"
    "         + texture(uTex, uRes + dOffset) * dSpeed;\n"
    "}\n";

// Reads a float uniform of a program back from GL.
float uniformValue(GLuint program, const char* name, int component = 0) {
    // A uniform that no stage uses is dropped by the linker and gives -1 here, just like a
    // misspelt name. The message carries the name to tell the calls apart.
    GLint location = glGetUniformLocation(program, name);
    EXPECT_NE(location, -1) << name;
    // Four floats hold the widest vector, and GL writes just as many as the uniform has
    // components. Reading component 1 of dOffset, a vec2 of (1.5, -2.0), gives -2.0.
    float value[4] = {};
    glGetUniformfv(program, location, value);
    return value[component];
}

// Every GL shader and program object alive among the first names; a build that
// leaks nothing leaves the set as it found it.
std::vector<GLuint> liveShaderObjects() {
    std::vector<GLuint> live;
    // Zero is never an object name, so the scan starts at 1. Shaders and programs share one name
    // space in GL, so one pass finds both, in ascending order, and two results can be compared
    // directly.
    for (GLuint name = 1; name < 4096; ++name)
        if (glIsShader(name) || glIsProgram(name)) live.push_back(name);
    return live;
}

// Gives each test a fresh source tree, a sync device and a way to build a program while catching
// its output. Tests keep their programs as locals, which are destroyed before TearDown drops the
// device.
class ShaderProgramTest : public GlTempDirTest {
protected:
    void SetUp() override {
        // The sync device takes relative base paths only, so work in the dir.
        GlTempDirTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before anything is written.
        if (HasFatalFailure()) return;
        // mkdir creates one level at a time, so each parent comes before its children.
        for (const char* d : {"res", "res/shader", "res/shader/lib", "res/rocket"}) mkdir(d, 0755);
        // The base path is a file name prefix, not a directory. The track "Scene:rGlow" is read
        // from res/rocket/sync_Scene-3ArGlow.track, with the colon written as -3A.
        device = SyncDevice::create("res/rocket/sync");
        ASSERT_NE(device, nullptr);
        writeFile("res/shader/vert.glsl", kVertex);
        writeFile("res/shader/geom.glsl", kGeometry);
        // The constant is zero, so adding k in a shader proves that the include was resolved
        // without changing the result.
        writeFile("res/shader/lib/common.glsl", "const float k = 0.0;\n");
        writeFile("res/shader/uniforms.glsl", kUniformsFragment);
        writeFile("res/shader/plain.glsl",
                  "#version 410\nout vec4 colour;\nuniform float uValue;\nvoid main() { colour = vec4(uValue); }\n");
        const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        // Vendors that map to ShaderVendor::Other make a build print one extra line first. For the
        // others the expected line is empty, which lets build() treat both cases alike.
        vendorLine_ = vendorFromString(vendor) == ShaderVendor::Other
                          ? "[shader] Include aware error parsing not supported for '" + std::string(vendor) + "'\n"
                          : "";
    }
    void TearDown() override {
        // The device goes before the base class undoes its own setup, in the reverse order of
        // SetUp.
        device.reset();
        GlTempDirTest::TearDown();
    }

    // Builds a program and gives what it printed, without the vendor line.
    std::unique_ptr<ShaderProgram> build(const std::string& name, const std::string& vertex,
                                         const std::string& fragment, const std::string& geometry, std::string& printed,
                                         SyncDevice* syncDevice) {
        // The whole build runs in the constructor, so the capture has to start before the object
        // is made.
        testing::internal::CaptureStdout();
        auto program = std::make_unique<ShaderProgram>(name, syncDevice, vertex, fragment, geometry);
        // Text still in the stdio buffer has to be written out before the capture is read.
        std::fflush(stdout);
        printed = testing::internal::GetCapturedStdout();
        // An empty vendorLine_ matches at once and erases nothing. One line at most is removed, so
        // a repeated vendor line would stay in the output and fail the exact comparisons.
        if (printed.compare(0, vendorLine_.size(), vendorLine_) == 0) {
            printed.erase(0, vendorLine_.size());
        } else {
            // This failure doesn't end the function, so the caller still gets its program and the
            // output as printed.
            ADD_FAILURE() << "no vendor line first: " << printed;
        }
        return program;
    }
    // For tests that look at the program and not at its messages. It uses the fixture's device,
    // and an empty geometry path asks for a program of two stages.
    std::unique_ptr<ShaderProgram> build(const std::string& name, const std::string& vertex,
                                         const std::string& fragment, const std::string& geometry = "") {
        std::string printed;
        return build(name, vertex, fragment, geometry, printed, device.get());
    }

    // Returns what one action printed. An empty result is how the tests state that a call was
    // silent.
    static std::string capture(const std::function<void()>& action) { return printedBy(action); }

    // Programs take it as a raw pointer and keep pointers to the tracks it hands out, so it has to
    // outlive them.
    std::unique_ptr<SyncDevice> device;

private:
    // Set once in SetUp from the driver's GL_VENDOR string and ends in a newline when not empty.
    std::string vendorLine_;
};

TEST_F(ShaderProgramTest, TwoStageBuild) {
    std::string printed;
    auto program = build("Plain", "./res/shader/vert.glsl", "./res/shader/plain.glsl", "", printed, device.get());
    // The whole output is compared, so a warning or a second message fails the test. The line
    // names the fragment file, not the vertex file.
    EXPECT_EQ(printed, "[shader] Shader ./res/shader/plain.glsl loaded\n");
    ASSERT_NE(program->programId, 0u);
    EXPECT_EQ(glIsProgram(program->programId), GL_TRUE);
    EXPECT_EQ(program->vendor, vendorFromString(reinterpret_cast<const char*>(glGetString(GL_VENDOR))));
    EXPECT_EQ(program->name, "Plain");
    // The stage index is 0 for fragment, 1 for vertex and 2 for geometry, which differs from the
    // order of the constructor's path arguments.
    EXPECT_EQ(program->stageFiles[0], std::vector<std::string>{"./res/shader/plain.glsl"});
    EXPECT_EQ(program->stageFiles[1], std::vector<std::string>{"./res/shader/vert.glsl"});
    EXPECT_TRUE(program->stageFiles[2].empty());
    struct stat status;
    // The recorded time has to equal st_mtime in whole seconds, read from the same file by its
    // path without the leading "./".
    ASSERT_EQ(stat("res/shader/plain.glsl", &status), 0);
    EXPECT_EQ(program->stageFileTimes[0], std::vector<int64_t>{static_cast<int64_t>(status.st_mtime)});
    EXPECT_EQ(program->stageFileTimes[1].size(), 1u);
    EXPECT_TRUE(program->stageFileTimes[2].empty());
    // Indexing a map adds a missing name, so the presence of uValue is asserted before the lines
    // below index the table.
    ASSERT_EQ(program->uniforms.count("uValue"), 1u);
    EXPECT_EQ(program->uniforms["uValue"].type, UniformType::Float);
    EXPECT_EQ(program->uniforms["uValue"].location, glGetUniformLocation(program->programId, "uValue"));
    // The fragment source brings its own main, so it isn't taken for the mainImage form.
    EXPECT_FALSE(program->mainImageForm);
}

TEST_F(ShaderProgramTest, ThreeStageBuildRecordsEveryFileOfEachStage) {
    auto program = build("Geo", "./res/shader/vert.glsl", "./res/shader/uniforms.glsl", "./res/shader/geom.glsl");
    ASSERT_NE(program->programId, 0u);
    // The stage's own file comes first and the file it includes follows.
    EXPECT_EQ(program->stageFiles[0],
              (std::vector<std::string>{"./res/shader/uniforms.glsl", "./res/shader/lib/common.glsl"}));
    EXPECT_EQ(program->stageFiles[1], std::vector<std::string>{"./res/shader/vert.glsl"});
    EXPECT_EQ(program->stageFiles[2], std::vector<std::string>{"./res/shader/geom.glsl"});
    // The two lists run in parallel, with one modification time for each recorded file, includes
    // too.
    for (int stage = 0; stage < 3; ++stage)
        EXPECT_EQ(program->stageFiles[stage].size(), program->stageFileTimes[stage].size());
    EXPECT_EQ(program->uniforms.count("uLift"), 1u);
}

// Runs through failures in opening, compiling and linking. In each case the program has to end
// with id 0 and empty uniform tables, but still list the files it got as far as reading.
TEST_F(ShaderProgramTest, FailedBuildsPrintWhyAndLeaveNothingBehind) {
    // The error sits in the included file, so both this file and lib/bad.glsl have to be listed
    // although the compile fails.
    writeFile("res/shader/bad_frag.glsl",
              "#version 410\nout vec4 colour;\n#include \"lib/bad.glsl\"\nvoid main() { colour = vec4(k); }\n");
    writeFile("res/shader/lib/bad.glsl", "float k = 1.0;\nfloat oops = undefinedThing;\n");
    writeFile("res/shader/bad_vert.glsl", "#version 410\nvoid main() { gl_Position = nothing; }\n");
    // Two stages declaring one uniform with two types compile but don't link.
    writeFile(
        "res/shader/clash_vert.glsl",
        "#version 410\nin vec2 aPos;\nuniform float uClash;\nvoid main() { gl_Position = vec4(aPos, uClash, 1); }\n");
    writeFile("res/shader/clash_frag.glsl",
              "#version 410\nout vec4 colour;\nuniform vec2 uClash;\nvoid main() { colour = vec4(uClash, 0, 1); }\n");
    // One failing build: the three paths it is given, the text it has to print and the files it
    // has to record.
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* geometry;
        const char* printedPattern;  // a POSIX extended regex of the whole output
        // These lists show the order of the build: vertex, geometry, then fragment, each compiled
        // before the next is read. A missing geometry file leaves just the vertex file recorded,
        // and a vertex compile error leaves the fragment list empty. A file that can't be opened
        // isn't recorded, so a missing include leaves the including file alone in its list.
        std::vector<std::string> fragmentFiles, vertexFiles, geometryFiles;
    } cases[] = {
        {"missing vertex",
         "./res/shader/none.glsl",
         "./res/shader/plain.glsl",
         "",
         "\\[shader\\] Unable to open file '\\./res/shader/none\\.glsl'\n",
         {},
         {},
         {}},
        {"missing geometry",
         "./res/shader/vert.glsl",
         "./res/shader/plain.glsl",
         "./res/shader/none.glsl",
         "\\[shader\\] Unable to open file '\\./res/shader/none\\.glsl'\n",
         {},
         {"./res/shader/vert.glsl"},
         {}},
        {"missing fragment",
         "./res/shader/vert.glsl",
         "./res/shader/none.glsl",
         "./res/shader/geom.glsl",
         "\\[shader\\] Unable to open file '\\./res/shader/none\\.glsl'\n",
         {},
         {"./res/shader/vert.glsl"},
         {"./res/shader/geom.glsl"}},
        {"missing include",
         "./res/shader/vert.glsl",
         "./res/shader/uniforms.glsl",
         "",
         "\\[shader\\] Unable to open file '\\./res/shader/lib/common\\.glsl'\n",
         {"./res/shader/uniforms.glsl"},
         {"./res/shader/vert.glsl"},
         {}},
        {"fragment compile error",
         "./res/shader/vert.glsl",
         "./res/shader/bad_frag.glsl",
         "",
         "\\[shader\\] Unable to compile shader [0-9]+\n\\[shader\\] \\./res/shader/bad_frag\\.glsl\n"
         "(.|\n)*undefinedThing(.|\n)*\n\n",
         {"./res/shader/bad_frag.glsl", "./res/shader/lib/bad.glsl"},
         {"./res/shader/vert.glsl"},
         {}},
        {"vertex compile error",
         "./res/shader/bad_vert.glsl",
         "./res/shader/plain.glsl",
         "",
         "\\[shader\\] Unable to compile shader [0-9]+\n\\[shader\\] \\./res/shader/bad_vert\\.glsl\n"
         "(.|\n)*nothing(.|\n)*\n\n",
         {},
         {"./res/shader/bad_vert.glsl"},
         {}},
        {"link error",
         "./res/shader/clash_vert.glsl",
         "./res/shader/clash_frag.glsl",
         "",
         // The link log follows the status on the same line.
         "\\[shader\\] Error linking program [0-9]+\n\\[shader\\] Error code: 0[^\n](.|\n)*uClash(.|\n)*\n",
         {"./res/shader/clash_frag.glsl"},
         {"./res/shader/clash_vert.glsl"},
         {}},
    };
    for (const Case& c : cases) {
        // SetUp wrote the include for the other tests, so this case moves it away for one build
        // and moves it back at the end of the loop body.
        if (std::string(c.what) == "missing include")
            std::rename("res/shader/lib/common.glsl", "res/shader/lib/gone.glsl");
        // Taken anew for each case, so a leak is reported for the case that caused it.
        const std::vector<GLuint> before = liveShaderObjects();
        std::string printed;
        auto program = build("Broken", c.vertex, c.fragment, c.geometry, printed, device.get());
        // MatchesRegex has to match the entire output, so extra messages before or after the
        // expected ones fail too.
        EXPECT_THAT(printed, MatchesRegex(c.printedPattern)) << c.what;
        EXPECT_EQ(program->programId, 0u) << c.what;
        EXPECT_TRUE(program->uniforms.empty() && program->dynamicUniforms.empty() && program->rocketUniforms.empty())
            << c.what;
        EXPECT_EQ(program->stageFiles[0], c.fragmentFiles) << c.what;
        EXPECT_EQ(program->stageFiles[1], c.vertexFiles) << c.what;
        EXPECT_EQ(program->stageFiles[2], c.geometryFiles) << c.what;
        // The failed program object is still alive here, so its shaders must have been freed by
        // the build itself and not by the destructor.
        EXPECT_EQ(liveShaderObjects(), before) << c.what << ": a GL object was left behind";
        // Reading the error also clears it, which keeps an error of one case from being blamed on
        // the next.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
        if (std::string(c.what) == "missing include")
            std::rename("res/shader/lib/gone.glsl", "res/shader/lib/common.glsl");
    }
}

TEST_F(ShaderProgramTest, DestroyingProgramsFreesTheirGlObjects) {
    const std::vector<GLuint> before = liveShaderObjects();
    {
        auto program = build("Geo", "./res/shader/vert.glsl", "./res/shader/uniforms.glsl", "./res/shader/geom.glsl");
        ASSERT_NE(program->programId, 0u);
        // Shows that the scan does see a living program. Without this, the final comparison would
        // also hold if the scan found nothing at all.
        EXPECT_NE(liveShaderObjects(), before);
    }
    EXPECT_EQ(liveShaderObjects(), before);
}

// A name is special when a leading r or d is followed by a capital letter: rGlow asks for a track
// and dSpeed is a dynamic value. The names r, rgb, r2D and dim come close to that pattern and have
// to stay ordinary uniforms.
TEST_F(ShaderProgramTest, UniformsAreSortedByName) {
    // Written before the build, because the build asks the device for the track.
    writeTrack("res/rocket/sync_Scene-3ArGlow.track", {{0, 1.0f, 1}, {10, 3.0f, 0}});
    std::string printed;
    auto program = build("Scene", "./res/shader/vert.glsl", "./res/shader/uniforms.glsl", "", printed, device.get());
    ASSERT_NE(program->programId, 0u);

    // Every active uniform is in the table, unhandled types with their message.
    for (const char* uniformName :
         {"uTime", "uRes", "uTex", "rGlow", "rColor", "dSpeed", "dOffset", "dTint", "dWide", "r", "rgb", "r2D", "dim"})
        EXPECT_EQ(program->uniforms.count(uniformName), 1u) << uniformName;
    // Declared but not read in main, so the linker removes it and the table, which holds active
    // uniforms, doesn't have it.
    EXPECT_EQ(program->uniforms.count("rUnused"), 0u);
    // The loop above checks 13 names, so this count rules out further entries.
    EXPECT_EQ(program->uniforms.size(), 13u);
    EXPECT_EQ(program->uniforms["uRes"].type, UniformType::Vec2);
    EXPECT_EQ(program->uniforms["rColor"].type, UniformType::Vec3);
    EXPECT_FALSE(isHandledUniformType(program->uniforms["uTex"].type));
    EXPECT_THAT(printed, HasSubstr("[shader] Unknown uniform type 35678\n"));  // sampler2D
    EXPECT_THAT(printed, HasSubstr("[shader] Unknown uniform type 35666\n"));  // vec4
    // rColor has the name of a track-driven uniform but is a vec3, and a track gives a single
    // float. It is reported and stays an ordinary uniform.
    EXPECT_THAT(printed, HasSubstr("[shader] 'rColor' should be float to use it with Rocket\n"));
    // This is for dWide, which has a dynamic name but a vec4 type that isn't handled.
    EXPECT_THAT(printed, HasSubstr("[shader] Unimplemented dynamic uniform of type 'toString(type) unimplemented'\n"));
    // The success line comes last, after the messages about single uniforms.
    EXPECT_THAT(printed, testing::EndsWith("[shader] Shader ./res/shader/uniforms.glsl loaded\n"));

    // Only rGlow is track-driven; the removed rUnused asked for no track.
    ASSERT_EQ(program->rocketUniforms.size(), 1u);
    // The map is keyed by the bare uniform name, while the device knows the track as program name,
    // colon, uniform name.
    SyncTrack* glow = program->rocketUniforms.at("rGlow");
    EXPECT_EQ(glow, device->findOrLoadTrack("Scene:rGlow"));
    // Still one track after the lookup above, so that lookup found the existing track and didn't
    // add another.
    EXPECT_EQ(device->trackCount(), 1u);

    // dSpeed, dOffset and dTint. dWide is left out because of its type.
    ASSERT_EQ(program->dynamicUniforms.size(), 3u);
    const UniformValue& speed = program->dynamicUniforms.at("dSpeed");
    EXPECT_EQ(speed.type, UniformType::Float);
    // The value comes from the initialiser in the GLSL source. For dOffset, vec2(1.5, -2.0) fills
    // the first two elements in order.
    EXPECT_EQ(speed.value[0], 2.5f);
    const UniformValue& offset = program->dynamicUniforms.at("dOffset");
    EXPECT_EQ(offset.type, UniformType::Vec2);
    EXPECT_EQ(offset.value[0], 1.5f);
    EXPECT_EQ(offset.value[1], -2.0f);
    // dTint has no initialiser and is a dynamic uniform all the same.
    EXPECT_EQ(program->dynamicUniforms.at("dTint").type, UniformType::Vec3);
}

TEST_F(ShaderProgramTest, BindUploadsTrackAndDynamicValues) {
    writeTrack("res/rocket/sync_Scene-3ArGlow.track", {{0, 1.0f, 1}, {10, 3.0f, 0}});
    auto program = build("Scene", "./res/shader/vert.glsl", "./res/shader/uniforms.glsl");
    ASSERT_NE(program->programId, 0u);
    const GLuint id = program->programId;

    // Binding prints nothing, even for a program whose build reported unhandled uniforms.
    EXPECT_EQ(capture([&] { program->bind(5.0); }), "");
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), id);
    // Row 5 is halfway between the keys at rows 0 and 10, so the value is 1 + (3 - 1) * 5 / 10 =
    // 2.
    EXPECT_FLOAT_EQ(uniformValue(id, "rGlow"), 2.0f);
    // Row 250 lies beyond the last key at row 10, and the track holds that key's value of 3.
    program->bind(250.0);
    EXPECT_FLOAT_EQ(uniformValue(id, "rGlow"), 3.0f);

    // A dynamic value set in between is restored to its initialiser at bind.
    program->setFloat("dSpeed", 7.0f);
    // setFloat reaches GL at once, which shows that the later 2.5 was written by bind() and wasn't
    // simply left there.
    EXPECT_EQ(uniformValue(id, "dSpeed"), 7.0f);
    program->bind(0.0);
    EXPECT_EQ(uniformValue(id, "dSpeed"), 2.5f);
    EXPECT_EQ(uniformValue(id, "dOffset", 1), -2.0f);
    // Row 0 is exactly on the first key, so its value of 1 is uploaded.
    EXPECT_FLOAT_EQ(uniformValue(id, "rGlow"), 1.0f);
}

TEST_F(ShaderProgramTest, TrackDrivenUniformWithoutFileOrDevice) {
    // No track file: an empty track, 0 at every bind.
    auto withDevice = build("NoFile", "./res/shader/vert.glsl", "./res/shader/uniforms.glsl");
    // A missing file doesn't stop the uniform from being driven: the entry exists and points to a
    // track without keys.
    ASSERT_EQ(withDevice->rocketUniforms.size(), 1u);
    withDevice->bind(3.0);
    EXPECT_EQ(uniformValue(withDevice->programId, "rGlow"), 0.0f);

    // No device: the uniform is not driven, and binding is still safe.
    std::string printed;
    // The overload with all arguments is needed here, since the short one passes the fixture's
    // device.
    auto withoutDevice =
        build("NoDevice", "./res/shader/vert.glsl", "./res/shader/uniforms.glsl", "", printed, nullptr);
    ASSERT_NE(withoutDevice->programId, 0u);
    EXPECT_TRUE(withoutDevice->rocketUniforms.empty());
    // The uniform stays in the general table, so it can still be looked up by name.
    EXPECT_EQ(withoutDevice->uniforms.count("rGlow"), 1u);
    withoutDevice->bind(3.0);
}

// Tracks belong to the pair of program name and uniform name. The first two programs both ask for
// "Fader:rFade" and get the same pointer, while the third asks for "Other:rFade".
TEST_F(ShaderProgramTest, ProgramsNamedAlikeShareTracks) {
    writeFile("res/shader/fade.glsl",
              "#version 410\nout vec4 colour;\nuniform float rFade;\nvoid main() { colour = vec4(rFade); }\n");
    auto a = build("Fader", "./res/shader/vert.glsl", "./res/shader/fade.glsl");
    auto b = build("Fader", "./res/shader/vert.glsl", "./res/shader/fade.glsl");
    auto c = build("Other", "./res/shader/vert.glsl", "./res/shader/fade.glsl");
    EXPECT_EQ(a->rocketUniforms.at("rFade"), b->rocketUniforms.at("rFade"));
    EXPECT_NE(a->rocketUniforms.at("rFade"), c->rocketUniforms.at("rFade"));
    // Three programs were built but two distinct track names were asked for.
    EXPECT_EQ(device->trackCount(), 2u);
    EXPECT_EQ(c->rocketUniforms.at("rFade")->name, "Other:rFade");
}

TEST_F(ShaderProgramTest, SettersCheckNameAndType) {
    auto program = build("Scene", "./res/shader/vert.glsl", "./res/shader/uniforms.glsl");
    ASSERT_NE(program->programId, 0u);
    const GLuint id = program->programId;
    // The setters write to the current program, so it has to be bound before the first of them.
    program->bind(0.0);

    EXPECT_EQ(capture([&] { program->setFloat("uTime", 4.0f); }), "");
    EXPECT_EQ(uniformValue(id, "uTime"), 4.0f);
    EXPECT_EQ(capture([&] { program->setVec2("uRes", 640.0f, 360.0f); }), "");
    // Component 1 is the second argument, which shows that both values arrive in order.
    EXPECT_EQ(uniformValue(id, "uRes", 1), 360.0f);

    // rColor is not track-driven, yet still settable as a vec3.
    EXPECT_EQ(capture([&] {
                  program->setUniform("rColor", UniformValue{UniformType::Vec3, {0.25f, 0.5f, 0.75f}});
              }),
              "");
    EXPECT_EQ(uniformValue(id, "rColor", 0), 0.25f);
    EXPECT_EQ(uniformValue(id, "rColor", 2), 0.75f);

    // A type mismatch is reported and nothing is uploaded, so uTime still reads 4 afterwards.
    EXPECT_EQ(capture([&] { program->setVec2("uTime", 1.0f, 2.0f); }),
              "[shader] Uniform 'uTime' is not of type 'vec2'\n");
    EXPECT_EQ(uniformValue(id, "uTime"), 4.0f);
    // The same call is made twice to show that the message is printed for each call and not just
    // once per name.
    EXPECT_EQ(capture([&] {
                  program->setFloat("uMissing", 1.0f);
                  program->setFloat("uMissing", 1.0f);
              }),
              "[shader] Uniform 'uMissing' not found\n[shader] Uniform 'uMissing' not found\n");
    // A type that can't be uploaded has a message of its own, different from the mismatch message
    // above.
    EXPECT_EQ(capture([&] {
                  program->setUniform("uTex", UniformValue{kUnhandledUniformType, {1, 2, 3}});
              }),
              "[shader] Setting uniform of type 'toString(type) unimplemented' is unimplemented\n");

    std::string printed;
    GLint location = 0;
    // The capture returns just the text, so the lambda stores the location through a reference.
    // Looking up a location doesn't depend on the type, so it works for a sampler that the setters
    // can't handle.
    printed = capture([&] { location = program->uniformLocation("uTex"); });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(location, glGetUniformLocation(id, "uTex"));
    EXPECT_NE(location, -1);
    // A name that was optimised away is reported like an unknown one and gives -1, which GL's
    // uniform calls ignore.
    printed = capture([&] { location = program->uniformLocation("rUnused"); });
    EXPECT_EQ(printed, "[shader] rUnused is not a valid shader variable\n");
    EXPECT_EQ(location, -1);
}

TEST_F(ShaderProgramTest, FailedProgramIsHarmlessToUse) {
    std::string printed;
    auto program = build("Broken", "./res/shader/vert.glsl", "./res/shader/none.glsl", "", printed, device.get());
    ASSERT_EQ(program->programId, 0u);
    // A working program is made current first. Otherwise the check for program 0 below would hold
    // even if binding the failed program did nothing.
    auto good = build("Plain", "./res/shader/vert.glsl", "./res/shader/plain.glsl");
    good->bind(0.0);

    printed = capture([&] {
        program->bind(1.0);
        program->setFloat("uTime", 1.0f);
        program->setVec2("uRes", 1.0f, 2.0f);
    });
    // On a failed program the setters stay silent, where a built program would print that the
    // uniform wasn't found.
    EXPECT_EQ(printed, "");
    // Starts at a value GL doesn't return here, so the 0 below has to come from the query.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    GLint location = 0;
    printed = capture([&] { location = program->uniformLocation("uTex"); });
    // Unlike the setters, the location lookup does report the name on a failed program.
    EXPECT_EQ(printed, "[shader] uTex is not a valid shader variable\n");
    EXPECT_EQ(location, -1);
    // The fixture fails the test if any of this raised a GL error.
}

TEST_F(ShaderProgramTest, MovingHandsTheProgramOver) {
    auto program = build("Plain", "./res/shader/vert.glsl", "./res/shader/plain.glsl");
    const GLuint id = program->programId;
    ASSERT_NE(id, 0u);
    {
        // The move takes over the GL name along with the name and the uniform table, and leaves
        // the source with id 0.
        ShaderProgram moved(std::move(*program));
        EXPECT_EQ(program->programId, 0u);
        EXPECT_EQ(moved.programId, id);
        EXPECT_EQ(moved.name, "Plain");
        EXPECT_EQ(moved.uniforms.count("uValue"), 1u);
        // Destroying the moved-from object must not delete the GL program, which now belongs to
        // moved.
        program.reset();
        EXPECT_EQ(glIsProgram(id), GL_TRUE);
    }
    // The new owner went out of scope at the brace above and deleted the program.
    EXPECT_EQ(glIsProgram(id), GL_FALSE);
}

TEST_F(ShaderProgramTest, GrowingAnArrayOfProgramsKeepsEveryProgramUsable) {
    // No space is reserved, so the vector reallocates as it grows and moves its programs to new
    // storage. If a moved-from program kept its id, its destructor would delete a GL program still
    // in use.
    std::vector<ShaderProgram> programs;
    std::vector<GLuint> ids;
    // Keeps the messages of 24 builds out of the test log; the text itself isn't checked.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 24; ++i) {
        programs.emplace_back("Plain", device.get(), "./res/shader/vert.glsl", "./res/shader/plain.glsl");
        ids.push_back(programs.back().programId);
    }
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < programs.size(); ++i) {
        ASSERT_EQ(programs[i].programId, ids[i]);
        ASSERT_EQ(glIsProgram(ids[i]), GL_TRUE);
        programs[i].bind(0.0);
        // Each program gets a value of its own, such as 3.5 for index 3. The values are read in a
        // second loop, so a write that landed in the wrong program would show.
        programs[i].setFloat("uValue", static_cast<float>(i) + 0.5f);
    }
    for (size_t i = 0; i < programs.size(); ++i)
        EXPECT_EQ(uniformValue(ids[i], "uValue"), static_cast<float>(i) + 0.5f);
    // A current program outlives its deletion until it is no longer current.
    glUseProgram(0);
    programs.clear();
    for (GLuint id : ids) EXPECT_EQ(glIsProgram(id), GL_FALSE);
}

// A scene in the mainImage form, as such scenes are written: no version, no
// output, no main; an include and a track-driven uniform as in any scene.
const char* kMainImageScene =
    "#include \"lib/common.glsl\"\n"
    "uniform float rGain;\n"
    "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
    "    fragColor = vec4(iResolution.x / 64.0, iResolution.y / 64.0, iTime / 4.0 + k, iResolution.z + rGain);\n"
    "}\n";

// The same form reading a texture input that the form doesn't have (it has
// four channels, 0 to 3).
const char* kMainImageChannelScene =
    "// Reads a texture it was never given.\n"
    "#include \"lib/common.glsl\"\n"
    "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
    "    vec2 uv = fragCoord / iResolution.xy;\n"
    "    fragColor = texture(iChannel4, uv);\n"
    "}\n";

// Builds a source without a version, an output or a main, then draws it and reads a pixel to prove
// that the added inputs carry the values passed to drawScene.
TEST_F(ShaderProgramTest, AMainImageSceneIsCompletedAndDrawsWithTheFormsInputs) {
    writeFile("res/shader/main_image.glsl", kMainImageScene);
    std::string printed;
    auto program = build("Form", "./res/shader/vert.glsl", "./res/shader/main_image.glsl", "", printed, device.get());
    EXPECT_EQ(printed, "[shader] Shader ./res/shader/main_image.glsl loaded\n");
    ASSERT_NE(program->programId, 0u);
    EXPECT_TRUE(program->mainImageForm);
    // The text that completes the source isn't a file, so the list holds the scene and its include
    // as usual.
    EXPECT_EQ(program->stageFiles[0],
              (std::vector<std::string>{"./res/shader/main_image.glsl", "./res/shader/lib/common.glsl"}));
    // rGain is driven by its track, as in any scene.
    EXPECT_EQ(program->rocketUniforms.count("rGain"), 1u);

    FullscreenQuad quad;
    // The size matches the 32 and 16 passed to drawScene, and the scene turns them into the colour
    // it writes.
    RenderTarget target(32, 16, {kSceneColourAttachment});
    SceneInputs inputs;
    ASSERT_TRUE(inputs.build({}, {}, ""));
    const ChannelList channels = SceneEntry().channels;
    printed = capture([&] { drawScene(*program, target, quad, inputs, channels, 0.0, 2.0f, 32, 16, 0.25f, 3); });
    EXPECT_EQ(printed, "");
    float rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    // The colour doesn't depend on fragCoord, so one pixel inside the target is enough.
    glReadPixels(5, 7, 1, 1, GL_RGBA, GL_FLOAT, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // iResolution (32, 16, 1), iTime 2, the included k 0, no track keys: rGain 0.
    EXPECT_FLOAT_EQ(rgba[0], 0.5f);
    // The four channels are 32 / 64 = 0.5, 16 / 64 = 0.25, 2 / 4 + 0 = 0.5 and 1 + 0 = 1.
    EXPECT_FLOAT_EQ(rgba[1], 0.25f);
    EXPECT_FLOAT_EQ(rgba[2], 0.5f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
}

TEST_F(ShaderProgramTest, AMainImageSceneReadingAChannelFailsAtTheAuthorsLine) {
    writeFile("res/shader/channel.glsl", kMainImageChannelScene);
    testing::internal::CaptureStdout();
    // Built directly, because the fixture's build() doesn't pass a report mode. The vendor line
    // therefore stays in the output, and the pattern begins with a part that accepts it.
    ShaderProgram program("Form", device.get(), "./res/shader/vert.glsl", "./res/shader/channel.glsl", "",
                          CompileReportMode::EveryForm);
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program.programId, 0u);
    EXPECT_THAT(printed, MatchesRegex("(.|\n)*\\[shader\\] Unable to compile shader [0-9]+\n"
                                      "\\[shader\\] \\./res/shader/channel\\.glsl\n"
                                      "\\./res/shader/channel\\.glsl:5:[0-9]+: error: [^\n]*iChannel4[^\n]*\n"
                                      "(.|\n)*"));
}

// Run by CTest with force_gl_vendor=AMD, so Mesa presents itself as "AMD" and
// its logs are read as located lines.
class AmdVendor : public ShaderProgramTest {
protected:
    void SetUp() override {
        const char* forced = std::getenv("force_gl_vendor");
        // getenv gives null for an unset variable, so that is tested before strcmp. The skip comes
        // before the base SetUp, so no fixture files are written for a test that won't run.
        if (!forced || std::strcmp(forced, "AMD") != 0) GTEST_SKIP() << "needs force_gl_vendor=AMD";
        ShaderProgramTest::SetUp();
    }
};

TEST_F(AmdVendor, CompileErrorInIncludedFileNamesThatFileAndLine) {
    writeFile(
        "res/shader/bad_frag.glsl",
        "#version 410\nout vec4 colour;\n#include \"lib/bad.glsl\"\nvoid main() { colour = vec4(k + missingToo); }\n");
    writeFile("res/shader/lib/bad.glsl", "float k = 1.0;\nfloat oops = undefinedThing;\n");
    std::string printed;
    auto program = build("Broken", "./res/shader/vert.glsl", "./res/shader/bad_frag.glsl", "", printed, device.get());
    EXPECT_EQ(program->vendor, ShaderVendor::Amd);
    EXPECT_EQ(program->programId, 0u);
    EXPECT_THAT(printed, MatchesRegex("\\[shader\\] Unable to compile shader [0-9]+\n"
                                      "\\[shader\\] \\./res/shader/bad_frag\\.glsl\n"
                                      "\\./res/shader/lib/bad\\.glsl:2\\([0-9]+\\): error: [^\n]*undefinedThing[^\n]*\n"
                                      "\\./res/shader/bad_frag\\.glsl:4\\([0-9]+\\): error: [^\n]*missingToo[^\n]*\n"
                                      "(.|\n)*\n\n"));
}

TEST_F(AmdVendor, AMainImageSceneReadingAChannelNamesTheAuthorsFileAndLine) {
    writeFile("res/shader/channel.glsl", kMainImageChannelScene);
    std::string printed;
    auto program = build("Form", "./res/shader/vert.glsl", "./res/shader/channel.glsl", "", printed, device.get());
    EXPECT_EQ(program->programId, 0u);
    // The same scene and line as in the test for every vendor, but here the column is in
    // parentheses after the line number.
    EXPECT_THAT(printed, MatchesRegex("\\[shader\\] Unable to compile shader [0-9]+\n"
                                      "\\[shader\\] \\./res/shader/channel\\.glsl\n"
                                      "\\./res/shader/channel\\.glsl:5\\([0-9]+\\): error: [^\n]*iChannel4[^\n]*\n"
                                      "(.|\n)*\n\n"));
}

}  // namespace

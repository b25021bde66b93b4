// The studio's shader reload against the real driver: a saved include
// rebuilds the programs that read it, a broken save keeps the old program
// with the report, and a fix brings the new one.
#include "gl_fixture.h"

#include "shader/reference_compiler.h"
#include "shader/shader_program.h"
#include "studio/shader_reloader.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const char* const kVertex = "#version 410\nin vec2 aPos;\nvoid main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";

// A main file that depends on k from the shared include and on one uniform named by the caller.
// The uniform feeds the output, so linking keeps it active and a test can recognise the rebuilt
// program by its name: "uA" gives `colour = vec4(k + uA)`.
std::string fragment(const char* uniform) {
    return std::string("#version 410\nout vec4 colour;\n#include \"lib/inc.glsl\"\nuniform float ") + uniform +
           ";\nvoid main() { colour = vec4(k + " + uniform + "); }\n";
}

void save(const std::string& path, const std::string& text) { saveAsAnEditorDoes(path, text); }

// Two programs share the vertex shader and lib/inc.glsl but have main files of their own. Saving
// the include therefore concerns both of them, and saving a.glsl only A. Tests save a file, call
// look() to notice it, rebuild() to build, and framePresented() to report the timing.
class StudioShaderReloader : public GlTempDirTest {
protected:
    void SetUp() override {
        GlTempDirTest::SetUp();
        if (HasFatalFailure()) return;
        writeFile("res/shader/vert.glsl", kVertex);
        writeFile("res/shader/lib/inc.glsl", "const float k = 0.25;\n");
        writeFile("res/shader/a.glsl", fragment("uA"));
        writeFile("res/shader/b.glsl", fragment("uB"));
        a_ = build("A", "./res/shader/a.glsl");
        b_ = build("B", "./res/shader/b.glsl");
        // Both must start out built: the tests compare later ids with these, and 0 is the id of a
        // failed build.
        ASSERT_NE(a_->programId, 0u);
        ASSERT_NE(b_->programId, 0u);
        reloader_.watch(*a_, "./res/shader/vert.glsl", "./res/shader/a.glsl");
        reloader_.watch(*b_, "./res/shader/vert.glsl", "./res/shader/b.glsl");
    }
    void TearDown() override {
        // The programs go before the base class cleans up, not with the fixture's destructor,
        // which runs after TearDown.
        a_.reset();
        b_.reset();
        GlTempDirTest::TearDown();
    }

    static std::unique_ptr<ShaderProgram> build(const char* name, const char* path) {
        // The capture keeps the build's progress lines out of the test log. googletest allows one
        // stdout capture at a time, so build() must not be called while another is open.
        testing::internal::CaptureStdout();
        auto program = std::make_unique<ShaderProgram>(name, nullptr, "./res/shader/vert.glsl", path, "",
                                                       CompileReportMode::EveryForm);
        testing::internal::GetCapturedStdout();
        return program;
    }
    // Runs `action`, giving what it printed.
    static std::string printed(const std::function<void()>& action) { return printedBy(action); }
    // Calls rebuild() until no check waits or runs (a bounded poll), giving
    // what it printed.
    std::string settle() {
        return printed([&] {
            // At most 1000 rounds of 10 ms, about ten seconds of sleeping. Running out is not
            // reported here, so a caller that needs the checks finished must test checking()
            // itself.
            for (int i = 0; i < 1000 && reloader_.checking(); ++i) {
                // With nothing on screen and no room for others, these calls build no program and
                // only move the checks along.
                reloader_.rebuild({}, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }

    std::unique_ptr<ShaderProgram> a_;
    std::unique_ptr<ShaderProgram> b_;
    // The studio's: its rebuilds trace every form.
    ShaderReloader reloader_{CompileReportMode::EveryForm};
};

// The call allows for both programs on screen and ten more, so the unchanged id shows that
// rebuild() acts only on what look() has noticed.
TEST_F(StudioShaderReloader, NothingSavedNothingRebuilt) {
    const GLuint before = a_->programId;
    EXPECT_EQ(reloader_.look(), 0);
    reloader_.rebuild({a_.get(), b_.get()}, 10);
    EXPECT_EQ(a_->programId, before);
    EXPECT_FALSE(reloader_.hasUnpresented());
}

// The reload replaces the GL program inside the ShaderProgram object, not the object itself, so
// pointers held elsewhere stay good while programId and the uniforms change.
TEST_F(StudioShaderReloader, ASavedMainFileRebuildsItsProgramInItsSlot) {
    ShaderProgram* slot = a_.get();
    const GLuint before = a_->programId;
    save("res/shader/a.glsl", fragment("uRenamed"));
    EXPECT_EQ(reloader_.look(), 1);
    printed([&] { reloader_.rebuild({a_.get()}, 0); });
    EXPECT_EQ(a_.get(), slot);
    EXPECT_NE(a_->programId, 0u);
    EXPECT_EQ(a_->uniforms.count("uRenamed"), 1u);
    EXPECT_EQ(a_->uniforms.count("uA"), 0u);
    // This also shows that the driver did not hand the old id to the new program, as it could have
    // if the old one had been deleted first.
    EXPECT_EQ(glIsProgram(before), GL_FALSE) << "the old program is gone";
    EXPECT_EQ(reloader_.look(), 0) << "rebuilt, nothing is left to do";

    ASSERT_TRUE(reloader_.hasUnpresented());
    // framePresented() closes the measurement: it prints the total from save to picture with its
    // three parts and clears the unpresented state, so each reload is reported once.
    const std::string timing = printed([&] { reloader_.framePresented(); });
    EXPECT_THAT(timing, StartsWith("[studio] reloaded ./res/shader/a.glsl (A): save to picture "));
    EXPECT_THAT(timing, HasSubstr(" = noticed "));
    EXPECT_THAT(timing, HasSubstr(" + rebuilt "));
    EXPECT_THAT(timing, HasSubstr(" + first frame "));
    EXPECT_FALSE(reloader_.hasUnpresented());
}

// The first argument of rebuild() lists the programs on screen, which are built whatever the
// second one says. The second limits how many others may be built in that call, so work left over
// waits for later frames.
TEST_F(StudioShaderReloader, ASavedIncludeRebuildsEveryReaderOnScreenFirst) {
    const GLuint aBefore = a_->programId;
    const GLuint bBefore = b_->programId;
    save("res/shader/lib/inc.glsl", "const float k = 0.75;\n");
    EXPECT_EQ(reloader_.look(), 2);
    // Only b is on screen and no other may be built this frame.
    printed([&] { reloader_.rebuild({b_.get()}, 0); });
    EXPECT_NE(b_->programId, bBefore);
    // A was noticed by the same look() but stays pending, with its old program intact.
    EXPECT_EQ(a_->programId, aBefore);
    // The next frame builds one more.
    printed([&] { reloader_.rebuild({}, 1); });
    EXPECT_NE(a_->programId, aBefore);
    EXPECT_EQ(reloader_.look(), 0);
    // Only a program on screen has a picture to time.
    const std::string timing = printed([&] { reloader_.framePresented(); });
    EXPECT_THAT(timing, HasSubstr("[studio] reloaded ./res/shader/b.glsl (B): save to picture "));
    EXPECT_THAT(timing, HasSubstr("[studio] reloaded ./res/shader/a.glsl (A): rebuilt "));
    EXPECT_THAT(timing, HasSubstr(" ms, not on screen\n"));
}

// The studio watches the folders of these files: an include a rebuild reads
// for the first time, from a folder of its own, must be among them.
TEST_F(StudioShaderReloader, TheWatchedFilesAreEveryFileReadAndGrowWithARebuild) {
    // Takes its argument by value and sorts that copy, so the comparisons don't depend on the
    // order in which the reloader lists its files.
    const auto sorted = [](std::vector<std::string> paths) {
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    EXPECT_EQ(sorted(reloader_.watchedFiles()),
              (std::vector<std::string>{"./res/shader/a.glsl", "./res/shader/b.glsl", "./res/shader/lib/inc.glsl",
                                        "./res/shader/vert.glsl"}));
    // Only compared for being different: a changed value tells the watcher to fetch the list of
    // files again.
    const uint64_t generation = reloader_.filesGeneration();
    // The include is written before the main file that names it, so the rebuild finds it.
    writeFile("res/shader/deep/more.glsl", "const float m = 0.5;\n");
    save("res/shader/a.glsl", std::string("#version 410\nout vec4 colour;\n#include \"deep/more.glsl\"\n") +
                                  "void main() { colour = vec4(m); }\n");
    reloader_.look();
    printed([&] { reloader_.rebuild({a_.get()}, 0); });
    ASSERT_NE(a_->programId, 0u);
    EXPECT_NE(reloader_.filesGeneration(), generation);
    // The new include has joined the list. lib/inc.glsl stays although A no longer reads it,
    // because B still does.
    EXPECT_EQ(sorted(reloader_.watchedFiles()),
              (std::vector<std::string>{"./res/shader/a.glsl", "./res/shader/b.glsl", "./res/shader/deep/more.glsl",
                                        "./res/shader/lib/inc.glsl", "./res/shader/vert.glsl"}));
}

// A failed build must leave the GL program and its id untouched, keep the report in lastError(),
// and not be tried again until a file changes. The next good save then rebuilds both readers and
// clears the error.
TEST_F(StudioShaderReloader, ABrokenSaveKeepsTheOldProgramAndItsReportUntilFixed) {
    const GLuint before = a_->programId;
    save("res/shader/lib/inc.glsl", "const float k = 0.25;\nfloat broken = undefinedThing;\n");
    reloader_.look();
    const std::string out = printed([&] { reloader_.rebuild({a_.get(), b_.get()}, 0); });
    EXPECT_EQ(a_->programId, before) << "the last good program keeps drawing";
    EXPECT_EQ(glIsProgram(before), GL_TRUE);
    // The fault is on the include's second line, so the report has to name that file and line, not
    // the main file that was built.
    EXPECT_THAT(out, HasSubstr("./res/shader/lib/inc.glsl:2"));
    EXPECT_THAT(out, HasSubstr("[studio] ./res/shader/a.glsl did not build; the last good program keeps drawing\n"));
    EXPECT_THAT(reloader_.lastError(), HasSubstr("./res/shader/lib/inc.glsl:2"));
    // A failed rebuild brings no new picture, so there is nothing to time.
    EXPECT_FALSE(reloader_.hasUnpresented());
    EXPECT_EQ(reloader_.look(), 0) << "no retry until the next save";

    save("res/shader/lib/inc.glsl", "const float k = 0.5;\n");
    EXPECT_EQ(reloader_.look(), 2);
    printed([&] { reloader_.rebuild({a_.get(), b_.get()}, 0); });
    EXPECT_NE(a_->programId, before);
    EXPECT_NE(a_->programId, 0u);
    EXPECT_EQ(reloader_.lastError(), "");
}

// The driver's warnings and the reference compiler's verdict on a saved
// program, found on a later call than its build and kept for the overlay
// until the program checks clean.
TEST_F(StudioShaderReloader, ARebuiltProgramIsCheckedAfterItsBuildAndItsNotesStayUntilItChecksClean) {
    const GLuint before = a_->programId;
    // A line continuation (GLSL 4.20's, which Mesa takes in a 4.10 stage) and
    // a variable used before it is set.
    save("res/shader/a.glsl",
         "#version 410\nout vec4 colour;\n#define K \\\n    0.5\nvoid main() {\n    vec4 c;\n    colour = c + K;\n}\n");
    reloader_.look();
    const std::string built = printed([&] { reloader_.rebuild({a_.get()}, 0); });
    EXPECT_NE(a_->programId, before) << "the driver builds it";
    EXPECT_NE(a_->programId, 0u);
    EXPECT_TRUE(reloader_.checking()) << "its check waits for a later call";
    EXPECT_THAT(built, Not(HasSubstr("reference compiler")));

    const std::string checked = settle();
    // settle() gives up quietly after its last round, so this stops the test before it reads
    // unfinished notes.
    ASSERT_FALSE(reloader_.checking());
    // The reference compiler may be absent from the machine. The driver's own warnings are
    // expected either way, so they are tested outside this branch.
    if (referenceCompilerAvailable()) {
        EXPECT_THAT(checked,
                    HasSubstr("[studio] reference compiler: ./res/shader/a.glsl (A) refused, 1 errors, 0 warnings\n"));
        EXPECT_THAT(reloader_.lastNotes(), HasSubstr("\n./res/shader/a.glsl:3: ERROR: 'line continuation'"));
        EXPECT_THAT(reloader_.lastNotes(),
                    HasSubstr("\n./res/shader/a.glsl: the driver accepts this program and the reference compiler "
                              "refuses it"));
    }
    EXPECT_THAT(reloader_.lastNotes(), HasSubstr("[studio] the driver warns on ./res/shader/a.glsl (A):\n"));
    EXPECT_THAT(reloader_.lastNotes(), HasSubstr("\n./res/shader/a.glsl:7:"));
    // The kept notes are the same text that was printed, not a shortened form.
    EXPECT_THAT(checked, HasSubstr(reloader_.lastNotes()));

    save("res/shader/a.glsl", fragment("uA"));
    reloader_.look();
    printed([&] { reloader_.rebuild({a_.get()}, 0); });
    const std::string clean = settle();
    if (referenceCompilerAvailable()) {
        EXPECT_THAT(clean, HasSubstr("[studio] reference compiler: ./res/shader/a.glsl (A) accepted, 0 errors"));
    }
    // Empty notes show that both the driver's warnings and any refusal from the earlier save were
    // dropped.
    EXPECT_EQ(reloader_.lastNotes(), "");
}

// A program the studio starts with says its driver's warnings when it is
// watched; its reference check waits for a save.
TEST_F(StudioShaderReloader, AProgramWatchedWithTheDriversWarningsSaysThemAtOnce) {
    writeFile("res/shader/w.glsl", "#version 410\nout vec4 colour;\nvoid main() {\n    vec4 c;\n    colour = c;\n}\n");
    std::unique_ptr<ShaderProgram> warned = build("W", "./res/shader/w.glsl");
    ASSERT_NE(warned->programId, 0u);
    const std::string out = printed([&] { reloader_.watch(*warned, "./res/shader/vert.glsl", "./res/shader/w.glsl"); });
    EXPECT_THAT(out, HasSubstr("[studio] the driver warns on ./res/shader/w.glsl (W):\n./res/shader/w.glsl:5:"));
    EXPECT_EQ(out, reloader_.lastNotes());
    // watch() queues no check; only a rebuild does.
    EXPECT_FALSE(reloader_.checking());
}

// A program whose first build failed, with id 0, can still be watched. While its file is missing
// look() finds nothing to do, and the file's appearance counts as a save, so the same object gets
// its first working program.
TEST_F(StudioShaderReloader, AMissingMainFileIsBuiltOnceItAppears) {
    std::unique_ptr<ShaderProgram> late = build("Late", "./res/shader/late.glsl");
    ASSERT_EQ(late->programId, 0u);
    reloader_.watch(*late, "./res/shader/vert.glsl", "./res/shader/late.glsl");
    EXPECT_EQ(reloader_.look(), 0);
    save("res/shader/late.glsl", fragment("uLate"));
    EXPECT_EQ(reloader_.look(), 1);
    printed([&] { reloader_.rebuild({late.get()}, 0); });
    EXPECT_NE(late->programId, 0u);
    EXPECT_EQ(late->uniforms.count("uLate"), 1u);
}

}  // namespace

// Builds every program of the shipped res/ on the test driver, from the source
// root, and checks the interface the demo relies on: clean builds, 2 to 4
// track-driven uniforms per scene, uTime and uRes in use.
#include "gl_fixture.h"
#include "support/temp_dir.h"

#include "demo/scene_table.h"
#include "shader/shader_program.h"
#include "sync/sync_device.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// isScene separates the scenes from the composite and present passes, which may print sampler
// messages and aren't held to a number of tracks.
struct ShippedProgram {
    std::string name;
    std::string fragmentFile;  // under ./res/shader/
    bool isScene;
};

// Scenes come first in table order, followed by the two passes. The tests are parameterised by
// index into this list, so its order also decides their names.
std::vector<ShippedProgram> shippedPrograms() {
    std::vector<ShippedProgram> programs;
    for (const SceneEntry& e : shippedScenes()) programs.push_back({e.name, e.fragmentFile, true});
    programs.push_back({kCompositeProgram.name, kCompositeProgram.fragmentFile, false});
    programs.push_back({kPresentProgram.name, kPresentProgram.fragmentFile, false});
    return programs;
}

// A newline at the end of the text adds no empty line, while an empty line in the middle is kept
// and would count as an unexpected message.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Builds one program from the source root, the way the demo does, and keeps
// what it printed.
class ShippedShadersTest : public GlTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // The shader and track paths begin with ./res, so they resolve once the source root is the
        // working directory.
        cwd_ = std::make_unique<WorkingDirectory>(QUILLMOTH_SOURCE_DIR);
        ASSERT_TRUE(cwd_->ok());
        device_ = SyncDevice::create("./res/rocket/sync");
        ASSERT_NE(device_, nullptr);
    }

    void TearDown() override {
        // The program holds pointers to the device's tracks, so it is released first.
        program_.reset();
        device_.reset();
        if (cwd_) {
            EXPECT_TRUE(cwd_->restore());
        }
        GlTest::TearDown();
    }

    // The list is built once and kept, so the returned reference stays valid for the whole run.
    const ShippedProgram& entry() const {
        static const std::vector<ShippedProgram> programs = shippedPrograms();
        return programs[static_cast<size_t>(GetParam())];
    }

    // The build's output, line by line.
    std::vector<std::string> build() {
        testing::internal::CaptureStdout();
        // No geometry path is given, so these are built from a vertex and a fragment stage.
        program_ = std::make_unique<ShaderProgram>(entry().name, device_.get(), kVertexFile,
                                                   kShaderDirectory + entry().fragmentFile);
        std::fflush(stdout);
        return splitLines(testing::internal::GetCapturedStdout());
    }

    std::unique_ptr<SyncDevice> device_;
    std::unique_ptr<ShaderProgram> program_;

private:
    std::unique_ptr<WorkingDirectory> cwd_;
};

TEST_P(ShippedShadersTest, BuildsWithOnlyExpectedMessages) {
    const std::vector<std::string> lines = build();
    // The output was captured and isn't in the log, so a failed build prints it as part of this
    // message.
    ASSERT_NE(program_->programId, 0u) << entry().fragmentFile << " failed to build:\n"
                                       << ::testing::PrintToString(lines);

    const std::string loaded = "[shader] Shader ./res/shader/" + entry().fragmentFile + " loaded";
    const std::regex vendorLine(R"(\[shader\] Include aware error parsing not supported for '.*')");
    const std::regex samplerLine(R"(\[shader\] Unknown uniform type \d+)");
    int loadedCount = 0;
    int vendorCount = 0;
    // Each line has to fall into one of the known kinds. A sampler message in a scene reaches the
    // last branch and fails, since only the two passes may read textures this way.
    for (const std::string& line : lines) {
        if (line == loaded) {
            ++loadedCount;
        } else if (std::regex_match(line, vendorLine)) {
            ++vendorCount;
        } else if (!entry().isScene && std::regex_match(line, samplerLine)) {
            // The composite and present passes read their inputs through samplers.
        } else {
            ADD_FAILURE() << entry().fragmentFile << ": unexpected message: " << line;
        }
    }
    EXPECT_EQ(loadedCount, 1);
    // The line about error parsing depends on the driver's vendor, so both none and one are
    // accepted.
    EXPECT_LE(vendorCount, 1);
}

TEST_P(ShippedShadersTest, UsesTimeAndResolution) {
    build();
    ASSERT_NE(program_->programId, 0u);
    const auto time = program_->uniforms.find("uTime");
    const auto res = program_->uniforms.find("uRes");
    // Asserted rather than expected, because the iterators are dereferenced below. Being declared
    // isn't enough: a uniform that is never read isn't active and so isn't found.
    ASSERT_NE(time, program_->uniforms.end()) << entry().fragmentFile << " does not use uTime";
    ASSERT_NE(res, program_->uniforms.end()) << entry().fragmentFile << " does not use uRes";
    EXPECT_EQ(time->second.type, UniformType::Float);
    EXPECT_EQ(res->second.type, UniformType::Vec2);
}

TEST_P(ShippedShadersTest, SceneHasTwoToFourTrackDrivenUniforms) {
    // Skips before building, since the limits are for scenes alone.
    if (!entry().isScene) GTEST_SKIP() << "not a scene";
    build();
    ASSERT_NE(program_->programId, 0u);
    const size_t count = program_->rocketUniforms.size();
    EXPECT_GE(count, 2u) << entry().fragmentFile;
    EXPECT_LE(count, 4u) << entry().fragmentFile;
    for (const auto& [name, track] : program_->rocketUniforms) {
        EXPECT_NE(track, nullptr) << name;
        EXPECT_EQ(program_->uniforms.at(name).type, UniformType::Float) << name;
    }
}

// GoogleTest wants unique names made of letters, digits and underscores. The index makes them
// unique even for equal file names, and other characters become underscores: index 3 with
// "a/my-scene.glsl" gives "3_a_my_scene".
std::string programTestName(const ::testing::TestParamInfo<int>& info) {
    const ShippedProgram p = shippedPrograms()[static_cast<size_t>(info.param)];
    std::string name = std::to_string(info.param) + "_";
    for (char c : p.fragmentFile.substr(0, p.fragmentFile.find('.')))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The range is sized by the same list that entry() indexes, so each parameter is a valid index and
// a new entry gets its tests without a change here.
INSTANTIATE_TEST_SUITE_P(AllPrograms, ShippedShadersTest,
                         ::testing::Range(0, static_cast<int>(shippedPrograms().size())), programTestName);

// The two "Ayy6" scenes read the same tracks, so they must declare the same
// track-driven uniforms or one of them would be driven by tracks meant for nothing.
class SharedTrackNamesTest : public GlTest {};

TEST_F(SharedTrackNamesTest, LikeNamedScenesDeclareTheSameTrackUniforms) {
    WorkingDirectory cwd(QUILLMOTH_SOURCE_DIR);
    ASSERT_TRUE(cwd.ok());
    {
        // The inner block ends the device's life before the working directory is restored.
        std::unique_ptr<SyncDevice> device = SyncDevice::create("./res/rocket/sync");
        ASSERT_NE(device, nullptr);
        testing::internal::CaptureStdout();
        std::vector<std::set<std::string>> names;
        std::vector<std::string> programNames;
        for (const SceneEntry& e : shippedScenes()) {
            // Each program lives for one turn of the loop, so its uniform names are copied out
            // before it is destroyed.
            ShaderProgram program(e.name, device.get(), kVertexFile, fragmentPath(e));
            std::set<std::string> set;
            for (const auto& entry : program.rocketUniforms) set.insert(entry.first);
            names.push_back(set);
            programNames.push_back(e.name);
        }
        std::fflush(stdout);
        testing::internal::GetCapturedStdout();
        // Compares each pair once: three entries give (0, 1), (0, 2) and (1, 2). Pairs with
        // different program names are passed over, because their tracks are separate.
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
                if (programNames[i] == programNames[j]) {
                    EXPECT_EQ(names[i], names[j]) << "entries " << i << " and " << j << " (" << programNames[i] << ")";
                }
    }
    EXPECT_TRUE(cwd.restore());
}

}  // namespace

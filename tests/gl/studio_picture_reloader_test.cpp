// The studio's picture reload against the real driver: a saved picture is
// drawn from the next frame on, a broken save keeps the last good picture
// and says why, and a fix brings the new one.
#include "demo/scene_inputs.h"
#include "demo/scene_pass.h"
#include "demo/scene_table.h"
#include "gl_fixture.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/render_target.h"
#include "image/picture_file.h"
#include "image/png_writer.h"
#include "shader/shader_program.h"
#include "studio/picture_reloader.h"

#include <gmock/gmock.h>

#include <string>

namespace {

using ::testing::HasSubstr;

const char* const kVertex = "#version 410\nin vec2 aPos;\nvoid main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
// Each fragment samples the picture at its centre, so the whole target takes one colour. With an
// even-sized picture, (0.5, 0.5) lies on a corner between texels, which doesn't matter here
// because savePicture fills them all alike.
const char* const kShow =
    "#version 410\nuniform sampler2D tLogo;\nout vec4 colour;\n"
    "void main() { colour = texture(tLogo, vec2(0.5)); }\n";

// A one-colour picture, saved as an editor saves it.
void savePicture(const std::string& path, uint8_t r, uint8_t g, uint8_t b, int side = 2) {
    // Tightly packed RGB rows: side 2 gives 2 * 2 * 3 = 12 bytes, and the row stride passed below
    // is 6. The cast comes first so that the product is computed in size_t.
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 3, 0);
    for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b;
    saveAsAnEditorDoes(path, [&] {
        std::string error;
        // A failed ASSERT returns from this lambda only. The failure is recorded, but the code
        // after savePicture still runs.
        ASSERT_TRUE(png::writePng(path, side, side, 3, pixels.data(), side * 3, error)) << error;
    });
}

class StudioPictureReloader : public GlTempDirTest {
protected:
    void SetUp() override {
        GlTempDirTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // tested here before anything else is built on it.
        if (HasFatalFailure()) return;
        writeFile("res/shader/vert.glsl", kVertex);
        writeFile("res/shader/show.glsl", kShow);
        savePicture("res/logo.png", 255, 0, 0);
        entries = {{"Logo", "res/logo.png", PictureFilter::Nearest, PictureWrap::Clamp}};
        std::vector<Picture> pictures(1);
        std::string error;
        ASSERT_TRUE(readPictureFile("./res/logo.png", pictures[0], error)) << error;
        ASSERT_TRUE(inputs.build(entries, pictures, ""));
        program = std::make_unique<ShaderProgram>("Show", nullptr, "./res/shader/vert.glsl", "./res/shader/show.glsl");
        ASSERT_NE(program->programId, 0u);
        // Watching starts after the red picture was saved and loaded, so that save counts as
        // already seen and the first look() gives 0.
        reloader.watch(entries);
    }
    void TearDown() override {
        // Released by hand because the fixture's members are destroyed only after TearDown has
        // returned, when the base class has already cleaned up.
        program.reset();
        GlTempDirTest::TearDown();
    }

    // The colour the scene draws now, 8-bit.
    std::vector<int> drawn() {
        drawScene(*program, target, quad, inputs, SceneEntry().channels, 0.0, 0.0f, 4, 4);
        float rgba[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
        // One pixel inside the 4x4 target is enough, since the shader writes the same colour to
        // them all.
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_FLOAT, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Adding 0.5 before the truncating cast rounds to the nearest step: 1.0 becomes 255.5 and
        // then 255, and 0.0 becomes 0.5 and then 0. Alpha is left out.
        return {static_cast<int>(rgba[0] * 255.0f + 0.5f), static_cast<int>(rgba[1] * 255.0f + 0.5f),
                static_cast<int>(rgba[2] * 255.0f + 0.5f)};
    }

    std::vector<PictureEntry> entries;
    SceneInputs inputs;
    PictureReloader reloader;
    std::unique_ptr<ShaderProgram> program;
    FullscreenQuad quad;
    RenderTarget target{4, 4, {kSceneColourAttachment}};
};

// The steps build on each other: red, then green, then a broken save, then blue. look() gives the
// number of pictures replaced, so a failed read counts as 0, just like no save at all, and only
// lastError() tells the two apart.
TEST_F(StudioPictureReloader, ASavedPictureIsDrawnABrokenOneKeepsTheLastGoodOneAndSaysWhy) {
    EXPECT_EQ(drawn(), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(reloader.look(inputs), 0) << "nothing was saved";

    savePicture("res/logo.png", 0, 255, 0);
    EXPECT_EQ(reloader.look(inputs), 1);
    EXPECT_EQ(drawn(), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(reloader.lastError(), "");

    saveAsAnEditorDoes("res/logo.png", "half a save");
    std::string printed = printedBy([&] { EXPECT_EQ(reloader.look(inputs), 0); });
    EXPECT_THAT(reloader.lastError(), HasSubstr("res/logo.png: "));
    EXPECT_THAT(reloader.lastError(), HasSubstr("(the last good picture stays)"));
    EXPECT_THAT(printed, HasSubstr("[studio] res/logo.png: "));
    // Still green from the save before, not the red picture the scene was built with.
    EXPECT_EQ(drawn(), (std::vector<int>{0, 255, 0}));

    // Fixed at another size: a new texture in the same place.
    savePicture("res/logo.png", 0, 0, 255, 8);
    printed = printedBy([&] { EXPECT_EQ(reloader.look(inputs), 1); });
    EXPECT_THAT(printed, HasSubstr("[studio] picture res/logo.png reloaded (8x8)"));
    EXPECT_EQ(reloader.lastError(), "");
    EXPECT_EQ(drawn(), (std::vector<int>{0, 0, 255}));
}

}  // namespace

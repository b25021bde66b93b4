// The contact sheet tool run as a user runs it, from a fixture production's
// root: it draws the production's scenes, in its order, and turns the row into
// seconds at its tempo.
#include "e2e_support.h"
#include "image/picture_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

const char* const kContactSheet = QUILLMOTH_CONTACT_SHEET_EXE;

// The width and height a PNG file's header states; false when it is no PNG.
bool pngSize(const std::string& path, uint32_t& width, uint32_t& height) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
    auto word = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    width = word(16);
    height = word(20);
    return true;
}

// A timing line's start as the tool prints it: index, program, file.
std::string timingLine(int index, const char* name, const char* file) {
    char text[128];
    std::snprintf(text, sizeof text, "\n%2d  %-22s %-36s ", index, name, file);
    return text;
}

TEST(ContactSheet, DrawsTheProductionsScenesInItsOrderAtItsTempo) {
    const struct {
        const char* production;  // res/production.conf; null: none, the shipped production
        const char* wrote;       // the sheet's size, the row and its seconds
        std::vector<std::string> timing;
    } cases[] = {
        {"name Fixture\n"
         "tempo 120\n"
         "rows-per-beat 4\n"
         "scene Third ayy_lmao_marching2.glsl\n"
         "scene First basic_frag.glsl\n"
         "scene Second kukkatunneli.glsl\n",
         "Wrote sheet.png (48x8, row 64.0, 8.000 s)\n",  // one row of three cells; 8 rows a second
         {timingLine(0, "Third", "ayy_lmao_marching2.glsl"), timingLine(1, "First", "basic_frag.glsl"),
          timingLine(2, "Second", "kukkatunneli.glsl")}},
        {"tempo 127.5\n"
         "rows-per-beat 2\n"
         "scene A basic_frag.glsl\nscene B basic_frag.glsl\nscene C basic_frag.glsl\nscene D basic_frag.glsl\n"
         "scene E basic_frag.glsl\nscene F basic_frag.glsl\nscene G kukkatunneli.glsl\n",
         "Wrote sheet.png (96x16, row 64.0, 15.059 s)\n",  // six cells a row, the seventh below
         {timingLine(5, "F", "basic_frag.glsl"), timingLine(6, "G", "kukkatunneli.glsl")}},
        {nullptr,
         "Wrote sheet.png (96x40, row 64.0, 3.310 s)\n",  // the shipped 30 scenes at 145 BPM, 8 rows a beat
         {timingLine(0, "Basic", "basic_frag.glsl"), timingLine(29, "LooneyTunnelTwoDee", "kukkatunneli.glsl")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.production ? c.production : "shipped");
        TempDir dir;
        writeFixtureRes(dir.path(), 1.0);
        if (c.production) writeFile(dir.path() + "/res/production.conf", c.production);

        RunOptions options;
        options.program = kContactSheet;
        options.arguments = {"--row", "64", "--size", "16x8", "--timing", "--out", "sheet.png"};
        const RunResult run = runQuillmoth(dir.path(), options);
        ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(std::string("\n") + c.wrote), std::string::npos) << run.out;  // after the shaders' lines
        for (const std::string& line : c.timing)
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;

        uint32_t width = 0, height = 0;
        ASSERT_TRUE(pngSize(dir.path() + "/sheet.png", width, height));
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        EXPECT_NE(std::string(c.wrote).find("(" + size + ","), std::string::npos) << size;
    }
}

TEST(ContactSheet, RefusesABadProductionFileWithItsLine) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    writeFile(dir.path() + "/res/production.conf", "tempo 120\nrows-per-beat 0\nscene A basic_frag.glsl\n");

    RunOptions options;
    options.program = kContactSheet;
    options.arguments = {"--row", "64", "--size", "16x8", "--out", "sheet.png"};
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.rfind("res/production.conf:2: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/sheet.png"));
}

// A scene that shows its buffer, and one that adds to its last frame: drawn
// as on their first frame on screen, the buffer drawn (not black) and the
// last frame black, each said on standard error.
TEST(ContactSheet, DrawsAScenesBuffersAndSaysItsMemoryStartsBlack) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    writeFile(dir.path() + "/res/shader/orange.glsl",
              "void mainImage(out vec4 c, in vec2 p) { c = vec4(1.0, 0.5, 0.0, 1.0) + texture(iChannel0, p); }\n");
    writeFile(dir.path() + "/res/shader/shows_a.glsl",
              "#version 410 core\nuniform sampler2D tA;\nlayout(location = 0) out vec4 fragColor;\n"
              "void main() { fragColor = texelFetch(tA, ivec2(gl_FragCoord.xy), 0); }\n");
    writeFile(
        dir.path() + "/res/shader/adds.glsl",
        "#version 410 core\nuniform sampler2D tPrevious;\nlayout(location = 0) out vec4 fragColor;\n"
        "void main() { fragColor = texelFetch(tPrevious, ivec2(gl_FragCoord.xy), 0) + vec4(0.0, 0.0, 1.0, 1.0); }\n");
    writeFile(dir.path() + "/res/production.conf",
              "scene Plain basic_frag.glsl\nscene Shows shows_a.glsl\nbuffer Shows A orange.glsl\n"
              "channels Shows.A A\nscene Adds adds.glsl\n");

    RunOptions options;
    options.program = kContactSheet;
    options.arguments = {"--row", "64", "--size", "16x8", "--out", "sheet.png"};
    const RunResult run = runQuillmoth(dir.path(), options);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    for (const char* scene : {"Shows", "Adds"})
        EXPECT_NE(
            run.err.find(std::string("quillmoth_contact_sheet: ") + scene + " has memory: drawn as the first frame"),
            std::string::npos)
            << run.err;
    EXPECT_EQ(run.err.find("Plain has memory"), std::string::npos) << run.err;

    Picture sheet;
    std::string error;
    ASSERT_TRUE(readPictureFile(dir.path() + "/sheet.png", sheet, error)) << error;
    ASSERT_EQ(sheet.width, 48);
    // A pixel in a cell's lower right, clear of its label; rows bottom first.
    const auto pixel = [&](int cell) {
        const uint8_t* p = &sheet.pixels[(static_cast<size_t>(1) * sheet.width + cell * 16 + 14) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> shows = pixel(1);
    EXPECT_GT(shows[0], 150) << "the buffer was not drawn before its scene";
    EXPECT_GT(shows[1], 60);
    EXPECT_LT(shows[2], 20) << "its own last frame was not black";
    const std::array<int, 3> adds = pixel(2);
    EXPECT_LT(adds[0], 20);
    EXPECT_GT(adds[2], 150) << "tPrevious was not black plus one step";
}

}  // namespace

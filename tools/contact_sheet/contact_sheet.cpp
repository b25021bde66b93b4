// Renders every scene of the production at one music row into a grid image,
// and optionally measures each scene's GPU cost. A scene with memory is drawn
// as the player draws the first frame it is on screen: its buffers drawn
// first, what it remembers of frames before black (said on standard error). Run from the production's
// root (the repository root for the shipped one); the scenes and the tempo
// that turns the row into seconds are the production's (res/production.conf):
//   quillmoth_contact_sheet --row 512 --out out/contact_sheet.png [--size 320x180]
//                           [--timing] [--sync res/rocket/sync]
#include "cli/parser.h"
#include "cli/values.h"
#include "demo/production.h"
#include "demo/scene_inputs.h"
#include "demo/scene_memory.h"
#include "demo/scene_pass.h"
#include "demo/scene_table.h"
#include "gl/gl.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/render_target.h"
#include "io/process.h"
#include "music/tempo.h"
#include "platform/offscreen_context.h"
#include "shader/shader_program.h"
#include "sync/sync_device.h"

#include <SDL.h>

#include "image/pixel_font.h"
#include "image/png_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMaxColumns = 6;
constexpr int kTimingWidth = 480;
constexpr int kTimingHeight = 270;
constexpr int kTimingFrames = 7;

const char* const kProgram = "quillmoth_contact_sheet";

// A cell's largest side: the sheet holds six cells a row and as many rows as
// the scenes fill, in memory and in one picture.
constexpr int kMostCellSide = 4096;

struct Options : cli::Reading {
    double row = 0.0;
    std::string out = "out/contact_sheet.png";
    int cellWidth = 320;
    int cellHeight = 180;
    bool timing = false;
    std::string syncBase;  // empty: no tracks, every track-driven uniform reads 0
};

Options readOptions(int argc, const char* const* argv) {
    Options o;
    CLI::App app(
        "Renders every scene of the production in ./res at one music row into a grid image, six cells a row,\n"
        "and measures each scene's GPU cost. Run from the production's root.\n",
        kProgram);
    cli::setUp(app);
    cli::addValue(app, "--row", "R", "the music row (default 0), seconds at the production's tempo",
                  "a row of at least 0", [&o](const std::string& value) { return cli::readRow(value, o.row); });
    cli::addValue(app, "--out", "FILE.png", "the picture (default out/contact_sheet.png)", "a path",
                  [&o](const std::string& value) {
                      o.out = value;
                      return !value.empty();
                  });
    cli::addValue(app, "--size", "WxH", "one cell's size (default 320x180)",
                  "WxH, each from " + std::to_string(cli::kLeastSide) + " to " + std::to_string(kMostCellSide),
                  [&o](const std::string& value) {
                      int w = 0, h = 0;
                      if (!cli::readSize(value, w, h) || w > kMostCellSide || h > kMostCellSide) return false;
                      o.cellWidth = w;
                      o.cellHeight = h;
                      return true;
                  });
    app.add_flag("--timing", o.timing, "measure each scene's cost at 480x270 and print a table");
    app.add_option("--sync", o.syncBase,
                   "the tracks' base path (" + trackBasePath() +
                       "); without it every track-driven\n"
                       "uniform reads 0")
        ->type_name("BASE");
    cli::read(app, argc, argv, o);
    return o;
}

// Filmic curve, then sRGB-ish gamma, to 8 bits.
unsigned char toneMap(float v) {
    if (!(v > 0.0f)) v = 0.0f;
    const float a = 2.51f, b = 0.03f, c = 2.43f, d = 0.59f, e = 0.14f;
    float m = (v * (a * v + b)) / (v * (c * v + d) + e);
    m = std::pow(std::min(std::max(m, 0.0f), 1.0f), 1.0f / 2.2f);
    return static_cast<unsigned char>(m * 255.0f + 0.5f);
}

// The scene index in the cell's top-left corner, white on a dark box.
void drawLabel(png::RgbImage& img, int x0, int y0, int number) {
    const std::string text = std::to_string(number);
    img.fillRect(x0, y0, pixelfont::textWidth(text) + 3, pixelfont::kGlyphHeight + 4, 0, 0, 0);
    pixelfont::drawText(img, x0 + 2, y0 + 2, text, {255, 255, 255});
}

// Up to six cells a row, as many rows as the scenes fill.
struct Grid {
    int columns = 1;
    int rows = 1;
};

Grid gridFor(int cells) {
    Grid grid;
    grid.columns = std::max(1, std::min(kMaxColumns, cells));
    grid.rows = std::max(1, (cells + grid.columns - 1) / grid.columns);
    return grid;
}

// Copies a bottom-up RGBA float picture into the grid cell, tone mapped.
void blitCell(png::RgbImage& img, const std::vector<float>& pixels, int w, int h, int cell, const Grid& grid) {
    int x0 = (cell % grid.columns) * w;
    int y0 = (cell / grid.columns) * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* p = &pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            img.set(x0 + x, y0 + y, toneMap(p[0]), toneMap(p[1]), toneMap(p[2]));
        }
    drawLabel(img, x0, y0, cell);
}

bool writeImage(const std::string& path, const png::RgbImage& image) {
    std::string error;
    if (png::writeRgb8(path, image, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

float median(std::vector<float> v) {
    if (v.empty()) return 0.0f;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

struct Cost {
    float gpuMs = -1.0f;   // GL_TIME_ELAPSED
    float wallMs = -1.0f;  // draw until glFinish returns; what a software rasteriser really costs
};

// One draw of the scene, the median of several frames (the first one only warms up).
Cost measureScene(ShaderProgram& program, const FullscreenQuad& quad, SceneInputs& inputs, const ChannelList& channels,
                  const RenderTarget& target, double row, float seconds) {
    GLuint query = 0;
    glGenQueries(1, &query);
    std::vector<float> gpu;
    std::vector<float> wall;
    glFinish();
    for (int i = 0; i < kTimingFrames; ++i) {
        Uint64 before = SDL_GetPerformanceCounter();
        glBeginQuery(GL_TIME_ELAPSED, query);
        drawScene(program, target, quad, inputs, channels, row, seconds, kTimingWidth, kTimingHeight);
        glEndQuery(GL_TIME_ELAPSED);
        glFinish();
        Uint64 after = SDL_GetPerformanceCounter();
        GLint64 ns = 0;
        glGetQueryObjecti64v(query, GL_QUERY_RESULT, &ns);
        if (i == 0) continue;
        gpu.push_back(static_cast<float>(ns) * 1e-6f);
        wall.push_back(static_cast<float>(static_cast<double>(after - before) * 1000.0 /
                                          static_cast<double>(SDL_GetPerformanceFrequency())));
    }
    glDeleteQueries(1, &query);
    return {median(gpu), median(wall)};
}

// Every scene's program, built before any is drawn: a sheet with a scene
// missing would pass for a good one. False after naming each that did not
// build, its report at the author's files and lines whatever the driver.
// Each scene's buffers are built before it, as they are drawn.
bool buildScenes(const std::vector<SceneEntry>& scenes, SyncDevice* device, std::vector<ShaderProgram>& programs,
                 std::vector<SceneMemory>& memories) {
    bool built = true;
    const auto say = [&built](const ShaderProgram& program, const std::string& path) {
        if (program.programId != 0) return;
        std::fprintf(stderr, "%s (%s) did not build\n", path.c_str(), program.name.c_str());
        built = false;
    };
    programs.reserve(scenes.size());
    memories.resize(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        const SceneEntry& e = scenes[i];
        std::vector<ShaderProgram>& buffers = memories[i].buffers;
        buffers.reserve(e.buffers.size());
        for (const BufferEntry& buffer : e.buffers) {
            const std::string path = std::string(kShaderDirectory) + buffer.fragmentFile;
            buffers.emplace_back(bufferProgramName(e, buffer), device, kVertexFile, path, "",
                                 CompileReportMode::EveryForm);
            say(buffers.back(), path);
        }
        programs.emplace_back(e.name, device, kVertexFile, fragmentPath(e), "", CompileReportMode::EveryForm);
        say(programs.back(), fragmentPath(e));
    }
    return built;
}

// Draws scene `entry` into `target` with its memory as on the first frame it
// is on screen. False after saying why its targets can't be made.
bool drawWithMemory(SceneMemory& memory, const MemoryDraw& draw, const RenderTarget& target) {
    if (!memory.made()) {
        const TargetCheck check = memory.makeTargets(target.width(), target.height());
        if (!check.ok()) {
            std::fprintf(stderr, "%s\n",
                         memoryTargetFailure(draw.entry->name, check, target.width(), target.height()).c_str());
            return false;
        }
    }
    memory.clear();
    memory.drawBuffers(draw, false);
    memory.drawScene(draw, target);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramArguments arguments(argc, argv);
    const Options opt = readOptions(arguments.count(), arguments.values());
    int answeredStatus = 0;
    if (cli::answered(kProgram, opt, answeredStatus)) return answeredStatus;
    const ProductionReading reading = loadProduction();
    if (!reading.ok) return 1;
    const Production& production = reading.production;
    const std::vector<SceneEntry>& scenes = production.scenes;
    const int sceneCount = static_cast<int>(scenes.size());
    const Grid grid = gridFor(sceneCount);
    // Without a display it renders through SDL's offscreen driver.
    OffscreenContext context;
    if (!openOffscreenContext(context)) return 1;
    int status = 0;
    {
        std::unique_ptr<SyncDevice> device;
        if (!opt.syncBase.empty()) device = SyncDevice::create(opt.syncBase.c_str());
        FullscreenQuad quad;
        SceneInputs inputs;
        // Said why; the process ends with the context.
        if (!inputs.build(production.pictures, reading.pictures, production.musicPath())) return 1;
        const std::vector<AttachmentSpec> sceneList = {kSceneColourAttachment};
        RenderTarget cellTarget(opt.cellWidth, opt.cellHeight, sceneList);
        std::unique_ptr<RenderTarget> timingTarget;
        if (opt.timing) timingTarget = std::make_unique<RenderTarget>(kTimingWidth, kTimingHeight, sceneList);

        // Seconds at the row, as the music clock relates them at the production's tempo.
        const float seconds = static_cast<float>(production.tempo.secondsAtRow(opt.row));
        inputs.setFrameTime(seconds, 0.0);
        png::RgbImage sheet(opt.cellWidth * grid.columns, opt.cellHeight * grid.rows);
        std::vector<float> pixels(static_cast<size_t>(opt.cellWidth) * opt.cellHeight * 4);
        std::vector<Cost> costs(scenes.size());

        std::vector<ShaderProgram> programs;
        std::vector<SceneMemory> memories;
        if (!buildScenes(scenes, device.get(), programs, memories)) status = 1;
        for (int i = 0; i < sceneCount && status == 0; ++i) {
            ShaderProgram& program = programs[i];
            SceneMemory& memory = memories[i];
            memory.settleNeeds(inputs, program, scenes[i]);
            if (memory.active) {
                MemoryDraw draw;
                draw.scene = &program;
                draw.entry = &scenes[i];
                draw.quad = &quad;
                draw.inputs = &inputs;
                draw.row = opt.row;
                draw.time = seconds;
                draw.width = opt.cellWidth;
                draw.height = opt.cellHeight;
                if (!drawWithMemory(memory, draw, cellTarget)) {
                    status = 1;
                    break;
                }
                std::fprintf(stderr,
                             "%s: %s has memory: drawn as the first frame it is on screen, its buffers drawn and what "
                             "it remembers of the frames before black (a capture renders them)\n",
                             kProgram, scenes[i].name.c_str());
            } else {
                drawScene(program, cellTarget, quad, inputs, scenes[i].channels, opt.row, seconds, opt.cellWidth,
                          opt.cellHeight);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, cellTarget.framebuffer());
            glReadBuffer(GL_COLOR_ATTACHMENT0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, opt.cellWidth, opt.cellHeight, GL_RGBA, GL_FLOAT, pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (opt.timing)
                costs[i] = measureScene(program, quad, inputs, scenes[i].channels, *timingTarget, opt.row, seconds);
            blitCell(sheet, pixels, opt.cellWidth, opt.cellHeight, i, grid);
        }
        if (status != 0) {
            std::fprintf(stderr, "%s was not written\n", opt.out.c_str());
        } else if (!writeImage(opt.out, sheet)) {
            std::fprintf(stderr, "Could not write %s\n", opt.out.c_str());
            status = 1;
        } else {
            std::printf("Wrote %s (%dx%d, row %.1f, %.3f s)\n", opt.out.c_str(), sheet.width, sheet.height, opt.row,
                        seconds);
        }
        if (opt.timing && status == 0) {
            std::vector<float> gpuValid;
            std::vector<float> wallValid;
            for (const Cost& c : costs)
                if (c.wallMs >= 0.0f) {
                    gpuValid.push_back(c.gpuMs);
                    wallValid.push_back(c.wallMs);
                }
            float gpuMed = median(gpuValid);
            float wallMed = median(wallValid);
            std::printf("\nms per scene at %dx%d, median of %d frames (ratio: wall time / median wall time)\n",
                        kTimingWidth, kTimingHeight, kTimingFrames - 1);
            std::printf("%2s  %-22s %-36s %8s %8s %6s\n", "#", "program", "file", "gpu", "wall", "ratio");
            for (int i = 0; i < sceneCount; ++i) {
                const Cost& c = costs[i];
                if (c.wallMs < 0.0f) {
                    std::printf("%2d  %-22s %-36s   failed\n", i, scenes[i].name.c_str(),
                                scenes[i].fragmentFile.c_str());
                    continue;
                }
                float ratio = wallMed > 0.0f ? c.wallMs / wallMed : 0.0f;
                std::printf("%2d  %-22s %-36s %8.2f %8.2f %5.2fx%s\n", i, scenes[i].name.c_str(),
                            scenes[i].fragmentFile.c_str(), c.gpuMs, c.wallMs, ratio, ratio > 3.0f ? "  OVER 3x" : "");
            }
            std::printf("median: gpu %.2f ms, wall %.2f ms\n", gpuMed, wallMed);
        }
    }
    closeOffscreenContext(context);
    return status;
}

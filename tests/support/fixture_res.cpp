/*
 * Lays out on disk a small resource tree the demo can run from: fixed GLSL sources, one generated
 * fragment shader per scene and a silent WAV. writeFixtureRes drives the work; for each scene it
 * takes the path from sceneFragmentFile and the text from sceneSource. That text is built from
 * sceneColor, so a test comparing pixels with sceneColor uses the same numbers the shader was
 * given. writeTrack stands apart and writes a single track file on request.
 */
#include "support/fixture_res.h"

#include "demo/scene_table.h"
#include "music/wav_file.h"
#include "sync/track_file.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kVertex =
    "#version 410 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "void main() { gl_Position = vec4(aPosition, 1.0); }\n";

// Keeps a uniform alive without changing the picture: the compiler can't
// prove that the sum stays below 1e30.
const char* const kNever = "vec4 never(float x) { return vec4(step(1.0e30, x)); }\n";

std::string sceneSource(int index) {
    int rgb[3];
    sceneColor(index, rgb);
    // The finished shader, kNever included, has to fit in 512 bytes, because snprintf cuts longer
    // text short. Check the size when adding a uniform.
    char text[512];
    std::snprintf(
        text, sizeof text,
        "#version 410 core\n"
        "uniform float uTime;\n"
        "uniform vec2 uRes;\n"
        "uniform float rLevel;\n"
        "uniform float dGain = 1.0;\n"
        "layout(location = 0) out vec4 fragColor;\n"
        "%s"
        "void main() {\n"
        "    fragColor = vec4(%d.0, %d.0, %d.0, 255.0) / 255.0 + never(uTime + uRes.x + uRes.y + rLevel + dGain);\n"
        "}\n",
        kNever, rgb[0], rgb[1], rgb[2]);
    return text;
}

// The state textures reach only a step() that gives 0 for ordinary values. That keeps their
// uniforms active while the colour stays that of the ping scene.
const char* const kComposite =
    "#version 410 core\n"
    "uniform float uTime;\n"
    "uniform vec2 uRes;\n"
    "uniform sampler2D uScenePingColorDepth;\n"
    "uniform sampler2D uScenePongColorDepth;\n"
    "uniform sampler2D uPrevPing;\n"
    "uniform sampler2D uPrevPong;\n"
    "uniform sampler2D uFlow;\n"
    "uniform sampler2D uColorFeedback;\n"
    "layout(location = 0) out vec4 oColor;\n"
    "layout(location = 1) out vec4 oPrevPing;\n"
    "layout(location = 2) out vec4 oPrevPong;\n"
    "layout(location = 3) out vec4 oFlow;\n"
    "layout(location = 4) out vec4 oColorFeedback;\n"
    "void main() {\n"
    "    vec2 uv = gl_FragCoord.xy / uRes;\n"
    "    vec4 ping = texture(uScenePingColorDepth, uv);\n"
    "    vec4 pong = texture(uScenePongColorDepth, uv);\n"
    "    vec4 state = texture(uPrevPing, uv) + texture(uPrevPong, uv) + texture(uFlow, uv)\n"
    "               + texture(uColorFeedback, uv);\n"
    "    oColor = ping + vec4(step(1.0e30, pong.x + state.x + uTime));\n"
    "    oPrevPing = ping;\n"
    "    oPrevPong = pong;\n"
    "    oFlow = vec4(0.0);\n"
    "    oColorFeedback = ping;\n"
    "}\n";

const char* const kPresent =
    "#version 410 core\n"
    "uniform float uTime;\n"
    "uniform vec2 uRes;\n"
    "uniform sampler2D uQuad;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() {\n"
    "    fragColor = texture(uQuad, gl_FragCoord.xy / uRes) + vec4(step(1.0e30, uTime));\n"
    "}\n";

}  // namespace

void writeTrack(const std::string& path, const std::vector<SyncKey>& keys) {
    const std::vector<unsigned char> bytes = encodeTrackFile(keys);
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

void sceneColor(int index, int rgb[3]) {
    if (index == 24) index = 4;  // the same file
    // Red rises and blue falls by 8 a scene, and green alternates: scene 0 is 8, 64, 255 and scene
    // 1 is 16, 192, 247. Red fits in 8 bits up to index 30.
    rgb[0] = 8 * (index + 1);
    rgb[1] = index % 2 == 0 ? 64 : 192;
    rgb[2] = 255 - 8 * index;
}

std::string sceneFragmentFile(int index) { return std::string("res/shader/") + shippedScenes()[index].fragmentFile; }

void writeFixtureRes(const std::string& root, double musicSeconds) {
    // The cast comes before the doubling, so the count is always even: 0.5 s gives 22050 frames
    // and 44100 zeros.
    const std::vector<int16_t> silence(static_cast<size_t>(musicSeconds * 44100.0) * 2, 0);
    const std::vector<uint8_t> wav = encodeWav(silence, 44100, 2);
    writeFile(root + "/res/vexel_aineet.wav", std::string(wav.begin(), wav.end()));
    writeFile(root + "/res/shader/basic_vert.glsl", kVertex);
    for (int i = 0; i < static_cast<int>(shippedScenes().size()); ++i)
        writeFile(root + "/" + sceneFragmentFile(i), sceneSource(i));
    writeFile(root + "/res/shader/composite_frag.glsl", kComposite);
    writeFile(root + "/res/shader/render_quad_frag.glsl", kPresent);
    // writeFile makes the folders of the files above, but nothing is written here, so this one is
    // made by hand.
    fs::create_directories(root + "/res/rocket");
}

#include "demo/scene_pass.h"

#include "gpu/fullscreen_quad.h"
#include "gpu/render_target.h"
#include "shader/shader_program.h"

#include <string>

namespace {
// Made once, so that no frame builds a string.
const std::string kTime = "uTime";
const std::string kResolution = "uRes";
}  // namespace

void setTimeAndResolution(ShaderProgram& program, float time, int width, int height) {
    program.setFloat(kTime, time);
    program.setVec2(kResolution, static_cast<float>(width), static_cast<float>(height));
}

void drawScene(ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad, double row,
               float time, int width, int height) {
    program.bind(row);
    target.bind();
    glViewport(0, 0, target.width(), target.height());
    setTimeAndResolution(program, time, width, height);
    quad.draw();
}

/*
 * Runs one scene's draw from start to finish. drawScene binds the program first, since the uniform
 * setters work on the bound program, then the scene's inputs and the target, and picks one of two
 * uniform sets by the program's mainImageForm flag before the quad is drawn.
 */
#include "demo/scene_pass.h"

#include "demo/scene_inputs.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/render_target.h"
#include "shader/main_image_form.h"
#include "shader/shader_program.h"

#include <string>

namespace {
// Made once, so that no frame builds a string.
const std::string kTime = "uTime";
const std::string kResolution = "uRes";
const std::string kFormResolution(kMainImageResolution);
const std::string kFormTime(kMainImageTime);
const std::string kFormTimeDelta(kMainImageTimeDelta);
const std::string kFormFrame(kMainImageFrame);

// The lookup in the program's uniforms map comes first, so setUniform is never called with a name
// the program doesn't list.
void setIfUsed(ShaderProgram& program, const std::string& name, const UniformValue& value) {
    if (program.uniforms.count(name) != 0) program.setUniform(name, value);
}
}  // namespace

void setTimeAndResolution(ShaderProgram& program, float time, int width, int height) {
    program.setFloat(kTime, time);
    program.setVec2(kResolution, static_cast<float>(width), static_cast<float>(height));
}

void setMainImageInputs(ShaderProgram& program, float time, float timeStep, int frame, int width, int height) {
    setIfUsed(program, kFormResolution,
              UniformValue{UniformType::Vec3, {static_cast<float>(width), static_cast<float>(height), 1.0f}});
    setIfUsed(program, kFormTime, UniformValue{UniformType::Float, {time, 0.0f, 0.0f}});
    setIfUsed(program, kFormTimeDelta, UniformValue{UniformType::Float, {timeStep, 0.0f, 0.0f}});
    // The count travels as a float, which is exact for whole numbers up to 16777216, about 77
    // hours at 60 frames a second.
    setIfUsed(program, kFormFrame, UniformValue{UniformType::Float, {static_cast<float>(frame), 0.0f, 0.0f}});
}

void drawScene(ShaderProgram& program, const RenderTarget& target, const FullscreenQuad& quad, SceneInputs& inputs,
               const ChannelList& channels, double row, float time, int width, int height, float timeStep, int frame,
               const std::vector<BufferEntry>& buffers, const PassMemory* memory) {
    program.bind(row);
    inputs.bind(program, channels, buffers, memory);
    target.bind();
    // The viewport follows the target, while width and height only feed the uniforms, so the two
    // sizes may differ.
    glViewport(0, 0, target.width(), target.height());
    if (program.mainImageForm)
        setMainImageInputs(program, time, timeStep, frame, width, height);
    else
        setTimeAndResolution(program, time, width, height);
    quad.draw();
}

// One linked GLSL program built from files under ./res/shader/, with the
// tables through which its uniforms are set by name or driven by sync tracks.
#pragma once

#include "gl/gl.h"
#include "gl/gl_name.h"
#include "shader/compile_report.h"
#include "shader/shader_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SyncDevice;
struct SyncTrack;

class ShaderProgram {
public:
    // Needs the GL context current. Never fails: a failed build leaves
    // programId 0 and empty uniform tables, after printing why, its compile
    // logs read by `reportMode` (the player's rule unless a program, the
    // studio, asks for another).
    ShaderProgram(std::string name, SyncDevice* syncDevice, const std::string& vertexPath,
                  const std::string& fragmentPath, const std::string& geometryPath = "",
                  CompileReportMode reportMode = CompileReportMode::ByVendor);
    // Moved, the GL program goes along (programId); the source keeps
    // nothing to delete.

    // Makes the program current, then uploads its dynamic uniforms and its
    // track-driven uniforms evaluated at row. Allocates nothing.
    void bind(double row);
    // Upload to the current GL program after checking name and type against
    // `uniforms`; a failed check prints one line and changes nothing.
    void setUniform(const std::string& name, const UniformValue& value);
    void setFloat(const std::string& name, float x);
    void setVec2(const std::string& name, float x, float y);
    // GL's location of any active uniform (samplers too), or -1 with a message.
    GLint uniformLocation(const std::string& name);

    ShaderVendor vendor = ShaderVendor::Other;
    GlName programId;
    // Per stage index (0 fragment, 1 vertex, 2 geometry): every file the
    // stage's assembly opened, and its modification time or -1.
    std::array<std::vector<std::string>, 3> stageFiles;
    std::array<std::vector<int64_t>, 3> stageFileTimes;
    std::unordered_map<std::string, UniformInfo> uniforms;
    // The active samplers, in GL's order; also listed in `uniforms`.
    std::vector<SamplerUniform> samplers;
    // Names this build of the program apart from every other made in the
    // process (GL reuses the names of deleted programs): what is worked out
    // once per build is kept by it.
    uint64_t buildId = 0;
    std::unordered_map<std::string, UniformValue> dynamicUniforms;
    std::string name;
    SyncDevice* syncDevice = nullptr;                            // not owned
    std::unordered_map<std::string, SyncTrack*> rocketUniforms;  // tracks owned by the device
    // The compile reports and link log that a failed build printed, for a
    // program that shows them again; empty after a successful build.
    std::string failureReport;
    // Built in EveryForm mode: the driver's warnings on stages that compiled,
    // traced as a failure's report is (empty when it had none), and each
    // stage's source as the driver was given it (by stage index; empty for a
    // stage not reached), for a second compiler to read.
    std::string warningReport;
    std::array<std::string, 3> stageSources;
    // The fragment stage is a scene in the mainImage form, completed by the
    // assembly (see main_image_form.h): its inputs are the form's.
    bool mainImageForm = false;

private:
    std::string assembleSource(const std::string& path, GLenum stage);
    GLuint compileStage(const std::string& path, GLenum stage, CompileReportMode reportMode);
    void printCompileErrors(GLuint shader, CompileReportMode reportMode);
    void keepWarnings(GLuint shader, const std::string& source);
    GLuint build(const std::string& vertexPath, const std::string& fragmentPath, const std::string& geometryPath,
                 CompileReportMode reportMode);
    void discoverUniforms(GLuint program);
    void sortUniformKinds(GLuint program);
    void uploadDynamicUniforms();
    void uploadRocketUniforms(double row);
};

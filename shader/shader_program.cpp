/*
 * Builds a GL program from a vertex, a fragment and an optional geometry file, then uploads its
 * stored uniform values whenever it is bound. The constructor assembles, compiles and links; after
 * a successful link the active uniforms are recorded and sorted into those driven by sync tracks,
 * those held as dynamic values and the rest. A failed build gives program 0 and leaves those
 * tables empty. Uploads go through setUniform, which checks name and type against the recorded
 * uniforms and writes to GL's current program, so bind comes before the setters. A current GL
 * context is needed throughout.
 */
#include "shader/shader_program.h"

#include "shader/compile_report.h"
#include "shader/main_image_form.h"
#include "shader/source_assembly.h"
#include "sync/sync_device.h"
#include "sync/sync_track.h"

#include <cstdio>
#include <type_traits>
#include <utility>

// A vector of programs relocates them by moving; nothing may be lost midway.
static_assert(std::is_nothrow_move_constructible<ShaderProgram>::value, "programs move without throwing");

ShaderProgram::ShaderProgram(std::string name, SyncDevice* syncDevice, const std::string& vertexPath,
                             const std::string& fragmentPath, const std::string& geometryPath,
                             CompileReportMode reportMode)
    : name(std::move(name)), syncDevice(syncDevice) {
    // Shared by all programs, so each build gets its own number, from 1 up; a failed build uses
    // one too.
    static uint64_t builds = 0;
    buildId = ++builds;
    const GLubyte* vendorText = glGetString(GL_VENDOR);
    const char* vendorString = vendorText ? reinterpret_cast<const char*>(vendorText) : "";
    // Set before build runs, because a failed compile picks its report's form by vendor.
    vendor = vendorFromString(vendorString);
    // Every form is traced in the other mode, so the notice would be wrong.
    if (vendor == ShaderVendor::Other && reportMode == CompileReportMode::ByVendor)
        std::printf("[shader] Include aware error parsing not supported for '%s'\n", vendorString);
    // programId isn't assigned until build returns, so the steps inside build pass the raw program
    // name along and can't use setUniform.
    programId = GlName(build(vertexPath, fragmentPath, geometryPath, reportMode),
                       [](GLuint program) { glDeleteProgram(program); });
}

std::string ShaderProgram::assembleSource(const std::string& path, GLenum stage) {
    int index = stageIndex(stage);
    std::string source = assembleSourceFile(path, StageFileRecord{stageFiles[index], stageFileTimes[index]});
    // An empty source is not of the form, so a failed assembly stays empty and compileStage can
    // notice it.
    if (stage != GL_FRAGMENT_SHADER || !isMainImageForm(source)) return source;
    mainImageForm = true;
    return completeMainImageForm(source);
}

namespace {

// A text that GL keeps with a shader or program (its log, its source), read
// whole: its length with `getLength`, then the text with `getText`.
template <typename GetLength, typename GetText>
std::string readGlText(GLuint object, GLenum lengthName, GetLength getLength, GetText getText) {
    GLint length = 0;
    getLength(object, lengthName, &length);
    // At least one byte, so that &text[0] points at a writable place even when GL reports length
    // 0.
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    GLsizei written = 0;
    getText(object, static_cast<GLsizei>(text.size()), &written, &text[0]);
    // GL's length counts the closing NUL and `written` doesn't: for "abc" they are 4 and 3, and
    // the text ends at 3. If the call writes nothing, the text becomes empty.
    text.resize(static_cast<size_t>(written > 0 ? written : 0));
    return text;
}

}  // namespace

// Returns a shader that the caller must delete, or 0, when no shader object is left behind.
GLuint ShaderProgram::compileStage(const std::string& path, GLenum stage, CompileReportMode reportMode) {
    std::string source = assembleSource(path, stage);
    if (source.empty()) {
        failureReport += path + ": could not be read or assembled\n";
        return 0;
    }

    GLuint shader = glCreateShader(stage);
    const GLchar* text = source.c_str();
    // With null lengths GL reads up to the NUL. It copies the text, so `source` needn't outlive
    // the call.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    const bool everyForm = reportMode == CompileReportMode::EveryForm;
    // Stored before the status is looked at, so a stage that fails keeps its source too. It is the
    // completed text, the one whose lines the log counts.
    if (everyForm) stageSources[stageIndex(stage)] = source;
    if (status != 0) {
        if (everyForm) keepWarnings(shader, source);
        return shader;
    }

    std::printf("[shader] Unable to compile shader %u\n", shader);
    std::printf("[shader] %s\n", path.c_str());
    // Has to come before the deletion, since both log and source are read back from the shader
    // object.
    printCompileErrors(shader, reportMode);
    // Nothing refers to a shader that didn't compile; keep no orphan object.
    glDeleteShader(shader);
    return 0;
}

void ShaderProgram::printCompileErrors(GLuint shader, CompileReportMode reportMode) {
    if (glIsShader(shader) != GL_TRUE) {
        std::printf("[shader] ID %u is not a shader\n", shader);
        return;
    }
    const std::string log = readGlText(shader, GL_INFO_LOG_LENGTH, glGetShaderiv, glGetShaderInfoLog);

    const bool everyForm = reportMode == CompileReportMode::EveryForm;
    std::string source;
    // By vendor, Other's log is passed on untraced, so its source isn't fetched.
    if (vendor != ShaderVendor::Other || everyForm) {
        source = readGlText(shader, GL_SHADER_SOURCE_LENGTH, glGetShaderiv, glGetShaderSource);
    }
    std::string report = everyForm ? compileReportEveryForm(log, source) : compileReport(log, source, vendor);
    // Written by length, not as a format, so a '%' in a driver's message prints as it stands.
    std::fwrite(report.data(), 1, report.size(), stdout);
    failureReport += report;
}

// A stage that compiles may still have a log: the driver's warnings, which
// only the studio's programs read (the player prints nothing more).
void ShaderProgram::keepWarnings(GLuint shader, const std::string& source) {
    const std::string log = readGlText(shader, GL_INFO_LOG_LENGTH, glGetShaderiv, glGetShaderInfoLog);
    // A log of nothing but blanks is no warning; without this it would still add lines to the
    // report.
    if (log.find_first_not_of(" \t\r\n") == std::string::npos) return;
    warningReport += compileReportEveryForm(log, source);
}

// Stages compile in the order vertex, geometry, fragment, and the first failure ends the build, so
// later stages are neither compiled nor reported. Each early return deletes what was made before
// it.
GLuint ShaderProgram::build(const std::string& vertexPath, const std::string& fragmentPath,
                            const std::string& geometryPath, CompileReportMode reportMode) {
    GLuint program = glCreateProgram();

    GLuint vertex = compileStage(vertexPath, GL_VERTEX_SHADER, reportMode);
    if (vertex == 0) {
        glDeleteProgram(program);
        return 0;
    }
    glAttachShader(program, vertex);

    GLuint geometry = 0;
    if (!geometryPath.empty()) {
        geometry = compileStage(geometryPath, GL_GEOMETRY_SHADER, reportMode);
        if (geometry == 0) {
            // The shader is still attached, so this only marks it; deleting the program detaches
            // it and lets it go.
            glDeleteShader(vertex);
            glDeleteProgram(program);
            return 0;
        }
        glAttachShader(program, geometry);
    }

    GLuint fragment = compileStage(fragmentPath, GL_FRAGMENT_SHADER, reportMode);
    if (fragment == 0) {
        glDeleteShader(vertex);
        if (geometry != 0) glDeleteShader(geometry);
        glDeleteProgram(program);
        return 0;
    }
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);

    if (linked == 0) {
        std::printf("[shader] Error linking program %u\n", program);
        std::printf("[shader] Error code: %d", linked);
        if (glIsProgram(program) == GL_TRUE) {
            // Read while the program still exists; it is deleted below.
            const std::string log = readGlText(program, GL_INFO_LOG_LENGTH, glGetProgramiv, glGetProgramInfoLog);
            std::printf("%s\n", log.c_str());
            failureReport += "link: " + log + "\n";
        } else {
            std::printf("[shader] ID %u is not a program\n", program);
        }
        glDeleteShader(vertex);
        if (geometry != 0) glDeleteShader(geometry);
        glDeleteShader(fragment);
        glDeleteProgram(program);
        return 0;
    }

    // Still attached, so GL frees them together with the program.
    glDeleteShader(vertex);
    if (geometry != 0) glDeleteShader(geometry);
    glDeleteShader(fragment);

    // Only a linked program has active uniforms, and sorting walks the map that discovery fills.
    discoverUniforms(program);
    sortUniformKinds(program);
    std::printf("[shader] Shader %s loaded\n", fragmentPath.c_str());
    return program;
}

void ShaderProgram::discoverUniforms(GLuint program) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint index = 0; index < count; ++index) {
        char nameBuffer[64] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum glType = 0;
        glGetActiveUniform(program, static_cast<GLuint>(index), sizeof nameBuffer, &length, &size, &glType, nameBuffer);
        UniformType type = uniformTypeFromGl(glType);
        if (!isHandledUniformType(type)) std::printf("[shader] Unknown uniform type %u\n", glType);
        // Gives -1 for a uniform without a location of its own, such as a member of a uniform
        // block. It is recorded all the same, and setUniform then finds the name but uploads
        // nothing.
        GLint location = glGetUniformLocation(program, nameBuffer);
        // GL lists an array once, under its first element, so its key here is a name like
        // "iChannelTime[0]".
        uniforms[std::string(nameBuffer)] = UniformInfo{type, location};
        // Samplers go into this list as well as the map, with GL's own type kept.
        if (isSamplerType(glType)) samplers.push_back(SamplerUniform{nameBuffer, location, glType});
    }
}

void ShaderProgram::sortUniformKinds(GLuint program) {
    for (const auto& entry : uniforms) {
        const std::string& uniformName = entry.first;
        const UniformInfo& info = entry.second;
        switch (uniformKind(uniformName)) {
        case UniformKind::TrackDriven: {
            // A track yields one number per row, so only a float can take it; other types stay
            // undriven.
            if (info.type != UniformType::Float) {
                std::printf("[shader] '%s' should be float to use it with Rocket\n", uniformName.c_str());
                break;
            }
            // Without a device or a track there is nothing to evaluate at bind.
            if (!syncDevice) break;
            // A program named "scene" with a uniform "glow" asks for the track "scene:glow".
            std::string trackName = name + ":" + uniformName;
            SyncTrack* track = syncDevice->findOrLoadTrack(trackName.c_str());
            // The plain pointer is followed at each bind, so the track must stay valid as long as
            // this program is bound.
            if (track) rocketUniforms[uniformName] = track;
            break;
        }
        case UniformKind::Dynamic: {
            if (!isHandledUniformType(info.type)) {
                // Not read: a larger type would overrun the three floats.
                std::printf("[shader] Unimplemented dynamic uniform of type '%s'\n", uniformTypeName(info.type));
                break;
            }
            UniformValue value{info.type, {0.0f, 0.0f, 0.0f}};
            // Linking has set each uniform to its initialiser in the shader, or 0. Reading that
            // back means the first bind repeats the shader's own default instead of overwriting it
            // with zeros.
            if (info.location >= 0) glGetUniformfv(program, info.location, value.value);
            dynamicUniforms[uniformName] = value;
            break;
        }
        case UniformKind::Ordinary: break;
        }
    }
}

// glUniform calls write to the current program, so it is made current before the uploads. With
// program 0 both tables are empty and nothing is uploaded.
void ShaderProgram::bind(double row) {
    glUseProgram(programId);
    uploadDynamicUniforms();
    uploadRocketUniforms(row);
}

void ShaderProgram::uploadDynamicUniforms() {
    for (const auto& entry : dynamicUniforms) setUniform(entry.first, entry.second);
}

// Tracks are evaluated afresh at every bind. A uniform has one kind, so none is in both tables and
// the order of the two uploads doesn't matter.
void ShaderProgram::uploadRocketUniforms(double row) {
    for (const auto& entry : rocketUniforms) {
        float x = static_cast<float>(entry.second->valueAt(row));
        setUniform(entry.first, UniformValue{UniformType::Float, {x, 0.0f, 0.0f}});
    }
}

// The type must match exactly: a Float sent to a vec2 is reported and dropped. Names are looked up
// in this program but written to the current one, so the two must be the same.
void ShaderProgram::setUniform(const std::string& uniformName, const UniformValue& value) {
    // Stays -1 unless every check below passes.
    GLint location = -1;
    if (programId != 0) {
        auto found = uniforms.find(uniformName);
        if (found == uniforms.end())
            std::printf("[shader] Uniform '%s' not found\n", uniformName.c_str());
        else if (found->second.type != value.type)
            std::printf("[shader] Uniform '%s' is not of type '%s'\n", uniformName.c_str(),
                        uniformTypeName(value.type));
        else
            location = found->second.location;
    }
    // GL would ignore location -1, but with no program current the call itself
    // is an error; a failed check simply uploads nothing.
    switch (value.type) {
    case UniformType::Float:
        if (location != -1) glUniform1f(location, value.value[0]);
        return;
    case UniformType::Vec2:
        if (location != -1) glUniform2fv(location, 1, value.value);
        return;
    case UniformType::Vec3:
        if (location != -1) glUniform3fv(location, 1, value.value);
        return;
    }
    // Each case above returns, so only a type without a case gets here.
    std::printf("[shader] Setting uniform of type '%s' is unimplemented\n", uniformTypeName(value.type));
}

// The padding zeros are never uploaded; a Float sends the first component alone.
void ShaderProgram::setFloat(const std::string& uniformName, float x) {
    setUniform(uniformName, UniformValue{UniformType::Float, {x, 0.0f, 0.0f}});
}

void ShaderProgram::setVec2(const std::string& uniformName, float x, float y) {
    setUniform(uniformName, UniformValue{UniformType::Vec2, {x, y, 0.0f}});
}

// Asks GL instead of the recorded map, so it also finds names the map doesn't hold, such as a
// later array element "iChannelTime[2]". No type is checked on this path.
GLint ShaderProgram::uniformLocation(const std::string& uniformName) {
    // Program 0 is no program to GL (an error); it has no uniforms to find.
    GLint location = programId != 0 ? glGetUniformLocation(programId, uniformName.c_str()) : -1;
    if (location == -1) std::printf("[shader] %s is not a valid shader variable\n", uniformName.c_str());
    return location;
}

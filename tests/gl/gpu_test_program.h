// A minimal GL program for the GPU wrapper tests: the quad's vertex shader and
// a fragment shader writing fixed colours to N outputs.
#pragma once

#include "gl/gl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gputest {

inline GLuint compileStage(GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << "test shader did not compile: " << log;
    }
    return shader;
}

// The colour output k writes: distinct per output and exact in 16-bit floats.
inline std::vector<float> outputColour(int k) {
    return {0.125f * static_cast<float>(k + 1), 0.25f, 0.5f + 0.0625f * static_cast<float>(k), 1.0f};
}

// Program whose fragment shader writes outputColour(k) to output location k,
// for k < outputs, and has a sampler uniform "uSampler" that it reads.
inline GLuint buildProgram(int outputs) {
    const std::string vertex =
        "#version 410 core\n"
        "layout(location = 0) in vec3 aPosition;\n"
        "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
    std::string fragment =
        "#version 410 core\n"
        "uniform sampler2D uSampler;\n"
        "uniform float uMix;  // 0 unless set: keeps the sampler live\n";
    for (int k = 0; k < outputs; ++k) {
        fragment += "layout(location = " + std::to_string(k) + ") out vec4 out" + std::to_string(k) + ";\n";
    }
    fragment += "void main() {\n  vec4 s = texture(uSampler, vec2(0.5));\n";
    for (int k = 0; k < outputs; ++k) {
        const std::vector<float> c = outputColour(k);
        fragment += "  out" + std::to_string(k) + " = mix(vec4(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) +
                    ", " + std::to_string(c[2]) + ", " + std::to_string(c[3]) + "), s, uMix);\n";
    }
    fragment += "}\n";
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertex);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragment);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        ADD_FAILURE() << "test program did not link: " << log;
    }
    return program;
}

inline GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// RGBA floats of one colour attachment of a framebuffer.
inline std::vector<float> readAttachment(GLuint framebuffer, int index, int width, int height) {
    std::vector<float> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, -1.0f);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

}  // namespace gputest

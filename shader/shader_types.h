// Plain records shared by the shader program and its pure helpers.
#pragma once

#include "gl/gl.h"

#include <cstdint>
#include <string>

// The GL driver family; it decides how compile logs are read.
enum class ShaderVendor : int32_t { Nvidia = 0, Intel = 1, Amd = 2, Other = 3 };

// The uniform types the system can set. Any other value stands for a type it
// does not handle (samplers, integers, matrices, ...).
enum class UniformType : int32_t { Float = 0, Vec2 = 1, Vec3 = 2 };

// The value given to uniforms of a GL type the system does not handle.
constexpr UniformType kUnhandledUniformType = static_cast<UniformType>(-1);

struct UniformInfo {
    UniformType type;
    GLint location;
};

// A sampler uniform: the pass graph binds each to an input, or to black.
struct SamplerUniform {
    std::string name;
    GLint location;
    GLenum glType;  // GL_SAMPLER_2D, GL_SAMPLER_CUBE, ...
};

struct UniformValue {
    UniformType type;
    float value[3];  // Float uses [0], Vec2 [0..1], Vec3 all three
};

// "float", "vec2", "vec3", or "toString(type) unimplemented".
std::string toString(UniformType type);

// The same texts without building a string, for paths that must not allocate.
const char* uniformTypeName(UniformType type);

// Float, Vec2 or Vec3 for GL_FLOAT, GL_FLOAT_VEC2, GL_FLOAT_VEC3; the unhandled
// value for every other GL type.
UniformType uniformTypeFromGl(GLenum glType);

bool isHandledUniformType(UniformType type);

// Any GL sampler type (float, integer or unsigned; any dimension, array,
// shadow, cube, buffer or multisample).
bool isSamplerType(GLenum glType);

// Exact, case-sensitive match of the whole GL_VENDOR string; null is Other.
ShaderVendor vendorFromString(const char* vendorString);

// 0 for the fragment stage, 1 for the vertex stage, 2 for any other (geometry).
int stageIndex(GLenum stage);

// Kinds of uniform by the first two characters of the name.
enum class UniformKind { Ordinary, TrackDriven, Dynamic };
UniformKind uniformKind(const std::string& name);

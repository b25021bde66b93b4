/*
 * Maps GL's type enums, stage enums and vendor string, and the naming scheme of uniforms, onto the
 * small values the shader code works with. Each result depends on the argument alone, so no GL
 * context or order of calls is needed. A uniform's GL type goes through uniformTypeFromGl, and
 * isHandledUniformType tells whether the result can be set. Samplers come out of that path as
 * unhandled, so isSamplerType has to be asked with the raw GL type.
 */
#include "shader/shader_types.h"

#include <cstring>

const char* uniformTypeName(UniformType type) {
    switch (type) {
    case UniformType::Float: return "float";
    case UniformType::Vec2: return "vec2";
    case UniformType::Vec3: return "vec3";
    }
    // Reached for kUnhandledUniformType, which matches no case.
    return "toString(type) unimplemented";
}

std::string toString(UniformType type) { return uniformTypeName(type); }

UniformType uniformTypeFromGl(GLenum glType) {
    switch (glType) {
    case GL_FLOAT: return UniformType::Float;
    case GL_FLOAT_VEC2: return UniformType::Vec2;
    case GL_FLOAT_VEC3: return UniformType::Vec3;
    default: return kUnhandledUniformType;
    }
}

bool isSamplerType(GLenum glType) {
    switch (glType) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_1D_ARRAY:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_1D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_BUFFER:
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_RECT_SHADOW:
    case GL_SAMPLER_CUBE_MAP_ARRAY:
    case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW:
    case GL_INT_SAMPLER_1D:
    case GL_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_3D:
    case GL_INT_SAMPLER_CUBE:
    case GL_INT_SAMPLER_1D_ARRAY:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_INT_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_2D_RECT:
    case GL_INT_SAMPLER_CUBE_MAP_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_1D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_2D_RECT:
    case GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY: return true;
    default: return false;
    }
}

bool isHandledUniformType(UniformType type) {
    // Listing the accepted values also rejects out-of-range casts other than
    // kUnhandledUniformType.
    return type == UniformType::Float || type == UniformType::Vec2 || type == UniformType::Vec3;
}

ShaderVendor vendorFromString(const char* vendorString) {
    // glGetString returns null on error, and strcmp must not be given null.
    if (!vendorString) return ShaderVendor::Other;
    if (std::strcmp(vendorString, "NVIDIA Corporation") == 0) return ShaderVendor::Nvidia;
    if (std::strcmp(vendorString, "Intel Inc.") == 0) return ShaderVendor::Intel;
    if (std::strcmp(vendorString, "AMD") == 0) return ShaderVendor::Amd;
    return ShaderVendor::Other;
}

int stageIndex(GLenum stage) {
    if (stage == GL_FRAGMENT_SHADER) return 0;
    if (stage == GL_VERTEX_SHADER) return 1;
    // Any other stage shares slot 2, which keeps the index inside ShaderProgram's three-element
    // arrays.
    return 2;
}

UniformKind uniformKind(const std::string& name) {
    // The size test comes first so that name[1] exists. "rGlow" is TrackDriven and "dGlow"
    // Dynamic, while "radius" stays Ordinary because its second character is lowercase.
    if (name.size() < 2 || name[1] < 'A' || name[1] > 'Z') return UniformKind::Ordinary;
    if (name[0] == 'r') return UniformKind::TrackDriven;
    if (name[0] == 'd') return UniformKind::Dynamic;
    return UniformKind::Ordinary;
}

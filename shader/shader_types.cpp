#include "shader/shader_types.h"

#include <cstring>

const char* uniformTypeName(UniformType type) {
    switch (type) {
    case UniformType::Float: return "float";
    case UniformType::Vec2: return "vec2";
    case UniformType::Vec3: return "vec3";
    }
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

bool isHandledUniformType(UniformType type) {
    return type == UniformType::Float || type == UniformType::Vec2 || type == UniformType::Vec3;
}

ShaderVendor vendorFromString(const char* vendorString) {
    if (!vendorString) return ShaderVendor::Other;
    if (std::strcmp(vendorString, "NVIDIA Corporation") == 0) return ShaderVendor::Nvidia;
    if (std::strcmp(vendorString, "Intel Inc.") == 0) return ShaderVendor::Intel;
    if (std::strcmp(vendorString, "AMD") == 0) return ShaderVendor::Amd;
    return ShaderVendor::Other;
}

int stageIndex(GLenum stage) {
    if (stage == GL_FRAGMENT_SHADER) return 0;
    if (stage == GL_VERTEX_SHADER) return 1;
    return 2;
}

UniformKind uniformKind(const std::string& name) {
    if (name.size() < 2 || name[1] < 'A' || name[1] > 'Z') return UniformKind::Ordinary;
    if (name[0] == 'r') return UniformKind::TrackDriven;
    if (name[0] == 'd') return UniformKind::Dynamic;
    return UniformKind::Ordinary;
}

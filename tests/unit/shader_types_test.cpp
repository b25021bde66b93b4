/*
 * Pins the lookups of the shader types: vendor string to vendor, GL enum to uniform type or stage
 * index, uniform name to kind. Each is called directly with plain values, so the tests share no
 * state and can run in any order. Much of the checking is on near misses, which must fall back to
 * Other, to Ordinary or to an unhandled type.
 */
#include "shader/shader_types.h"

#include <gtest/gtest.h>

namespace {

TEST(ShaderTypes, VendorIsAnExactMatchOfTheWholeString) {
    EXPECT_EQ(vendorFromString("NVIDIA Corporation"), ShaderVendor::Nvidia);
    EXPECT_EQ(vendorFromString("Intel Inc."), ShaderVendor::Intel);
    EXPECT_EQ(vendorFromString("AMD"), ShaderVendor::Amd);
    EXPECT_EQ(vendorFromString("AMD Corporation"), ShaderVendor::Other);
    EXPECT_EQ(vendorFromString("nvidia corporation"), ShaderVendor::Other);
    EXPECT_EQ(vendorFromString("Mesa"), ShaderVendor::Other);
    EXPECT_EQ(vendorFromString(""), ShaderVendor::Other);
    EXPECT_EQ(vendorFromString(nullptr), ShaderVendor::Other);
}

TEST(ShaderTypes, TypeNames) {
    EXPECT_EQ(toString(UniformType::Float), "float");
    EXPECT_EQ(toString(UniformType::Vec2), "vec2");
    EXPECT_EQ(toString(UniformType::Vec3), "vec3");
    // A value outside the three handled types gives a fixed text, whether it is cast from a bare
    // number or is the named unhandled one.
    EXPECT_EQ(toString(static_cast<UniformType>(3)), "toString(type) unimplemented");
    EXPECT_EQ(toString(kUnhandledUniformType), "toString(type) unimplemented");
    EXPECT_EQ(uniformTypeFromGl(GL_FLOAT), UniformType::Float);
    EXPECT_EQ(uniformTypeFromGl(GL_FLOAT_VEC2), UniformType::Vec2);
    EXPECT_EQ(uniformTypeFromGl(GL_FLOAT_VEC3), UniformType::Vec3);
    EXPECT_FALSE(isHandledUniformType(uniformTypeFromGl(GL_SAMPLER_2D)));
    EXPECT_FALSE(isHandledUniformType(uniformTypeFromGl(GL_FLOAT_VEC4)));
}

TEST(ShaderTypes, StageIndex) {
    EXPECT_EQ(stageIndex(GL_FRAGMENT_SHADER), 0);
    EXPECT_EQ(stageIndex(GL_VERTEX_SHADER), 1);
    EXPECT_EQ(stageIndex(GL_GEOMETRY_SHADER), 2);
}

// The second character must be a capital from A to Z. In ASCII '@' stands just before 'A' and '['
// just after 'Z', so r@ and r[ catch a range one too wide; a lone r or d has only the terminator
// there.
TEST(ShaderTypes, UniformKindFromTheFirstTwoCharacters) {
    struct Case {
        const char* name;
        UniformKind kind;
    } cases[] = {
        {"rGlow", UniformKind::TrackDriven}, {"rA", UniformKind::TrackDriven}, {"rZ", UniformKind::TrackDriven},
        {"dSpeed", UniformKind::Dynamic},    {"dX", UniformKind::Dynamic},     {"r", UniformKind::Ordinary},
        {"d", UniformKind::Ordinary},        {"rgb", UniformKind::Ordinary},   {"r2D", UniformKind::Ordinary},
        {"dim", UniformKind::Ordinary},      {"Rx", UniformKind::Ordinary},    {"uTime", UniformKind::Ordinary},
        {"DSpeed", UniformKind::Ordinary},   {"r@", UniformKind::Ordinary},    {"r[", UniformKind::Ordinary},
        {"", UniformKind::Ordinary},
    };
    for (const Case& c : cases) EXPECT_EQ(uniformKind(c.name), c.kind) << c.name;
}

}  // namespace

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// Flight through a gyroid cave, its ridges glowing like alien fungus.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpeed;  // extra flight speed
uniform float rGlow;   // fungus glow strength

layout(location = 0) out vec4 fragColor;

vec2 tunnelPath(float z) { return vec2(1.2 * sin(z * 0.21), 0.8 * cos(z * 0.17)); }

float gyroidSolid(vec3 p) {
    vec3 q = p * 1.3;
    return (dot(sin(q), cos(q.zxy)) + 0.6) / (1.3 * 1.8);
}

float map(vec3 p) {
    float tunnel = length(p.xy - tunnelPath(p.z)) - 1.1;
    return smax(gyroidSolid(p), -tunnel, 0.5);
}

#define MARCH_STEPS 80
#define MARCH_STEP_SCALE 0.8
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float z = uTime * (1.5 + 2.0 * rSpeed);
    vec3 ro = vec3(tunnelPath(z), z);
    vec3 ta = vec3(tunnelPath(z + 2.0), z + 2.0);
    vec3 rd = cameraRayRoll(ro, ta, 0.3 * sin(uTime * 0.4), uv, 1.4);
    float glow;
    float t = marchGlow(ro, rd, 30.0, glow);
    vec3 fogCol = vec3(0.01, 0.04, 0.05);
    vec3 col = fogCol;
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float g = gyroidSolid(p * 3.0 + uTime * 0.2);
        float vein = smoothstep(0.08, 0.0, abs(g));
        vec3 rock = vec3(0.15, 0.12, 0.14);
        vec3 l = normalize(ro + vec3(0.0, 0.5, 1.0) - p);
        col = rock * (0.2 + saturate(dot(n, l))) * calcAO(p, n) / (1.0 + 0.15 * t * t);
        col += (1.0 + rGlow) * vein * paletteAlien(0.3 + 0.2 * sin(p.z * 0.3)) * 1.5;
    }
    col += glow * 0.004 * (1.0 + rGlow) * vec3(0.2, 0.8, 0.5);
    col = applyFog(col, fogCol, t < 0.0 ? 30.0 : t, 0.08);
    fragColor = vec4(col, 1.0);
}

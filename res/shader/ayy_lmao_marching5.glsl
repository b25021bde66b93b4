#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A forest of twisted stone pillars throwing long shadows in a low sun; the camera walks
// down an aisle between two rows.

uniform float uTime;
uniform vec2 uRes;
uniform float rTwist;  // extra twist per unit height
uniform float rCam;    // camera height

layout(location = 0) out vec4 fragColor;

const float CELL = 3.6;
const float PILLAR_TOP = 6.0;     // the tallest pillar's top
const float PILLAR_REACH = 0.55;  // widest a pillar gets from its axis, twisted

float pillarTwist(vec2 cell) {
    return (0.45 + rTwist) * sin(uTime * 0.3 + hash12(cell + 7.0) * 6.0);
}

// One twisted square pillar per cell, its distance scaled down by the twist's stretch.
// The distance to the cell's edge caps it, so a step never jumps into a neighbour's pillar.
float pillars(vec3 p) {
    vec2 cell = floor(p.xz / CELL + 0.5);
    vec2 xz = opRepeat2(p.xz, vec2(CELL));
    float h = 2.2 + 0.8 * hash12(cell);
    float w = 0.3 + 0.08 * hash12(cell + 3.0);
    float twist = pillarTwist(cell);
    vec3 q = opTwist(vec3(xz.x, p.y - h, xz.y), twist);
    float d = sdRoundBox(q, vec3(w, h, w), 0.04) / sqrt(1.0 + twist * twist * w * w * 2.0);
    float edge = 0.5 * CELL - max(abs(xz.x), abs(xz.y));
    return min(d, edge + 0.5 * CELL - PILLAR_REACH);
}

// Only the pillars: rays meet the flat ground analytically, because a sphere tracer crawls
// along a plane it grazes, and in this low sun nearly every ray and shadow ray grazes it.
float map(vec3 p) {
    float tops = p.y - PILLAR_TOP;
    return tops > 0.2 ? tops : pillars(p);
}

#define MARCH_STEPS 80
#define MARCH_EPS 0.002
#include "lib/march.glsl"
#include "lib/lighting.glsl"

vec3 sunsetSky(vec3 rd, vec3 sun) {
    vec3 sky = skyGradient(rd, vec3(1.1, 0.5, 0.22), vec3(0.16, 0.12, 0.32));
    return sky + sunGlow(rd, sun, vec3(1.6, 0.8, 0.35), 0.01);
}

// Longest useful ray: the fog has swallowed everything past 30, and a rising ray
// meets nothing once it is above the pillar tops.
float skyLimit(vec3 ro, vec3 rd) {
    float limit = 30.0;
    if (rd.y > 0.0) limit = min(limit, (PILLAR_TOP + 0.2 - ro.y) / rd.y);
    return limit;
}

// Distance to the first pillar or the ground, -1.0 for sky; onGround tells which.
float traceScene(vec3 ro, vec3 rd, out bool onGround) {
    float ground = rd.y < 0.0 ? -ro.y / rd.y : 1e3;
    float t = march(ro, rd, min(skyLimit(ro, rd), ground));
    onGround = t < 0.0 && ground < 30.0;
    return onGround ? ground : t;
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    // Down the aisle between two rows of pillars, with a slow sway.
    vec3 ro = vec3(0.5 * CELL + 0.25 * sin(uTime * 0.2), 1.5 + 3.0 * rCam, uTime * 0.8);
    vec3 ta = ro + vec3(0.35 * sin(uTime * 0.13), 0.25 - 0.6 * rCam, 2.0);
    vec3 rd = cameraRay(ro, ta, uv, 1.5);
    vec3 sun = normalize(vec3(-0.5, 0.1, 0.86));
    vec3 col = sunsetSky(rd, sun);
    bool ground;
    float t = traceScene(ro, rd, ground);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = ground ? vec3(0.0, 1.0, 0.0) : calcNormal(p);
        float strata = 0.85 + 0.15 * sin(p.y * 9.0 + 2.0 * sin(p.y * 1.3));
        vec3 albedo = ground ? vec3(0.55, 0.38, 0.26) : paletteSunset(0.12 + 0.04 * p.y) * 0.8 * strata;
        float sh = softShadowBudget(p + n * 0.01, sun, 0.05, 10.0, 12.0, 16, 0.8);
        col = shadeBlinn(albedo, n, -rd, sun, vec3(2.6, 1.5, 0.75) * sh, 16.0);
        col += albedo * ambientHemi(n, vec3(0.18, 0.2, 0.38), vec3(0.4, 0.22, 0.1)) * calcAO(p, n);
        col = applySunFog(col, t, rd, sun, vec3(0.85, 0.45, 0.3), vec3(1.5, 0.75, 0.3), 0.04);
    }
    fragColor = vec4(col, 1.0);
}

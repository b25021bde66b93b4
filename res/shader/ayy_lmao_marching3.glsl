#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A Menger-style fold sponge turning in cold blue light, seen from close by its corner.

uniform float uTime;
uniform vec2 uRes;
uniform float rMorph;  // rotation inside the fold (morphs the sponge)
uniform float rCam;    // camera dolly in

layout(location = 0) out vec4 fragColor;

const int SPONGE_LEVELS = 5;

// Fold form of the Menger sponge: mirror into one wedge, scale by 3 about the corner cube,
// then mirror z back into the middle layer. Only mirrors, rotations and a uniform scale, so
// the distance stays sound when a rotation between folds bends the sponge off its grid.
// .x distance, .y orbit trap (how near the folds pass the centre, for colour).
vec2 sponge(vec3 p) {
    mat2 bend = rot2(0.03 * sin(uTime * 0.3) + rMorph * 0.1);
    float scale = 1.0;
    float trap = 1e3;
    for (int i = 0; i < SPONGE_LEVELS; i++) {
        p = opSortFold(p);
        p.xz = bend * p.xz;
        p = p * 3.0 - vec3(2.0, 2.0, 0.0);
        p.z = 1.0 - abs(p.z - 1.0);
        scale *= 3.0;
        trap = min(trap, dot(p, p));
    }
    return vec2(sdBox(p, vec3(1.0)) / scale, trap);
}

vec3 toSponge(vec3 p) { return rotX(0.62) * rotY(0.785 + uTime * 0.12) * p; }

vec2 mapTrap(vec3 p) { return sponge(toSponge(p)); }

float map(vec3 p) { return mapTrap(p).x; }

#define MARCH_STEPS 96
#define MARCH_EPS 0.0008
#include "lib/march.glsl"
#include "lib/lighting.glsl"

vec3 background(vec2 uv) {
    vec3 deep = vec3(0.005, 0.01, 0.03);
    vec3 haze = vec3(0.05, 0.14, 0.35);
    return mix(deep, haze, exp(-1.5 * dot(uv, uv)));
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.0, 0.25, 2.1 - 0.6 * saturate(rCam));
    vec3 rd = cameraRay(ro, vec3(0.0, 0.05, 0.0), uv, 1.5);
    vec3 col = background(uv);
    float t = march(ro, rd, 8.0);
    if (t >= 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float trap = mapTrap(p).y;
        float ao = calcAO(p, n);
        vec3 key = normalize(vec3(-0.8, 0.7, 0.25));
        vec3 albedo = paletteIce(0.1 + 0.1 * sqrt(trap)) * vec3(0.6, 0.75, 1.0);
        float sh = softShadow(p + n * 0.004, key, 0.01, 2.5, 12.0);
        col = shadePbr(albedo, 0.4, 0.2, n, -rd, key, vec3(1.7, 2.5, 4.2) * sh * (0.4 + 0.6 * ao));
        // Deep blue fill from below and a cyan rim, both shut out of the sponge's holes.
        col += albedo * ambientHemi(n, vec3(0.04, 0.09, 0.22), vec3(0.01, 0.02, 0.06)) * ao * ao;
        col += vec3(0.1, 0.45, 1.0) * rimLight(n, -rd, 4.0) * ao * 0.35;
        // A cold lamp at the heart of the sponge, seen through its holes.
        float heart = exp(-2.2 * dot(p, p));
        col += vec3(0.15, 0.5, 1.6) * heart * (0.3 + 0.7 * ao) * saturate(dot(n, -normalize(p)) + 0.3);
        col = applyFog(col, background(uv), max(0.0, t - 1.5), 0.35);
    }
    fragColor = vec4(col, 1.0);
}

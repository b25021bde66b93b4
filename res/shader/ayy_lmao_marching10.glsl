#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/noise.glsl"
#include "lib/camera.glsl"
#include "lib/alien.glsl"

// A desert of noise dunes, and a colossal grey head half sunk in the sand.

uniform float uTime;
uniform vec2 uRes;
uniform float rSun;  // sun height: 0 = late afternoon, 1 = high noon, negative = dusk
uniform float rCam;  // camera drift along the dunes

layout(location = 0) out vec4 fragColor;

float dunes(vec2 xz) {
    float h = 0.6 * sin(xz.x * 0.25 + sin(xz.y * 0.15) * 2.0);
    return h + 1.4 * ridgedFbm(xz * 0.08, 1);
}

vec2 mapId(vec3 p) {
    float ground = (p.y - dunes(p.xz)) * 0.75;
    vec3 q = p - vec3(0.0, 2.6, 26.0);
    // Only look at the head's detail near it; elsewhere its bounding sphere will do.
    float bound = length(q) - 5.0;
    vec2 head = vec2(bound, 2.0);
    if (bound < 0.5) {
        head = sdAlienHead(rotY(PI) * q / 6.0);  // facing the traveller (-z)
        head.x *= 6.0;
        head.y += 1.0;  // 2 stone, 3 eye
    }
    return opUnionId(vec2(ground, 1.0), head);
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 72
#define MARCH_EPS 0.003
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float x = 3.0 * sin(uTime * 0.1) + 6.0 * rCam;
    vec3 ro = vec3(x, 0.0, uTime * 0.5 - 6.0);
    ro.y = dunes(ro.xz) + 1.8;
    vec3 rd = cameraRay(ro, vec3(0.0, 4.0, 26.0), uv, 1.8);
    vec3 sun = normalize(vec3(-0.6, 0.25 + 0.6 * rSun, 0.6));
    // The light follows the sun down: a blue afternoon sky turns to an orange horizon under
    // violet, the sunlight reddens, and the haze takes the horizon's colour instead of a
    // bright beige that washes the dunes out.
    float dusk = smoothstep(0.45, -0.2, sun.y);
    vec3 horizon = mix(vec3(0.85, 0.42, 0.17), vec3(0.9, 0.25, 0.08), dusk);
    vec3 zenith = mix(vec3(0.1, 0.28, 0.75), vec3(0.1, 0.06, 0.32), dusk);
    vec3 sunCol = mix(vec3(1.3, 0.8, 0.45), vec3(1.4, 0.45, 0.15), dusk);
    // A narrow horizon band: the sky turns to its own colour a few degrees up instead of
    // mixing the two into lavender over the whole view.
    vec3 sky = mix(horizon, zenith, sqrt(saturate(rd.y * 3.0))) + sunGlow(rd, sun, sunCol, 0.01);

    vec3 col = sky;
    float t = march(ro, rd, 55.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        vec3 albedo = id < 1.5 ? vec3(0.8, 0.45, 0.22) : (id < 2.5 ? vec3(0.5, 0.47, 0.45) : vec3(0.03));
        albedo *= 0.85 + 0.15 * valueNoise(p.xz * 8.0);
        float sh = t < 15.0 ? softShadow(p + n * 0.05, sun, 0.1, 6.0, 8.0) : 1.0;
        col = shadeBlinn(albedo, n, -rd, sun, sunCol * 1.8 * sh, id > 2.5 ? 80.0 : 8.0);
        col += albedo * ambientHemi(n, zenith, vec3(0.3, 0.15, 0.05)) * 0.6;
        col = applySunFog(col, t, rd, sun, horizon * 0.7, sunCol, 0.02);

    }
    fragColor = vec4(col, 1.0);
}

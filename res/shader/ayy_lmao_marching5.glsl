#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A forest of twisted stone pillars throwing long shadows in a low sun.

uniform float uTime;
uniform vec2 uRes;
uniform float rTwist;  // extra twist per unit height
uniform float rCam;    // camera height

layout(location = 0) out vec4 fragColor;

float pillars(vec3 p) {
    vec2 cell = floor(p.xz / 3.0 + 0.5);
    vec3 q = vec3(opRepeat2(p.xz, vec2(3.0)).x, p.y, opRepeat2(p.xz, vec2(3.0)).y);
    float h = 1.5 + 1.5 * hash12(cell);
    float twist = (0.6 + rTwist) * sin(uTime * 0.3 + hash12(cell + 7.0) * 6.0);
    q = opTwist(q - vec3(0.0, h, 0.0), twist);
    return sdRoundBox(q, vec3(0.35, h, 0.35), 0.05) * 0.7;
}

float map(vec3 p) { return min(p.y, pillars(p)); }

#define MARCH_STEPS 72
#define MARCH_EPS 0.002
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(uTime * 0.7, 1.6 + 3.0 * rCam, uTime * 0.4 + 1.5);
    vec3 rd = cameraRay(ro, ro + vec3(1.0, -0.25, 1.0), uv, 1.7);
    vec3 sun = normalize(vec3(-0.8, 0.25, 0.4));
    vec3 sky = skyGradient(rd, vec3(1.0, 0.6, 0.35), vec3(0.25, 0.35, 0.6)) + sunGlow(rd, sun, vec3(1.0, 0.7, 0.4), 0.02);
    vec3 col = sky;
    float t = march(ro, rd, 40.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 albedo = p.y < 0.01 ? vec3(0.6, 0.45, 0.3) : paletteSunset(0.1 + 0.05 * p.y) * 0.8;
        float sh = softShadow(p + n * 0.01, sun, 0.05, 6.0, 10.0);
        col = shadeBlinn(albedo, n, -rd, sun, vec3(2.2, 1.6, 1.0) * sh, 16.0);
        col += albedo * ambientHemi(n, vec3(0.25, 0.3, 0.45), vec3(0.15, 0.1, 0.05)) * calcAO(p, n);
        col = applySunFog(col, t, rd, sun, vec3(0.9, 0.6, 0.45), vec3(1.0, 0.7, 0.4), 0.035);
    }
    fragColor = vec4(col, 1.0);
}

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// An ocean made of spheres riding long swells into a sunset.

uniform float uTime;
uniform vec2 uRes;
uniform float rWave;   // swell height boost
uniform float rFlash;  // sun flare pulse

layout(location = 0) out vec4 fragColor;

float swell(vec2 c) {
    return (0.5 + 0.6 * rWave) * (sin(c.x * 0.35 + uTime * 1.2) + 0.6 * sin(c.y * 0.5 - uTime * 0.9 + c.x * 0.2));
}

float map(vec3 p) {
    vec2 cell = floor(p.xz + 0.5);
    vec2 local = p.xz - cell;
    float h = swell(cell);
    return sdSphere(vec3(local.x, p.y - h, local.y), 0.45);
}

#define MARCH_STEPS 90
#define MARCH_STEP_SCALE 0.6
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.0, 3.2, uTime * 0.8);
    vec3 rd = cameraRay(ro, ro + vec3(0.0, -0.35, 1.0), uv, 1.6);
    vec3 sun = normalize(vec3(0.0, 0.12, 1.0));
    vec3 sunCol = vec3(1.6, 0.8, 0.4) * (1.0 + 2.0 * rFlash);
    vec3 sky = skyGradient(rd, vec3(1.0, 0.45, 0.25), vec3(0.2, 0.1, 0.3)) + sunGlow(rd, sun, sunCol, 0.004);
    vec3 col = sky;
    float t = march(ro, rd, 45.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 v = -rd;
        vec3 r = reflect(rd, n);
        float f = fresnelSchlick(dot(n, v), 0.04);
        vec3 reflCol = skyGradient(r, vec3(1.0, 0.45, 0.25), vec3(0.2, 0.1, 0.3)) + sunGlow(r, sun, sunCol, 0.01);
        vec3 water = paletteSunset(0.75 + 0.1 * p.y) * 0.15;
        col = mix(water * (0.4 + 0.6 * saturate(dot(n, sun))), reflCol, 0.2 + 0.8 * f);
        col = applySunFog(col, t, rd, sun, vec3(0.8, 0.4, 0.3), sunCol, 0.03);
    }
    fragColor = vec4(col, 1.0);
}

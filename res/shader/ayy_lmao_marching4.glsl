#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// An alien head built only from wobbling blobs, in candy colours.

uniform float uTime;
uniform vec2 uRes;
uniform float rWobble;  // blob wobble amplitude
uniform float rFlash;   // brightness pulse

layout(location = 0) out vec4 fragColor;

const int BLOBS = 9;

// Blob i: centre in .xyz, radius in .w; a grey head's layout, mirrored in x.
vec4 blob(int i) {
    vec4 b = vec4(0.0, 0.25, 0.0, 0.5);
    if (i == 1) b = vec4(0.3, 0.35, -0.05, 0.38);
    if (i == 2) b = vec4(-0.3, 0.35, -0.05, 0.38);
    if (i == 3) b = vec4(0.0, -0.2, 0.1, 0.28);
    if (i == 4) b = vec4(0.0, -0.45, 0.15, 0.18);
    if (i == 5) b = vec4(0.22, 0.02, 0.38, 0.12);
    if (i == 6) b = vec4(-0.22, 0.02, 0.38, 0.12);
    if (i == 7) b = vec4(0.0, 0.6, -0.1, 0.35);
    if (i == 8) b = vec4(0.0, -0.75, 0.0, 0.12);
    float fi = float(i);
    b.xyz += (0.04 + 0.1 * rWobble) * vec3(sin(uTime * 2.0 + fi * 1.7), sin(uTime * 2.3 + fi * 2.9), cos(uTime * 1.9 + fi));
    return b;
}

// Distance and a blended colour index.
vec2 blobs(vec3 p) {
    float d = 1e3;
    float ci = 0.0;
    for (int i = 0; i < BLOBS; i++) {
        vec4 b = blob(i);
        float di = length(p - b.xyz) - b.w;
        float h = saturate(0.5 + 0.5 * (di - d) / 0.18);
        d = mix(di, d, h) - 0.18 * h * (1.0 - h);
        ci = mix(float(i), ci, h);
    }
    return vec2(d, ci);
}

float map(vec3 p) { return blobs(rotY(0.5 * sin(uTime * 0.6)) * p).x; }

#define MARCH_STEPS 64
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.0, 0.1, 3.0);
    vec3 rd = cameraRay(ro, vec3(0.0, -0.05, 0.0), uv, 1.9);
    vec3 col = paletteSunset(0.6 + 0.15 * uv.y) * 0.5;
    float t = march(ro, rd, 8.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float ci = blobs(rotY(0.5 * sin(uTime * 0.6)) * p).y;
        vec3 albedo = paletteRainbow(ci / float(BLOBS) + 0.05 * uTime);
        if (ci > 4.5 && ci < 6.5) albedo = vec3(0.02);  // the two eye blobs
        vec3 l = normalize(vec3(0.5, 0.8, 0.7));
        col = shadeBlinn(albedo, n, -rd, l, vec3(1.5), 64.0);
        col += albedo * 0.25 + 0.3 * rimLight(n, -rd, 2.0);
    }
    col *= 1.0 + 1.5 * rFlash;
    fragColor = vec4(col, 1.0);
}

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A field of ice crystals under an aurora: stretched octahedra with cold fresnel sheen.

uniform float uTime;
uniform vec2 uRes;
uniform float rGrow;  // crystal height boost
uniform float rHue;   // aurora hue shift (turns)

layout(location = 0) out vec4 fragColor;

float crystal(vec3 p, vec2 cell) {
    vec3 h = hash33(vec3(cell, 3.0));
    float height = (0.6 + 1.6 * h.x) * (1.0 + rGrow) * (0.8 + 0.2 * sin(uTime + h.y * 6.0));
    vec3 q = p - vec3((h.yz - 0.5) * 0.8, 0.0);
    q = vec3(q.x, q.z, q.y);  // cells live in xz; make y the crystal axis
    q.xz = rot2(h.y * 6.0) * q.xz;
    q.xz = rot2(0.3 * (h.z - 0.5)) * q.xz;
    return sdOctahedron(q / vec3(0.35, height, 0.35), 1.0) * 0.3;
}

float map(vec3 p) {
    vec2 cell = floor(p.xz / 2.0 + 0.5);
    vec2 local = p.xz - 2.0 * cell;
    float d = crystal(vec3(local.x, local.y, p.y), cell);
    return min(d, p.y + 0.05);
}

#define MARCH_STEPS 90
#define MARCH_STEP_SCALE 0.8
#include "lib/march.glsl"
#include "lib/lighting.glsl"

vec3 aurora(vec3 rd) {
    float band = sin(rd.x * 4.0 + uTime * 0.3 + sin(rd.z * 3.0)) * 0.5 + 0.5;
    float curtain = smoothstep(0.1, 0.5, rd.y) * smoothstep(0.9, 0.4, rd.y) * band;
    return paletteAlien(0.4 + 0.3 * rd.y + rHue) * curtain * 0.8;
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(uTime * 0.4, 1.5, uTime * 0.25);
    vec3 rd = cameraRay(ro, ro + vec3(1.0, -0.3, 1.2), uv, 1.6);
    vec3 sky = vec3(0.01, 0.02, 0.05) + aurora(rd);
    vec3 col = sky;
    float t = march(ro, rd, 35.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 v = -rd;
        vec3 refl = reflect(rd, n);
        float f = fresnelSchlick(dot(n, v), 0.08);
        vec3 ice = paletteIce(0.3 + 0.3 * p.y) * 0.25;
        col = ice * (0.3 + 0.7 * saturate(n.y)) + f * (aurora(refl) * 2.0 + vec3(0.1, 0.15, 0.25));
        col += vec3(0.3, 0.8, 1.0) * 0.3 * pow(1.0 - saturate(dot(n, v)), 3.0);
        col = applyFog(col, vec3(0.02, 0.04, 0.08), t, 0.06);
    }
    fragColor = vec4(col, 1.0);
}

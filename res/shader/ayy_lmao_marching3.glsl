#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A Menger-style fold sponge turning in cold blue light.

uniform float uTime;
uniform vec2 uRes;
uniform float rMorph;  // rotation inside the fold (morphs the sponge)
uniform float rCam;    // camera dolly in

layout(location = 0) out vec4 fragColor;

float sponge(vec3 p) {
    float scale = 1.0;
    float angle = 0.15 * sin(uTime * 0.3) + rMorph * 0.5;
    float d = sdBox(p, vec3(1.0));
    for (int i = 0; i < 4; i++) {
        p = opSortFold(p);
        p.xy = rot2(angle) * p.xy;
        p = p * 3.0 - vec3(2.0, 2.0, 0.0);
        p.z = p.z - 2.0 * floor(p.z / 2.0 + 0.5);  // keeps the centre hollow on z
        scale *= 3.0;
        d = max(d, -(sdBox2(p.xy, vec2(1.0)) / scale));
    }
    return d;
}

float map(vec3 p) {
    p = rotY(uTime * 0.2) * rotX(0.5) * p;
    return sponge(p);
}

#define MARCH_STEPS 80
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.0, 0.8, 4.2 - 1.5 * saturate(rCam));
    vec3 rd = cameraRay(ro, vec3(0.0), uv, 1.8);
    vec3 bg = mix(vec3(0.02, 0.03, 0.08), vec3(0.1, 0.2, 0.4), 0.5 + 0.5 * uv.y);
    vec3 col = bg;
    float t = march(ro, rd, 12.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 l = normalize(vec3(0.7, 0.9, 0.4));
        float ao = calcAO(p, n);
        vec3 albedo = paletteIce(0.2 * length(p));
        col = shadePbr(albedo, 0.35, 0.6, n, -rd, l, vec3(3.0) * softShadow(p + n * 0.01, l, 0.02, 3.0, 16.0));
        col += albedo * ambientHemi(n, vec3(0.2, 0.3, 0.5), vec3(0.05)) * ao;
    }
    fragColor = vec4(col, 1.0);
}

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"
#include "lib/alien.glsl"

// Portrait of the grey: one big head against a starfield, glossy black eyes catching the light.

uniform float uTime;
uniform vec2 uRes;
uniform float rFlash;  // eye and halo flash
uniform float rNod;    // extra head turn (radians)
uniform float rHue;    // skin hue shift (turns)

layout(location = 0) out vec4 fragColor;

mat3 headPose() {
    return rotY(0.4 * sin(uTime * 0.5) + rNod) * rotX(0.12 * sin(uTime * 0.8));
}

vec2 mapId(vec3 p) { return sdAlienHead(headPose() * p); }

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 72
#include "lib/march.glsl"
#include "lib/lighting.glsl"

vec3 starfield(vec3 rd) {
    vec3 c = floor(rd * 120.0);
    float s = step(0.992, hash13(c));
    return vec3(s) * (0.5 + 0.5 * sin(uTime * 3.0 + hash13(c + 3.0) * 20.0));
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.0, 0.05, 2.6);
    vec3 rd = cameraRay(ro, vec3(0.0, 0.0, 0.0), uv, 2.0);
    float halo = exp(-2.5 * length(uv));
    vec3 col = starfield(rd) + vec3(0.1, 0.5, 0.2) * halo * (0.6 + 1.5 * rFlash);
    float t = march(ro, rd, 6.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        vec3 l = normalize(vec3(-0.6, 0.7, 0.8));
        vec3 v = -rd;
        if (id < 1.5) {
            vec3 skin = hueRotate(vec3(0.45, 0.6, 0.45), rHue * TAU);
            float wrap = saturate((dot(n, l) + 0.4) / 1.4);
            col = skin * wrap * vec3(1.1, 1.0, 0.9) * (0.4 + 0.6 * calcAO(p, n));
            col += skin * 0.15 + vec3(0.2, 0.9, 0.4) * rimLight(n, v, 3.0);
        } else {
            vec3 r = reflect(rd, n);
            col = vec3(0.01) + vec3(0.6, 1.0, 0.7) * pow(saturate(dot(r, l)), 40.0) * (2.0 + 4.0 * rFlash);
            col += vec3(0.0, 0.3, 0.1) * fresnelSchlick(dot(n, v), 0.04);
        }
    }
    fragColor = vec4(col, 1.0);
}

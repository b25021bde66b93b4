#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A swarm of metaballs that gather and scatter, oily iridescent skins in the dark.

uniform float uTime;
uniform vec2 uRes;
uniform float rSwarm;  // how far the swarm scatters
uniform float rGlow;   // inner glow

layout(location = 0) out vec4 fragColor;

const int BALLS = 10;
vec4 balls[BALLS];  // centre and radius, placed once per pixel before marching

void placeBalls() {
    float spread = 1.0 + 0.3 * sin(uTime * 0.4) + rSwarm;
    for (int i = 0; i < BALLS; i++) {
        vec3 h = hash31(float(i) + 1.0) * 2.0 - 1.0;
        vec3 c = spread * vec3(sin(uTime * (0.5 + 0.3 * h.x) + 6.0 * h.y),
                               cos(uTime * (0.6 + 0.3 * h.y) + 6.0 * h.z),
                               sin(uTime * (0.4 + 0.3 * h.z) + 6.0 * h.x));
        balls[i] = vec4(c, 0.3 + 0.15 * h.z);
    }
}

float swarm(vec3 p) {
    float d = 1e3;
    for (int i = 0; i < BALLS; i++) d = smin(d, sdSphere(p - balls[i].xyz, balls[i].w), 0.5);
    return d;
}

float map(vec3 p) { return swarm(p); }

#define MARCH_STEPS 64
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    placeBalls();
    vec3 ro = orbit(uTime * 0.15, 3.4, 0.8);
    vec3 rd = cameraRay(ro, vec3(0.0), uv, 1.8);
    float glow;
    float t = marchGlow(ro, rd, 10.0, glow);
    vec3 col = vec3(0.02, 0.0, 0.04) + glow * 0.01 * (1.0 + 2.0 * rGlow) * vec3(0.5, 0.2, 0.9);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 v = -rd;
        float f = fresnelSchlick(dot(n, v), 0.05);
        vec3 film = paletteRainbow(2.0 * dot(n, v) + 0.1 * uTime);
        vec3 l = normalize(vec3(0.3, 1.0, 0.5));
        col = shadeBlinn(vec3(0.05, 0.02, 0.08), n, v, l, vec3(1.2), 96.0);
        col += film * (0.2 + 0.8 * f) + vec3(0.6, 0.2, 1.0) * rGlow * (1.0 - f);
    }
    fragColor = vec4(col, 1.0);
}

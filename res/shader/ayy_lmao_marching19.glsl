#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// The abduction tunnel: a twisting tube of glowing rings sucking the camera upwards.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpeed;  // extra travel speed
uniform float rHue;    // palette shift (turns)
uniform float rFlash;  // ring flash

layout(location = 0) out vec4 fragColor;

float travel() { return uTime * (3.0 + 5.0 * rSpeed); }

vec2 bendPath(float z) { return vec2(0.8 * sin(z * 0.12), 0.8 * cos(z * 0.09)); }

float rings(vec3 p) {
    p.xy -= bendPath(p.z);
    p.xy = rot2(p.z * 0.15) * p.xy;
    vec2 poly = opPolar(p.xy, 6.0);
    float ring = p.z - 1.0 * floor(p.z + 0.5);
    float tube = sdBox2(vec2(poly.x - 2.2, ring), vec2(0.12, 0.08));
    float wall = 2.6 - length(p.xy);
    return min(tube, wall);
}

float map(vec3 p) { return rings(p); }

#define MARCH_STEPS 72
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float z = travel();
    vec3 ro = vec3(bendPath(z), z);
    vec3 rd = cameraRayRoll(ro, vec3(bendPath(z + 2.0), z + 2.0), uTime * 0.3, uv, 1.3);
    float glow;
    float t = marchGlow(ro, rd, 30.0, glow);
    vec3 col = vec3(0.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float idx = floor(p.z + 0.5);
        vec3 c = paletteRainbow(idx * 0.07 + rHue + 0.1 * uTime);
        float beat = pulse(idx * 0.13 - uTime * 2.4, 4.0) * (1.0 + 3.0 * rFlash);
        bool isWall = length(p.xy - bendPath(p.z)) > 2.5;
        col = isWall ? c * 0.06 * saturate(dot(n, -rd)) : c * (0.5 + 2.5 * beat) * (0.4 + 0.6 * saturate(dot(n, -rd)));
        col *= exp(-0.08 * t);
    }
    col += paletteRainbow(rHue + 0.5) * glow * 0.003;
    fragColor = vec4(col, 1.0);
}

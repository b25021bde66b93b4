#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A cloud of tumbling cubes drifting in zero gravity, each its own colour.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpread;  // shrinks the cubes, opening the cloud
uniform float rHue;     // palette shift (turns)

layout(location = 0) out vec4 fragColor;

vec3 cubeCell(vec3 p) { return floor(p / 1.5 + 0.5); }

float cubes(vec3 p) {
    vec3 c = cubeCell(p);
    vec3 h = hash33(c);
    vec3 q = p - 1.5 * c - (h - 0.5) * 0.4;
    q = rotAxis(normalize(h - 0.5 + 0.01), uTime * (0.5 + h.x) + h.y * 6.0) * q;
    float size = (0.2 + 0.2 * h.z) / (1.0 + rSpread);
    float d = sdRoundBox(q, vec3(size), 0.03);
    // Keep the step inside the cell so tumbling neighbours are never skipped.
    vec3 e = 0.75 - abs(p - 1.5 * c);
    return min(d, min(e.x, min(e.y, e.z)) + 0.1);
}

float map(vec3 p) {
    float shell = length(p - vec3(0.0, 0.0, uTime * 0.6)) - 12.0;
    return max(cubes(p), shell);
}

#define MARCH_STEPS 90
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.75, 0.75, uTime * 0.6);
    vec3 rd = cameraRayRoll(ro, ro + vec3(sin(uTime * 0.2), 0.3 * cos(uTime * 0.17), 1.0), uTime * 0.1, uv, 1.5);
    vec3 bg = mix(vec3(0.02, 0.02, 0.06), vec3(0.15, 0.05, 0.2), 0.5 + 0.5 * rd.y);
    vec3 col = bg;
    float t = march(ro, rd, 14.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 albedo = paletteRainbow(hash13(cubeCell(p)) + rHue);
        vec3 l = normalize(vec3(0.4, 0.8, -0.3));
        col = shadeBlinn(albedo, n, -rd, l, vec3(1.4), 48.0) + albedo * 0.2;
        col += 0.3 * rimLight(n, -rd, 4.0);
        col = applyFog(col, bg, t, 0.18);
    }
    fragColor = vec4(col, 1.0);
}

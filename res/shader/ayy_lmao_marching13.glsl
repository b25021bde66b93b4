#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// Flying low over a neon grid city at night: towers, lit windows, glowing streets.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpeed;  // extra flight speed
uniform float rNeon;   // neon brightness boost

layout(location = 0) out vec4 fragColor;

float towerHeight(vec2 cell) { return 0.5 + 3.5 * pow(hash12(cell), 3.0); }

float map(vec3 p) {
    vec2 cell = floor(p.xz / 2.0 + 0.5);
    vec2 local = p.xz - 2.0 * cell;
    float h = towerHeight(cell);
    float tower = sdBox(vec3(local.x, p.y - h, local.y), vec3(0.6, h, 0.6));
    // Neighbouring towers start 0.4 past the cell edge: bound the step so it never skips one.
    float neighbour = 1.4 - max(abs(local.x), abs(local.y));
    return min(p.y, min(tower, neighbour));
}

#define MARCH_STEPS 90
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float z = uTime * (3.0 + 4.0 * rSpeed);
    vec3 ro = vec3(1.0, 4.5 + 0.5 * sin(uTime * 0.5), z);
    vec3 rd = cameraRayRoll(ro, ro + vec3(0.3 * sin(uTime * 0.3), -0.5, 1.0), 0.1 * sin(uTime * 0.4), uv, 1.5);
    vec3 fogCol = vec3(0.12, 0.03, 0.18);
    vec3 col = fogCol + vec3(0.3, 0.05, 0.3) * pow(saturate(1.0 - rd.y), 6.0);
    float t = march(ro, rd, 50.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec2 cell = floor(p.xz / 2.0 + 0.5);
        vec3 neon = paletteNeon(hash12(cell + 11.0)) * (1.5 + 2.0 * rNeon);
        if (p.y < 0.01) {
            vec2 local = p.xz - 2.0 * cell;
            float street = smoothstep(0.05, 0.0, abs(max(abs(local.x), abs(local.y)) - 0.85));
            col = vec3(0.02) + street * vec3(0.2, 0.6, 1.0) * (1.0 + rNeon);
        } else {
            vec2 w = n.y > 0.5 ? vec2(0.0) : vec2(dot(p.xz, vec2(-n.z, n.x)), p.y);
            vec2 grid = fract(w * vec2(4.0, 5.0));
            float lit = step(0.5, hash12(floor(w * vec2(4.0, 5.0)) + cell * 13.0));
            float window = step(0.25, grid.x) * step(grid.x, 0.75) * step(0.3, grid.y) * step(grid.y, 0.7) * lit;
            float h = towerHeight(cell);
            float rim = smoothstep(0.08, 0.0, h * 2.0 - p.y);
            col = vec3(0.02, 0.02, 0.04) + window * vec3(1.0, 0.8, 0.5) * 0.8 + rim * neon;
        }
        col = applyFog(col, fogCol, t, 0.05);
    }
    fragColor = vec4(col, 1.0);
}

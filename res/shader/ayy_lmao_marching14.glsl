#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// Looking up an endless spiral stair wound around a stone column, lit from a skylight.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpin;  // extra rotation of the view around the column (radians)
uniform float rCam;   // climb offset

layout(location = 0) out vec4 fragColor;

const float STEPS_PER_TURN = 16.0;
const float RISE = 0.22;

float stairs(vec3 p) {
    float sector = TAU / STEPS_PER_TURN;
    float a = atan(p.z, p.x) + PI;
    float turn = RISE * STEPS_PER_TURN;
    float best = 1e3;
    // The current step and its neighbour cover the whole sector boundary.
    for (int k = 0; k < 2; k++) {
        float i = floor(a / sector) + float(k);
        float ang = (i + 0.5) * sector - PI;
        vec2 q = rot2(ang) * p.xz;  // step along +x
        float y = p.y - i * RISE;
        y = y - turn * floor(y / turn + 0.5);
        best = min(best, sdBox(vec3(q.x - 1.3, y, q.y), vec3(0.8, 0.06, 0.18)));
    }
    return best;
}

vec2 mapId(vec3 p) {
    float column = length(p.xz) - 0.5;
    float wall = 2.3 - length(p.xz);
    return opUnionId(opUnionId(vec2(column, 1.0), vec2(wall, 2.0)), vec2(stairs(p), 3.0));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 90
#define MARCH_STEP_SCALE 0.8
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float climb = uTime * 0.3 + rCam * 3.0;
    vec3 ro = vec3(rot2(-climb / (RISE * STEPS_PER_TURN) * TAU + rSpin) * vec2(1.6, 0.0), climb).xzy;
    ro.y += 0.6;
    vec3 rd = cameraRay(ro, vec3(0.0, ro.y + 6.0, 0.0) + vec3(0.6, 0.0, 0.6), uv, 1.2);
    vec3 col = vec3(1.0, 0.95, 0.8) * 2.0;
    float t = march(ro, rd, 30.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        vec3 albedo = id < 1.5 ? vec3(0.5, 0.45, 0.4) : (id < 2.5 ? vec3(0.4, 0.35, 0.33) : vec3(0.6, 0.3, 0.2));
        vec3 l = vec3(0.0, 1.0, 0.0);
        float sky = exp(-0.12 * max(0.0, ro.y + 12.0 - p.y));
        col = albedo * (0.2 + 0.8 * saturate(dot(n, l) * 0.5 + 0.5)) * calcAO(p, n) * (0.3 + sky);
        col = applyFog(col, vec3(0.05, 0.04, 0.04), max(0.0, ro.y - p.y), 0.3);
    }
    fragColor = vec4(col, 1.0);
}

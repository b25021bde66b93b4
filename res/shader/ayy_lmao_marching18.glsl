#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/noise.glsl"
#include "lib/camera.glsl"
#include "lib/alien.glsl"

// A row of stone grey heads on a beach at sunset, like island statues.

uniform float uTime;
uniform vec2 uRes;
uniform float rCam;    // camera slide along the row
uniform float rFlash;  // eyes light up

layout(location = 0) out vec4 fragColor;

// Above BEACH_TOP there is no sand, so rays cross that air without the beach: sphere tracing
// crawls along a surface it grazes, and from this low camera most rays graze the beach.
// Set while tracing through that air (and for shadow rays), mapId leaves the sand out.
const float BEACH_TOP = 0.1;
bool gAboveBeach = false;

vec2 mapId(vec3 p) {
    float beach = p.y + 0.3 * smoothstep(2.0, 8.0, p.z) - 0.04 * sin(p.x * 1.7 + sin(p.z * 2.3));
    if (gAboveBeach) beach = 1e3;
    // Outside the row's bounding box the heads' detail is not needed.
    float bound = sdBox(p - vec3(0.0, 1.4, 0.0), vec3(13.5, 2.2, 1.4));
    if (bound > 0.5) return opUnionId(vec2(beach, 1.0), vec2(bound, 2.0));
    vec3 q = p;
    float cell = clamp(floor(q.x / 3.0 + 0.5), -4.0, 4.0);
    q.x -= 3.0 * cell;
    q -= vec3(0.0, 1.2, 0.0);
    // Each statue (head and neck) fits in a capsule; away from it that distance will do.
    float statue = sdCapsule(q, vec3(0.0, -1.3, 0.0), vec3(0.0, 0.3, 0.0), 0.8);
    if (statue > 0.3) return opUnionId(vec2(beach, 1.0), vec2(statue, 2.0));
    q.xz = q.xz * rot2(0.3 * sin(cell * 1.7 + uTime * 0.1));  // facing the shore (+z) with a little scatter
    vec2 head = sdAlienHead(q / 1.3);
    head.x *= 1.3;
    float neck = sdCylinder(q + vec3(0.0, 0.9, 0.0), 0.35, 0.5);
    head = opUnionId(head, vec2(neck, 1.0));
    head.y += 1.0;  // 2 stone, 3 eye
    return opUnionId(vec2(beach, 1.0), head);
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 72
#define MARCH_EPS 0.003
#include "lib/march.glsl"
#include "lib/lighting.glsl"

// Distance to the first hit or -1.0: the statues alone down to the sand's top, then all.
float traceScene(vec3 ro, vec3 rd, float tMax) {
    float toSand = rd.y < 0.0 ? max(0.0, (ro.y - BEACH_TOP) / -rd.y) : tMax;
    gAboveBeach = true;
    float t = march(ro, rd, min(toSand, tMax));
    gAboveBeach = false;
    if (t >= 0.0 || toSand >= tMax) return t;
    t = march(ro + rd * toSand, rd, tMax - toSand);
    return t < 0.0 ? -1.0 : toSand + t;
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(-7.0 + 2.0 * sin(uTime * 0.1) + 5.0 * rCam, 1.5, 5.5);
    vec3 rd = cameraRay(ro, vec3(ro.x + 3.0, 1.2, 0.0), uv, 1.7);
    vec3 sun = normalize(vec3(0.2, 0.12, 1.0));
    // Sunset colours deep enough to survive the haze: orange low, violet high.
    vec3 sky = skyGradient(rd, vec3(1.0, 0.42, 0.18), vec3(0.14, 0.08, 0.38)) + sunGlow(rd, sun, vec3(1.5, 0.8, 0.4), 0.005);
    vec3 col = sky;
    float t = traceScene(ro, rd, 35.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        vec3 albedo = id < 1.5 ? vec3(0.75, 0.42, 0.25) : vec3(0.35, 0.33, 0.3) * (0.7 + 0.3 * valueNoise(p * 6.0));
        // Shadows only where they can fall: lit sides, behind and around the statues. The sand
        // can't shade itself in this sun, so shadow rays see the statues alone.
        float sh = 1.0;
        if (p.z > -4.0 && p.z < 1.2 && dot(n, sun) > 0.0) {
            gAboveBeach = true;
            sh = softShadowBudget(p + n * 0.02, sun, 0.05, 5.0, 10.0, 16, 0.5);
            gAboveBeach = false;
        }
        col = shadeBlinn(albedo, n, -rd, sun, vec3(2.0, 1.2, 0.7) * sh, 8.0);
        col += albedo * ambientHemi(n, vec3(0.3, 0.25, 0.4), vec3(0.2, 0.12, 0.08));
        if (id > 2.5) col = vec3(0.02) + vec3(0.4, 1.0, 0.5) * (0.1 + 3.0 * rFlash);
        col = applySunFog(col, t, rd, sun, vec3(0.6, 0.3, 0.25), vec3(1.5, 0.8, 0.4), 0.03);

    }
    fragColor = vec4(col, 1.0);
}

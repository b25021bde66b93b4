#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// Climbing a spiral stair wound around a stone column in a dark tower; slit windows in the
// outer wall throw warm evening light across the steps.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpin;  // extra rotation of the view around the column (radians)
uniform float rCam;   // climb offset

layout(location = 0) out vec4 fragColor;

const float STEPS_PER_TURN = 16.0;
const float RISE = 0.22;
const float TURN = RISE * STEPS_PER_TURN;  // height of one full turn
const float COLUMN_R = 0.5;
const float WALL_R = 2.3;
const float WINDOW_Y = 1.25;               // window centre above the step below it

// Height of the stair's treads at unrolled angle a (radians; one turn adds TAU).
float helixHeight(float a) { return (a + PI) / TAU * TURN; }

float stairs(vec3 p) {
    float sector = TAU / STEPS_PER_TURN;
    float a = atan(p.z, p.x) + PI;
    float best = 1e3;
    // The current step and its neighbour cover the whole sector boundary.
    for (int k = 0; k < 2; k++) {
        float i = floor(a / sector) + float(k);
        float ang = (i + 0.5) * sector - PI;
        vec2 q = p.xz * rot2(ang);  // turned back by ang: the step lies along +x
        float y = p.y - i * RISE;
        y = y - TURN * floor(y / TURN + 0.5);
        best = min(best, sdRoundBox(vec3(q.x - 1.4, y + 0.05, q.y), vec3(0.9, 0.1, 0.2), 0.02));
    }
    return best;
}

vec2 mapId(vec3 p) {
    float r = length(p.xz);
    float column = r - COLUMN_R;
    float wall = WALL_R - r;
    return opUnionId(opUnionId(vec2(column, 1.0), vec2(wall, 2.0)), vec2(stairs(p), 3.0));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 90
#define MARCH_STEP_SCALE 0.8
#include "lib/march.glsl"
#include "lib/lighting.glsl"

// Windows sit every half turn on the unrolled helix: window s is at angle s * PI, WINDOW_Y
// above the step beneath it.
float windowHeight(float s) { return helixHeight(s * PI) + WINDOW_Y; }

vec3 windowPos(float s) {
    return vec3(0.95 * WALL_R * cos(s * PI), windowHeight(s), 0.95 * WALL_R * sin(s * PI));
}

// True when the straight path from a to b in the xz plane passes through the column.
bool columnBlocks(vec2 a, vec2 b) {
    vec2 ab = b - a;
    float h = clamp(-dot(a, ab) / dot(ab, ab), 0.0, 1.0);
    return length(a + ab * h) < COLUMN_R;
}

const vec3 WINDOW_COL = vec3(3.0, 1.7, 0.8);

// Warm light from the three windows nearest in height, shadowed by the column only.
vec3 windowLight(vec3 p, vec3 n) {
    vec3 sum = vec3(0.0);
    float s0 = floor((p.y - WINDOW_Y) / (0.5 * TURN) - 1.0);
    for (int k = -1; k < 2; k++) {
        vec3 w = windowPos(s0 + float(k));
        vec3 l = w - p;
        float d2 = dot(l, l);
        if (columnBlocks(p.xz, w.xz)) continue;
        sum += WINDOW_COL * saturate(dot(n, l * inversesqrt(d2))) * 1.5 / ((1.0 + d2) * (1.0 + d2));
    }
    return sum;
}

// Distance on the wall (arc length, height) to the nearest window opening of one parity:
// even windows face angle 0, odd ones angle PI.
float windowDist(vec3 p, float parity) {
    float a = atan(p.z, p.x);
    float arc = WALL_R * (parity < 0.5 ? abs(a) : PI - abs(a));
    float s = 2.0 * floor(((p.y - WINDOW_Y) / (0.5 * TURN) - 1.0 - parity) / 2.0 + 0.5) + parity;
    vec2 q = vec2(arc, p.y - windowHeight(s));
    return sdBox2(q, vec2(0.1, 0.42)) - 0.06;
}

float windowGlow(vec3 p) { return min(windowDist(p, 0.0), windowDist(p, 1.0)); }

// Ashlar courses on the curved wall and column: dark mortar lines between dressed blocks.
float masonry(vec3 p) {
    float course = floor(p.y / 0.32);
    float arc = atan(p.z, p.x) * length(p.xz) + 0.3 * mod(course, 2.0);
    vec2 f = abs(fract(vec2(arc / 0.6, p.y / 0.32)) - 0.5);
    float joint = min(0.6 * (0.5 - f.x), 0.32 * (0.5 - f.y));
    return 0.55 + 0.45 * smoothstep(0.0, 0.025, joint) * (0.85 + 0.15 * hash12(vec2(floor(arc / 0.6), course)));
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    // The camera walks the helix one step's width from the column, eyes above the tread.
    float climb = uTime * 0.3 + rCam * 3.0;
    float phi = climb / TURN * TAU + rSpin;
    float eye = helixHeight(phi) + 1.1;
    vec3 ro = vec3(1.3 * cos(phi), eye, 1.3 * sin(phi));
    float ahead = phi + 1.1;
    vec3 ta = vec3(1.9 * cos(ahead), helixHeight(ahead) + 0.8, 1.9 * sin(ahead));
    vec3 rd = cameraRay(ro, ta, uv, 1.3);
    vec3 dark = vec3(0.012, 0.01, 0.012);
    vec3 col = dark;
    float t = march(ro, rd, 20.0);
    if (t >= 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        float ao = calcAO(p, n);
        vec3 albedo = id < 1.5 ? vec3(0.42, 0.38, 0.34) : (id < 2.5 ? vec3(0.3, 0.27, 0.25) : vec3(0.55, 0.4, 0.3));
        if (id < 2.5) albedo *= masonry(p);
        col = albedo * windowLight(p, n) * (0.35 + 0.65 * ao);
        // Faint cold daylight from far above, mostly on what faces up.
        col += albedo * vec3(0.04, 0.06, 0.1) * (0.4 + 0.6 * n.y) * ao;
        if (id > 1.5 && id < 2.5) {
            float w = windowGlow(p);
            col = mix(col, WINDOW_COL * 1.6, smoothstep(0.02, -0.02, w));
            col *= 0.4 + 0.6 * smoothstep(0.0, 0.12, abs(w));  // dark reveal around the opening
        }
        col = applyFog(col, dark, t, 0.12);
    }
    fragColor = vec4(col, 1.0);
}

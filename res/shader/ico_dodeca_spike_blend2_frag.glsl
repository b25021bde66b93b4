#version 410 core
// "IcoDodecaSpikeBlend2": a flight through an endless lattice of neon cages. Each cage is a
// dodecahedron shell carved by an icosahedron, so the blend of the two solids opens and closes
// its windows; inside beats a spiked icosahedral core.
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/polyhedra.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform float rMorph;  // opens the cages' windows; 0 = breathing, 1 = wide open lace, -1 = nearly closed
uniform float rSpike;  // added core spike length; 0 = beat-pumped, -1 = bare cores
uniform float rGlow;   // added neon glow; 0 = default, -1 = none
uniform float rFlash;  // brightness pulse, 0 = none

out vec4 fragColor;

#define MARCH_STEPS 64
#define MARCH_STEP_SCALE 0.75

const float CELL = 6.0;

float gCarve = 1.0;
float gSpikeLen = 1.0;
mat3 gRot = mat3(1.0);  // every cage turns in step: one rotation per pixel, not per sample

float cage(vec3 q) {
    float shell = abs(sdDodecahedron(q, 1.0)) - 0.035;
    return max(shell, -sdIcosahedron(q, gCarve));
}

float core(vec3 q) {
    return smin(sdIcosahedron(q, 0.3), sdIcoSpikes(q, gSpikeLen, 0.13), 0.08);
}

float map(vec3 p) {
    vec3 q = gRot * opRepeat(p, vec3(CELL));
    return min(cage(q), core(q));
}

#include "lib/march.glsl"

vec3 neon(float k) {
    return palette(k, vec3(0.5), vec3(0.5), vec3(1.0, 1.0, 1.0), vec3(0.8, 0.9, 0.3));
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float t = uTime;
    gRot = rotY(t * 0.4) * rotX(t * 0.23);
    float beat = t * 145.0 / 60.0;
    gCarve = clamp(1.09 + 0.05 * sin(t * 0.6) + 0.1 * rMorph, 0.9, 1.22);
    gSpikeLen = max(0.55 + 0.35 * pulse(beat, 5.0) + 0.5 * rSpike, 0.05);

    // Fly down a corridor between the cages, weaving and rolling.
    vec3 ro = vec3(0.5 * CELL + 0.7 * sin(t * 0.31), 0.5 * CELL + 0.5 * cos(t * 0.23), t * 1.6);
    vec3 ta = ro + vec3(0.6 * sin(t * 0.17), 0.3 * sin(t * 0.13), 2.0);
    vec3 rd = cameraRayRoll(ro, ta, 0.25 * sin(t * 0.2), uv, 1.5);

    float glow;
    float tHit = marchGlow(ro, rd, 22.0, glow);
    // A deep indigo depth haze, thin enough that cages far down the lattice still glow.
    vec3 fogCol = vec3(0.02, 0.006, 0.05) * (1.0 + 5.0 * exp(-2.5 * length(uv)));  // light down the corridor

    vec3 col = fogCol;
    if (tHit > 0.0) {
        vec3 p = ro + rd * tHit;
        vec3 n = calcNormal(p);
        vec3 id = cellId(p, vec3(CELL));
        vec3 q = gRot * opRepeat(p, vec3(CELL));
        float hue = step(0.5, hash13(id)) * 0.45 + 0.03 * t;  // two neon families
        bool isCore = core(q) < cage(q);
        vec3 l = normalize(vec3(0.3, 0.8, -0.5));
        float diff = saturate(dot(n, l)) * 0.7 + 0.3;
        if (isCore) {
            // Hot core: emissive, brightest at the spike tips and on the beat.
            col = neon(hue + 0.5) * (0.8 + 2.0 * pulse(beat, 5.0)) * (0.3 + length(q));
        } else {
            // Dark lacquer with glowing rims along the carved windows.
            float rim = smoothstep(0.015, 0.0, abs(sdIcosahedron(q, gCarve)));
            col = vec3(0.05, 0.02, 0.08) * diff;
            col += vec3(0.6) * pow(saturate(dot(reflect(rd, n), l)), 32.0);
            col += neon(hue) * rim * 4.0;
        }
        col = mix(fogCol, col, exp(-0.09 * tHit));
    }
    col += neon(0.1 * t + 0.3 * uv.x) * glow * 0.01 * max(1.0 + rGlow, 0.0);


    col *= 1.0 + 1.5 * rFlash;
    fragColor = vec4(col, 1.0);
}

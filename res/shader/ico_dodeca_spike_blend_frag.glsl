#version 410 core
// "IcoDodecaSpikeBlend": a polished metal solid that melts between icosahedron and
// dodecahedron while spikes shoot out of its vertices on the beat, in a dim studio.
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/polyhedra.glsl"
#include "lib/camera.glsl"
#include "lib/lighting.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform float rMorph;  // shifts the ico->dodeca morph; 0 = slow automatic swing, 1 = held dodeca
uniform float rSpike;  // added spike length; 0 = beat-pumped spikes, -1 = none
uniform float rCam;    // turns the camera around the object, in turns; 0 = slow orbit
uniform float rFlash;  // brightness pulse, 0 = none

out vec4 fragColor;

#define MARCH_STEPS 80
#define MARCH_STEP_SCALE 0.8

// Set once per pixel in main, read by map.
mat3 gObjRot = mat3(1.0);
float gMorph = 0.0;
float gSpikeLen = 0.0;

float solid(vec3 p) {
    float ico = sdIcosahedron(p, 0.78);
    float dod = sdDodecahedron(p, 0.78);
    return mix(ico, dod, gMorph) - 0.02;
}

float spikes(vec3 p) {
    float ico = sdIcoSpikes(p, gSpikeLen, 0.34);
    float dod = sdDodecaSpikes(p, gSpikeLen * 0.85, 0.26);
    return mix(ico, dod, smoothstep(0.3, 0.7, gMorph));
}

float map(vec3 p) {
    p = gObjRot * p;
    float body = solid(p);
    float d = smin(body, spikes(p), 0.18);
    float floorD = p.y + 1000.0;  // keeps the field defined far below; the floor is shaded separately
    return min(d, floorD);
}

#include "lib/march.glsl"

// How spike-like a surface point is: 0 on the body, 1 on the spikes.
float spikeness(vec3 p) {
    p = gObjRot * p;
    return smoothstep(-0.05, 0.05, solid(p) - spikes(p));
}

vec3 studio(vec3 rd) {
    // A coloured cyclorama: hot magenta at the horizon, deep violet overhead, so the metal
    // has colour to reflect and the object stands against light instead of black.
    vec3 col = skyGradient(rd, vec3(0.45, 0.03, 0.26), vec3(0.02, 0.005, 0.1));
    // Two soft boxes: hot amber key from the upper left, electric blue rim from behind right.
    col += vec3(3.0, 1.5, 0.5) * pow(saturate(dot(rd, normalize(vec3(-0.6, 0.7, -0.4)))), 30.0);
    col += vec3(0.2, 1.0, 3.2) * pow(saturate(dot(rd, normalize(vec3(0.8, 0.3, 0.6)))), 20.0);
    return col;
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float t = uTime;
    float beat = t * 145.0 / 60.0;

    gMorph = saturate(0.5 + 0.5 * sin(t * 0.35) + rMorph);
    gSpikeLen = max(1.35 + 0.4 * pulse(beat, 4.0) + 0.15 * sin(t) + 0.7 * rSpike, 0.2);
    gObjRot = rotY(t * 0.4) * rotX(t * 0.27);

    float camA = t * 0.15 + rCam * TAU;
    vec3 ro = orbit(camA, 3.4, 0.7 + 0.4 * sin(t * 0.2));
    vec3 rd = cameraRay(ro, vec3(0.0), uv, 1.9);

    // Floor at y = -1.4 for the object's reflection and a soft contact glow.
    vec3 col = studio(rd) * 0.4;
    // A halo behind the object that swells on every beat.
    float kick = pulse(beat, 5.0);
    col += vec3(1.0, 0.15, 0.5) * exp(-2.2 * length(uv)) * (0.3 + 0.9 * kick + rFlash);
    float tFloor = rd.y < 0.0 ? (-1.4 - ro.y) / rd.y : 1e9;
    float tHit = march(ro, rd, 7.0);
    if (tHit > 0.0) {
        vec3 p = ro + rd * tHit;
        vec3 n = calcNormal(p);
        vec3 v = -rd;
        float sp = spikeness(p);
        vec3 albedo = mix(vec3(1.0, 0.6, 0.2), vec3(0.35, 0.85, 1.0), sp);  // copper body, ice-blue spikes
        float rough = mix(0.25, 0.12, sp);
        vec3 l = normalize(vec3(-0.6, 0.7, -0.4));
        col = shadePbr(albedo, rough, 1.0, n, v, l, vec3(4.0, 3.2, 2.6));
        col += shadePbr(albedo, rough, 1.0, n, v, normalize(vec3(0.8, 0.3, 0.6)), vec3(0.5, 1.6, 5.0));
        vec3 r = reflect(rd, n);
        float fres = fresnelSchlick(dot(n, v), 0.6);
        col += albedo * studio(r) * fres * calcAO(p, n);
        col += vec3(1.0, 0.2, 0.7) * rimLight(n, v, 4.0) * (0.4 + 0.8 * kick);
    } else if (tFloor < 20.0) {
        vec3 p = ro + rd * tFloor;
        float r = length(p.xz);
        col = vec3(0.06, 0.01, 0.08) * exp(-r * 0.3);
        col += vec3(0.9, 0.4, 0.15) * 0.35 * exp(-r * r * 0.8) * (1.0 + rFlash);
        // Concentric grooves lit as neon, a ring running outwards on every beat.
        float groove = smoothstep(0.9, 1.0, sin(r * 18.0 - t));
        float ring = exp(-12.0 * abs(r - 1.0 - 3.0 * fract(beat)));
        col += vec3(0.1, 0.6, 1.0) * groove * exp(-r * 0.4) * (0.25 + 1.5 * ring);

    }

    col *= 1.0 + 1.5 * rFlash;
    col *= 1.0 - 0.2 * dot(uv, uv) * 0.3;
    fragColor = vec4(col, 1.0);
}

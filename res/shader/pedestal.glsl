#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/noise.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A fluted marble pedestal in a dark gallery, a golden jewel turning on top under a spotlight.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpin;   // extra jewel rotation (radians)
uniform float rFlash;  // spotlight pulse
uniform float rHue;    // jewel hue shift (turns)

layout(location = 0) out vec4 fragColor;

// Soft grey veins, used only when shading.
float marble(vec3 p) { return 0.75 + 0.25 * sin(p.y * 7.0 + 5.0 * fbm(p * 2.5, 4)); }

// Cheap stand-ins far from the detailed parts: a capped cylinder around the column and a
// sphere around the jewel. Within BOUND_MARGIN of them the real shapes are evaluated.
const float BOUND_MARGIN = 0.1;
const vec3 JEWEL_CENTRE = vec3(0.0, 2.0, 0.0);

float columnBound(vec3 p) { return sdCylinder(p - vec3(0.0, 0.82, 0.0), 0.8, 0.84); }

float column(vec3 p) {
    float bound = columnBound(p);
    if (bound > BOUND_MARGIN) return bound;
    float a = atan(p.z, p.x);
    float flutes = 0.02 * smoothstep(0.2, 1.0, cos(a * 16.0));
    float shaft = sdCylinder(p - vec3(0.0, 0.75, 0.0), 0.38 - flutes, 0.75);
    float base = sdRoundBox(p - vec3(0.0, 0.08, 0.0), vec3(0.55, 0.08, 0.55), 0.02);
    float cap = sdRoundBox(p - vec3(0.0, 1.55, 0.0), vec3(0.5, 0.06, 0.5), 0.02);
    float ring = sdTorus(p - vec3(0.0, 0.2, 0.0), vec2(0.42, 0.05));
    return min(min(shaft, ring), min(base, cap));
}

// The jewel's pose, set once per pixel in main rather than per distance query.
// Initialised all the same: a driver reading jewel() alone can't see main set
// them first, and warns that they are used uninitialized.
mat3 gJewelTurn = mat3(1.0);
float gJewelBob = 0.0;

float jewel(vec3 p) {
    p -= JEWEL_CENTRE + vec3(0.0, gJewelBob, 0.0);
    float bound = length(p) - 0.42;
    if (bound > BOUND_MARGIN) return bound;
    p = gJewelTurn * p;
    return smax(sdOctahedron(p, 0.38), sdBox(p, vec3(0.24)), 0.02);
}

vec2 mapId(vec3 p) {
    vec2 d = opUnionId(vec2(column(p), 1.0), vec2(jewel(p), 2.0));
    float room = -sdBox(p - vec3(0.0, 2.5, 0.0), vec3(6.0, 2.5, 6.0));
    return opUnionId(d, vec2(room, 3.0));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 72
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    gJewelTurn = rotY(uTime * 0.8 + rSpin) * rotX(0.4);
    gJewelBob = 0.05 * sin(uTime * 2.0);
    vec3 ro = orbit(0.3 * sin(uTime * 0.25) + 0.7, 3.3, 1.9);
    vec3 rd = cameraRay(ro, vec3(0.0, 1.25, 0.0), uv, 1.9);
    vec3 spotPos = vec3(0.0, 4.9, 0.0);
    vec3 col = vec3(0.0);
    float t = march(ro, rd, 30.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        vec3 l = normalize(spotPos - p);
        float cone = smoothstep(0.82, 0.95, dot(-l, vec3(0.0, -1.0, 0.0)));
        // Outside the spotlight's cone there is no light to shadow.
        float sh = cone > 0.0 ? softShadowBudget(p + n * 0.01, l, 0.02, 5.0, 16.0, 16, 0.5) : 0.0;
        vec3 lightCol = vec3(1.4, 1.25, 1.0) * (2.0 + 3.0 * rFlash) * cone * sh;
        float ao = calcAO(p, n);
        if (id < 1.5) {
            float vein = marble(p);
            col = shadePbr(vec3(0.85, 0.83, 0.8) * vein, 0.35, 0.0, n, -rd, l, lightCol);
        } else if (id < 2.5) {
            vec3 gold = hueRotate(paletteGold(0.2 + 0.1 * n.y), rHue * TAU);
            col = shadePbr(gold, 0.2, 1.0, n, -rd, l, lightCol * 1.5);
            col += gold * 0.6 * rimLight(n, -rd, 2.0);
        } else {
            col = shadeBlinn(vec3(0.2, 0.05, 0.06), n, -rd, l, lightCol, 8.0);
        }
        col += vec3(0.03, 0.03, 0.05) * ao;
    }
    fragColor = vec4(col, 1.0);
}

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"
#include "lib/alien.glsl"

// A ring of little grey heads circling a pulsing core, staring at it with lit eyes.
// Shares the tracks of Ayy6: rSwarm turns the ring, rGlow lights the eyes.

uniform float uTime;
uniform vec2 uRes;
uniform float rSwarm;  // ring turn (turns) and spread
uniform float rGlow;   // eye and core glow

layout(location = 0) out vec4 fragColor;

const float HEADS = 8.0;

vec2 mapId(vec3 p) {
    p.xz = rot2(uTime * 0.3 + rSwarm * TAU) * p.xz;
    float ring = 1.8 + 0.3 * rSwarm;
    vec2 q = opPolar(p.xz, HEADS);
    vec3 h = vec3(q.x - ring, p.y - 0.15 * sin(uTime * 2.0 + atan(p.z, p.x) * 3.0), q.y);
    // Face the core (-x), heads a little over half size.
    h = rotY(-PI * 0.5) * h;
    vec2 head = sdAlienHead(h / 0.55);
    head.x *= 0.55;
    float core = sdSphere(p, 0.5 + 0.05 * sin(uTime * 6.0));
    return opUnionId(head, vec2(core, 3.0));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 72
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.0, 1.6, 3.6);
    vec3 rd = cameraRay(ro, vec3(0.0, -0.2, 0.0), uv, 1.7);
    float glow;
    float t = marchGlow(ro, rd, 12.0, glow);
    vec3 coreCol = vec3(0.3, 1.0, 0.5) * (1.0 + rGlow);
    vec3 col = vec3(0.0, 0.02, 0.01) + coreCol * 0.02 / (0.05 + dot(uv, uv));
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        vec3 l = normalize(-p);
        float coreLight = 2.0 / (1.0 + dot(p, p));
        if (id < 1.5) {
            col = vec3(0.5, 0.55, 0.5) * (saturate(dot(n, l)) * coreLight * coreCol + 0.15 * saturate(n.y + 0.5));
            col += 0.2 * rimLight(n, -rd, 3.0);
        } else if (id < 2.5) {
            col = vec3(0.02) + coreCol * 0.8 * (0.3 + rGlow) * saturate(dot(n, l));
        } else {
            col = coreCol * 2.0;
        }
    }
    fragColor = vec4(col, 1.0);
}

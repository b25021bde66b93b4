#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"
#include "lib/alien.glsl"

// The endless spaceship corridor: ribbed arches, floor light strips, a grey waiting at the end.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpeed;  // extra walking speed
uniform float rFlash;  // alarm light

layout(location = 0) out vec4 fragColor;

float walkZ() { return uTime * (1.2 + 2.0 * rSpeed); }

vec2 mapId(vec3 p) {
    float hall = -sdBox2(p.xy - vec2(0.0, 1.2), vec2(1.6, 1.2));
    vec3 q = p;
    q.z = q.z - 2.0 * floor(q.z / 2.0 + 0.5);
    float rib = sdBox2(q.yz - vec2(1.2, 0.0), vec2(1.2, 0.12));
    rib = max(rib, -sdBox2(q.xy - vec2(0.0, 1.1), vec2(1.35, 1.0)));
    rib = max(rib, -(length(q.xy - vec2(0.0, 1.6)) - 1.3));
    vec2 d = opUnionId(vec2(hall, 1.0), vec2(rib, 3.0));
    // The grey keeps pace, always twelve units ahead.
    vec3 a = p - vec3(0.0, 1.1, walkZ() + 12.0);
    a = rotY(PI) * a;
    vec2 head = sdAlienHead(a / 0.6);
    head.x *= 0.6;
    head.y += 3.0;  // 4 skin, 5 eye
    float body = sdCapsule(p, vec3(0.0, 0.2, walkZ() + 12.0), vec3(0.0, 0.6, walkZ() + 12.0), 0.15);
    return opUnionId(d, opUnionId(head, vec2(body, 4.0)));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 80
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.3 * sin(uTime * 1.5), 1.1 + 0.05 * sin(uTime * 3.0), walkZ());
    vec3 rd = cameraRay(ro, ro + vec3(0.0, 0.0, 1.0), uv, 1.5);
    vec3 col = vec3(0.0);
    float t = march(ro, rd, 40.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        float strip = smoothstep(0.06, 0.0, abs(abs(p.x) - 1.2)) * step(p.y, 0.02);
        float cz = p.z - 2.0 * floor(p.z / 2.0 + 0.5);
        float lamp = smoothstep(0.3, 0.0, abs(cz - 1.0)) * step(2.35, p.y);
        vec3 alarm = vec3(1.0, 0.1, 0.05) * rFlash * (0.5 + 0.5 * sin(uTime * 12.0));
        vec3 metal = id > 2.5 ? vec3(0.35, 0.38, 0.42) : vec3(0.2, 0.22, 0.25);
        vec3 l = normalize(vec3(0.0, 1.0, 0.0));
        col = metal * (0.15 + 0.5 * saturate(dot(n, l))) * calcAO(p, n);
        col += metal * alarm;
        col += (strip + lamp) * vec3(0.4, 1.0, 0.8) * 3.0;
        if (id > 3.5) col = vec3(0.01) + vec3(0.3, 1.0, 0.5) * (id > 4.5 ? 1.5 : 0.4 * rimLight(n, -rd, 2.0));
        col = applyFog(col, vec3(0.02, 0.05, 0.06) + alarm * 0.2, t, 0.07);
    }
    fragColor = vec4(col, 1.0);
}

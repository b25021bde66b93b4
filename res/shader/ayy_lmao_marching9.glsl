#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A glowing (2,3) torus knot hovering over a mirror-black floor.

uniform float uTime;
uniform vec2 uRes;
uniform float rGlow;  // neon intensity
uniform float rSpin;  // extra knot spin (radians)

layout(location = 0) out vec4 fragColor;

// Two strands wound around a torus by 3/2 turns per loop close into a trefoil.
float torusKnot(vec3 p) {
    float a = atan(p.z, p.x);
    vec2 q = vec2(length(p.xz) - 1.2, p.y);
    q = rot2(a * 1.5 + uTime) * q;
    q.x = abs(q.x) - 0.45;
    return (length(q) - 0.16) * 0.8;
}

vec2 mapId(vec3 p) {
    vec3 k = rotX(1.2) * rotY(uTime * 0.3 + rSpin) * (p - vec3(0.0, 1.6, 0.0));
    return opUnionId(vec2(torusKnot(k), 1.0), vec2(p.y, 2.0));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 80
#include "lib/march.glsl"
#include "lib/lighting.glsl"

vec3 neon(vec3 p) { return paletteNeon(0.1 * uTime + 0.2 * atan(p.z, p.x)); }

vec3 shadeKnot(vec3 p, vec3 n, vec3 rd) {
    return neon(p) * (1.2 + 2.0 * rGlow) * (0.4 + 0.6 * rimLight(n, -rd, 1.5)) + vec3(0.2) * pow(saturate(dot(reflect(rd, n), vec3(0.0, 1.0, 0.0))), 20.0);
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = orbit(uTime * 0.1, 5.0, 2.0);
    vec3 rd = cameraRay(ro, vec3(0.0, 1.2, 0.0), uv, 1.8);
    vec3 col = vec3(0.01, 0.0, 0.02);
    float t = march(ro, rd, 30.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        if (mapId(p).y < 1.5) {
            col = shadeKnot(p, n, rd);
        } else {
            // Floor: a glossy reflection of the knot plus its light pool.
            vec3 rr = reflect(rd, n);
            float t2 = march(p + n * 0.02, rr, 10.0);
            float pool = 0.5 / (1.0 + dot(p.xz, p.xz));
            col = neon(p) * pool * (1.0 + rGlow) * 0.5;
            if (t2 > 0.0) {
                vec3 q = p + rr * t2;
                col += 0.35 * shadeKnot(q, calcNormal(q), rr);
            }
            col *= exp(-0.05 * t);
        }
    }
    fragColor = vec4(col, 1.0);
}

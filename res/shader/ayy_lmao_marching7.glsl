#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A kaleidoscopic IFS: octahedral folds, scale and rotation, neon edges on glass-black.

uniform float uTime;
uniform vec2 uRes;
uniform float rFold;  // fold rotation morph
uniform float rHue;   // palette shift (turns)

layout(location = 0) out vec4 fragColor;

float trapGlobal;

float kifs(vec3 p) {
    mat3 r = rotAxis(normalize(vec3(1.0, 0.7, 0.3)), 0.35 + 0.2 * sin(uTime * 0.2) + rFold);
    float s = 1.0;
    float trap = 1e3;
    for (int i = 0; i < 7; i++) {
        p = abs(p);
        if (p.x < p.y) p.xy = p.yx;
        if (p.x < p.z) p.xz = p.zx;
        if (p.y < p.z) p.yz = p.zy;
        p = r * p;
        p = p * 2.0 - vec3(1.0, 0.7, 0.5);
        s *= 2.0;
        trap = min(trap, length(p.yz));
    }
    trapGlobal = trap;
    return sdBox(p, vec3(0.9)) / s;
}

float map(vec3 p) { return kifs(rotY(uTime * 0.1) * p); }

#define MARCH_STEPS 80
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = orbit(0.3, 3.4, 1.0);
    vec3 rd = cameraRay(ro, vec3(0.0), uv, 1.6);
    float glow;
    float t = marchGlow(ro, rd, 10.0, glow);
    // Glass-black over a faint violet depth, so the space between the edges is not dead grey.
    vec3 col = paletteNeon(0.6 + rHue) * glow * 0.006 + vec3(0.04, 0.01, 0.09) * (1.0 - 0.4 * length(uv));

    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        map(p);
        vec3 edge = paletteNeon(trapGlobal * 0.3 + rHue + 0.05 * uTime);
        vec3 l = normalize(vec3(0.2, 1.0, 0.6));
        col = shadeBlinn(vec3(0.03), n, -rd, l, vec3(1.0), 64.0);
        col += edge * smoothstep(0.9, 0.0, trapGlobal) * 2.5 + edge * 0.15 * calcAO(p, n);
    }
    fragColor = vec4(col, 1.0);
}

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// A temple grown from folds: a Menger-style box fold carved into colonnades, lit from a warm doorway.

uniform float uTime;
uniform vec2 uRes;
uniform float rFold;   // fold rotation morph
uniform float rCam;    // walk along the nave
uniform float rFlash;  // door light pulse

layout(location = 0) out vec4 fragColor;

float temple(vec3 p) {
    // Colonnade repeated along z, mirrored in x.
    vec3 q = p;
    q.z = q.z - 4.0 * floor(q.z / 4.0 + 0.5);
    q.x = abs(q.x);
    float d = -sdBox(p - vec3(0.0, 2.0, 0.0), vec3(3.6, 3.0, 1e3));
    float col = sdCylinder(q - vec3(2.4, 1.5, 0.0), 0.35 + 0.03 * sin(atan(q.z, q.x - 2.4) * 12.0), 1.5);
    d = min(d, col);
    // Menger fold in the vault.
    vec3 m = q - vec3(0.0, 4.2, 0.0);
    float s = 1.0;
    float fold = 0.2 * sin(uTime * 0.2) + rFold;
    float sponge = sdBox(m, vec3(3.6, 1.2, 2.0));
    for (int i = 0; i < 3; i++) {
        m.xz = rot2(fold * 0.3) * m.xz;
        vec3 a = mod(m * s, 2.0) - 1.0;
        s *= 3.0;
        vec3 r = abs(1.0 - 3.0 * abs(a));
        float c = (min(max(r.x, r.y), min(max(r.y, r.z), max(r.z, r.x))) - 1.0) / s;
        sponge = max(sponge, c);
    }
    return min(d, sponge);
}

float map(vec3 p) { return temple(p); }

#define MARCH_STEPS 80
#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float z = uTime * 0.6 + rCam * 4.0;
    vec3 ro = vec3(0.6 * sin(uTime * 0.3), 1.6, z);
    vec3 rd = cameraRay(ro, ro + vec3(-0.2 * sin(uTime * 0.3), 0.35, 3.0), uv, 1.6);
    vec3 fogCol = vec3(0.9, 0.55, 0.3);
    vec3 col = fogCol;
    float t = march(ro, rd, 40.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 l = normalize(vec3(-0.5, 0.6, 0.6));
        float ao = calcAO(p, n);
        vec3 albedo = paletteGold(0.35 + 0.1 * sin(p.y * 2.0)) * 0.8;
        float sh = softShadow(p + n * 0.02, l, 0.05, 6.0, 10.0);
        col = shadeBlinn(albedo, n, -rd, l, vec3(2.0, 1.5, 1.0) * sh, 16.0);
        col += albedo * ambientHemi(n, vec3(0.35, 0.3, 0.3), vec3(0.25, 0.12, 0.05)) * ao;
        col = applyFog(col, fogCol * (1.0 + 2.0 * rFlash), t, 0.06);
    }
    fragColor = vec4(col, 1.0);
}

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/noise.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// Night abduction: a flying saucer hovers over a moonlit field, tractor beam lifting a crate.

uniform float uTime;
uniform vec2 uRes;
uniform float rBeam;   // beam strength
uniform float rHover;  // saucer height offset

layout(location = 0) out vec4 fragColor;

vec3 saucerPos() { return vec3(0.0, 3.2 + 0.15 * sin(uTime * 1.3) + rHover, 0.0); }

float saucer(vec3 p) {
    vec3 q = p - saucerPos();
    q.xz = rot2(uTime * 0.8) * q.xz;
    float disc = sdEllipsoid(q, vec3(1.6, 0.28, 1.6));
    float dome = sdSphere(q - vec3(0.0, 0.2, 0.0), 0.55);
    float rim = sdTorus(q, vec2(1.45, 0.06));
    return min(smin(disc, dome, 0.1), rim);
}

float crate(vec3 p) {
    float lift = fract(uTime * 0.15) * 2.8;
    vec3 q = p - vec3(0.0, 0.3 + lift, 0.0);
    q = rotY(uTime) * rotX(uTime * 0.7) * q;
    return sdRoundBox(q, vec3(0.3), 0.04);
}

vec2 mapId(vec3 p) {
    float ground = p.y - 0.15 * valueNoise(p.xz * 0.8);
    return opUnionId(opUnionId(vec2(ground, 1.0), vec2(saucer(p), 2.0)), vec2(crate(p), 3.0));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 80
#include "lib/march.glsl"
#include "lib/lighting.glsl"

// Light scattered inside the beam cone along the view ray.
float beamGlow(vec3 ro, vec3 rd, float tEnd) {
    float sum = 0.0;
    for (int i = 0; i < 24; i++) {
        float t = tEnd * (float(i) + 0.5) / 24.0;
        vec3 p = ro + rd * t;
        float h = saucerPos().y - p.y;
        float radius = 0.4 + 0.35 * max(h, 0.0);
        float inside = step(0.0, h) * smoothstep(radius, radius * 0.6, length(p.xz));
        sum += inside * (0.7 + 0.3 * sin(p.y * 8.0 - uTime * 6.0));
    }
    return sum * tEnd / 24.0;
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(6.0 * sin(uTime * 0.1), 1.6, -7.0);
    vec3 rd = cameraRay(ro, vec3(0.0, 1.8, 0.0), uv, 1.6);
    vec3 moon = normalize(vec3(0.5, 0.6, -0.4));
    // Night, with the last glow of dusk along the horizon: light low and dark high, so the
    // sky has depth instead of one flat blue.
    vec3 col = skyGradient(rd, vec3(0.22, 0.07, 0.28), vec3(0.0, 0.005, 0.03));

    float t = march(ro, rd, 40.0);
    float tEnd = t > 0.0 ? t : 40.0;
    vec3 beamCol = vec3(0.4, 1.0, 0.6) * (1.0 + 2.0 * rBeam);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        vec3 albedo = id < 1.5 ? vec3(0.1, 0.2, 0.08) : (id < 2.5 ? vec3(0.6, 0.62, 0.7) : vec3(0.5, 0.3, 0.15));
        col = shadeBlinn(albedo, n, -rd, moon, vec3(0.35, 0.4, 0.6), id < 2.5 && id > 1.5 ? 80.0 : 8.0);
        float pool = smoothstep(1.6, 0.3, length(p.xz)) * step(p.y, 2.8);
        col += albedo * beamCol * pool;
        if (id > 1.5 && id < 2.5) {
            vec3 q = p - saucerPos();
            float lights = step(0.8, fract(atan(q.z, q.x) * 3.0 + uTime * 2.0)) * smoothstep(0.1, 0.0, abs(length(q.xz) - 1.45));
            col += lights * vec3(1.0, 0.8, 0.3) * 3.0 + vec3(0.3, 0.8, 0.5) * step(0.15, q.y) * 0.5;
        }
        col = applyFog(col, vec3(0.05, 0.06, 0.1), t, 0.03);
    }
    col += beamCol * 0.12 * beamGlow(ro, rd, tEnd);
    fragColor = vec4(col, 1.0);
}

#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/noise.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// The donut planet: a torus world with oceans and green continents, a moon passing by.

uniform float uTime;
uniform vec2 uRes;
uniform float rSpin;  // extra planet rotation (radians)
uniform float rSun;   // sun angle offset (radians)

layout(location = 0) out vec4 fragColor;

mat3 planetFrame() { return rotX(0.5) * rotY(uTime * 0.15 + rSpin); }

float land(vec3 q) { return valueNoise(q * 2.2) * 0.6 + valueNoise(q * 5.0) * 0.4; }

vec2 mapId(vec3 p) {
    vec3 q = planetFrame() * p;
    float planet = sdTorus(q, vec2(1.5, 0.62));
    vec3 m = p - vec3(2.6 * cos(uTime * 0.3), 0.8, 2.6 * sin(uTime * 0.3));
    return opUnionId(vec2(planet, 1.0), vec2(sdSphere(m, 0.25), 2.0));
}

float map(vec3 p) { return mapId(p).x; }

#define MARCH_STEPS 64
#include "lib/march.glsl"
#include "lib/lighting.glsl"

vec3 stars(vec3 rd) {
    vec3 c = floor(rd * 150.0);
    return vec3(step(0.995, hash13(c))) * 0.8;
}

// Two soft nebula lobes, violet behind the planet and teal across the top, so space has
// colour when the planet turns its night side to us.
vec3 nebula(vec3 rd) {
    float violet = pow(saturate(dot(rd, normalize(vec3(0.5, -0.2, -1.0)))), 6.0);
    float teal = pow(saturate(dot(rd, normalize(vec3(-0.7, 0.5, -0.6)))), 4.0);
    return vec3(0.35, 0.05, 0.4) * violet + vec3(0.02, 0.22, 0.3) * teal + vec3(0.01, 0.005, 0.03);
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = vec3(0.0, 1.2, 5.2);
    vec3 rd = cameraRay(ro, vec3(0.0, -0.1, 0.0), uv, 1.7);
    vec3 sun = normalize(vec3(cos(1.0 + rSun), 0.4, sin(1.0 + rSun)));
    vec3 col = stars(rd) + nebula(rd);
    float t = march(ro, rd, 12.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        float id = mapId(p).y;
        float diff = saturate(dot(n, sun));
        if (id < 1.5) {
            vec3 q = planetFrame() * p;
            float h = land(q);
            vec3 albedo = h > 0.52 ? mix(vec3(0.2, 0.5, 0.15), vec3(0.6, 0.5, 0.35), smoothstep(0.6, 0.75, h))
                                   : vec3(0.03, 0.12, 0.35);
            float cloud = smoothstep(0.55, 0.75, fbm(q * 3.0 + vec3(uTime * 0.05), 3));
            albedo = mix(albedo, vec3(0.9), cloud);
            col = albedo * diff * softShadow(p + n * 0.01, sun, 0.02, 4.0, 12.0);
            col += (h > 0.52 ? 0.0 : 0.6) * vec3(1.0, 0.9, 0.7) * pow(saturate(dot(reflect(rd, n), sun)), 40.0);
            col += vec3(0.2, 0.45, 1.0) * rimLight(n, -rd, 3.0) * (0.3 + 0.7 * diff);
            // The night side lit by the nebula behind it: never a black hole in the picture.
            col += albedo * vec3(0.3, 0.06, 0.35) * saturate(0.5 - 0.5 * dot(n, sun));

        } else {
            col = vec3(0.6, 0.58, 0.55) * diff * (0.7 + 0.3 * valueNoise(p * 12.0));
        }
    }
    fragColor = vec4(col, 1.0);
}

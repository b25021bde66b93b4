#version 410 core
#include "lib/common.glsl"
#include "lib/sdf.glsl"
#include "lib/camera.glsl"
#include "lib/palette.glsl"

// The reference picture: blobs melting into a box on a checker floor, soft shadows, AO.

uniform float uTime;
uniform vec2 uRes;
uniform float rGlow;   // extra rim glow on the blobs
uniform float rMorph;  // 0 = separate blobs, 1 = fully melted
uniform float rCam;    // camera orbit offset (radians)

layout(location = 0) out vec4 fragColor;

float blobs(vec3 p) {
    float k = mix(0.35, 0.9, saturate(rMorph));
    float d = sdRoundBox(p - vec3(0.0, 0.6, 0.0), vec3(0.45), 0.08);
    for (int i = 0; i < 3; i++) {
        float fi = float(i);
        vec3 c = vec3(sin(uTime * 0.9 + fi * 2.1), 0.7 + 0.35 * sin(uTime * 1.3 + fi), cos(uTime * 0.7 + fi * 2.1)) * 0.85;
        d = smin(d, sdSphere(p - c, 0.32), k);
    }
    return d;
}

vec2 mapId(vec3 p) {
    return opUnionId(vec2(blobs(p), 1.0), vec2(p.y, 2.0));
}

float map(vec3 p) { return mapId(p).x; }

#include "lib/march.glsl"
#include "lib/lighting.glsl"

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    vec3 ro = orbit(uTime * 0.2 + rCam, 3.6, 1.7);
    vec3 rd = cameraRay(ro, vec3(0.0, 0.5, 0.0), uv, 1.8);
    // A clear blue sky rather than a pale grey one: the fog takes this colour, and a grey
    // there turned the whole floor into haze.
    vec3 sky = skyGradient(rd, vec3(0.35, 0.5, 0.85), vec3(0.04, 0.1, 0.4));
    vec3 col = sky;
    float t = march(ro, rd, 25.0);
    if (t > 0.0) {
        vec3 p = ro + rd * t;
        vec3 n = calcNormal(p);
        vec3 l = normalize(vec3(0.6, 0.8, 0.3));
        float id = mapId(p).y;
        vec3 albedo = id < 1.5 ? paletteRainbow(0.1 * uTime + 0.15 * p.y) * 0.8
                               : mix(vec3(0.04, 0.07, 0.2), vec3(0.75, 0.55, 0.4), mod(floor(p.x) + floor(p.z), 2.0));

        float sh = softShadow(p + n * 0.01, l, 0.02, 6.0, 12.0);
        float ao = calcAO(p, n);
        col = shadeBlinn(albedo, n, -rd, l, vec3(1.3, 1.2, 1.0) * sh, 48.0);
        col += albedo * ambientHemi(n, vec3(0.25, 0.3, 0.45), vec3(0.1, 0.08, 0.06)) * ao;
        col += (1.0 + rGlow) * 0.4 * rimLight(n, -rd, 3.0) * step(id, 1.5) * vec3(0.6, 0.8, 1.0);
        col = applyFog(col, sky, t, 0.04);
    }
    fragColor = vec4(col, 1.0);
}

#version 410 core
// "Basic": a slow, glossy plasma. Shown for scene 0 and wherever the scene tracks are silent,
// so it must look good with every track at 0.
#include "lib/common.glsl"
#include "lib/palette.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform float rHue;    // hue turn in turns; 0 = violet/teal/amber
uniform float rSpeed;  // added to the flow speed; 0 = calm default, -1 = frozen
uniform float rFlash;  // brightness pulse, 0 = none

out vec4 fragColor;

// Sum of travelling sine waves warped by itself: the classic plasma field, in about [-1, 1].
float plasmaField(vec2 p, float t) {
    vec2 q = p + 0.35 * vec2(sin(1.3 * p.y + 0.7 * t), cos(1.1 * p.x - 0.5 * t));
    float v = sin(q.x * 2.1 + t);
    v += sin(q.y * 1.7 - 0.8 * t);
    v += sin((q.x + q.y) * 1.3 + 0.6 * t);
    vec2 c = q - vec2(0.6 * sin(0.3 * t), 0.5 * cos(0.4 * t));
    v += sin(sqrt(dot(c, c) + 0.04) * 3.2 - 1.2 * t);  // +0.04: no cusp at the ring centre
    return v * 0.25;
}

vec3 plasmaColour(float v, float hue) {
    return palette(0.5 + 0.5 * v + hue, vec3(0.4, 0.3, 0.5), vec3(0.4, 0.3, 0.4),
                   vec3(1.0, 1.0, 1.0), vec3(0.7, 0.45, 0.15));
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float t = uTime * 0.6 * max(1.0 + rSpeed, 0.0);

    vec2 p = uv * 1.4;
    float v = plasmaField(p, t);
    // Bands of the field, softened: gives the glossy ribbon look.
    float bands = 0.5 + 0.5 * cos(v * TAU * 2.0);
    vec3 col = plasmaColour(v, rHue + 0.03 * t);
    col = col * col * (0.25 + 1.1 * bands * bands * bands);
    // A sheen along the ribbons' edges, from the field's slope.
    vec2 e = vec2(0.01, 0.0);
    vec2 grad = vec2(plasmaField(p + e.xy, t) - v, plasmaField(p + e.yx, t) - v) / e.x;
    float sheen = pow(saturate(dot(normalize(vec3(-grad, 2.0)), normalize(vec3(0.4, 0.6, 1.0)))), 24.0);
    col += sheen * vec3(1.0, 0.9, 0.8) * 0.6;

    col *= 1.0 - 0.25 * dot(uv, uv) * 0.5;
    col *= 1.0 + 2.0 * rFlash;
    fragColor = vec4(col, 1.0);
}

#version 410 core
// "2DishSpaceTwister": the classic twister column, a square bar whose slices turn with height,
// drawn face by face in 2D, in front of a drifting starfield and nebula.
#include "lib/common.glsl"
#include "lib/noise.glsl"
#include "lib/palette.glsl"
#include "lib/space2d.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform float rTwist;   // added twist; 0 = a lazy half turn over the screen, 1 = tightly wound
uniform float rSpread;  // 0 = one column; towards 1 two more columns slide in at the sides
uniform float rFlash;   // brightness pulse, 0 = none

out vec4 fragColor;

// One layer of stars on a jittered grid, scrolling down at speed; twinkle from the hash.
float starLayer(vec2 p, float scale, float speed, float t) {
    p = p * scale + vec2(0.0, t * speed);
    vec2 cell = floor(p);
    vec2 h = hash22(cell);
    vec2 pos = 0.15 + 0.7 * h;
    float d = length(fract(p) - pos);
    float size = 0.03 + 0.07 * h.x * h.y;
    float twinkle = 0.6 + 0.4 * sin(t * (2.0 + 5.0 * h.y) + h.x * TAU);
    return step(0.55, hash12(cell + 17.0)) * smoothstep(size, 0.0, d) * twinkle;
}

vec3 space(vec2 uv, float t) {
    vec2 q = swirl(uv, 0.15 * sin(t * 0.05));
    float n = fbm(q * 1.3 + vec2(t * 0.02, -t * 0.03), 4);
    float m = fbm(q * 2.7 - vec2(t * 0.015, 0.0) + 4.0, 3);
    vec3 nebula = palette(n + 0.3 * m, vec3(0.2, 0.1, 0.3), vec3(0.25, 0.15, 0.3), vec3(1.0),
                          vec3(0.55, 0.75, 0.95));
    vec3 col = nebula * nebula * smoothstep(0.4, 0.9, n) * 0.7 + vec3(0.002, 0.001, 0.008);
    col += vec3(0.8, 0.85, 1.0) * starLayer(uv, 9.0, 0.4, t) * 0.6;
    col += vec3(1.0, 0.95, 0.85) * starLayer(uv, 5.0, 0.9, t) * 1.0;
    col += vec3(0.9, 0.95, 1.2) * starLayer(uv + 3.7, 2.6, 2.2, t) * 2.0;
    return col;
}

// Colour of face i (0..3) of the bar.
vec3 faceColour(int i, float hue) {
    vec3 c = palette(float(i) * 0.25 + hue, vec3(0.55), vec3(0.45), vec3(1.0), vec3(0.0, 0.33, 0.67));
    return c * c * 1.4;
}

// The twister column centred on x = cx with half width r, where the slice at height y has
// turned by angle a. Gives colour in rgb and coverage in a.
vec4 twister(vec2 uv, float cx, float r, float a, float hue, float t) {
    float px = 2.0 / uRes.y;
    for (int i = 0; i < 4; i++) {
        float a0 = a + float(i) * 0.5 * PI;
        float x0 = cx + r * sin(a0);
        float x1 = cx + r * sin(a0 + 0.5 * PI);
        if (x1 <= x0 || uv.x < x0 - px || uv.x > x1 + px) continue;
        float width = x1 - x0;
        float u = (uv.x - x0) / width;
        // Facing the viewer: the face is widest; shade by its width, with a specular sweep.
        float facing = width / (r * 1.41421356);
        vec3 c = faceColour(i, hue);
        // Bands along the bar, moving up it.
        float bands = 0.75 + 0.25 * smoothstep(-0.2, 0.2, sin(uv.y * 22.0 - t * 3.0 + float(i)));
        c *= bands * (0.15 + 0.85 * facing * facing);
        c += vec3(1.0) * pow(facing, 40.0) * 0.5 * (1.0 - abs(u - 0.5) * 1.6);
        // Dark seams at the edges, antialiased in pixels.
        float edge = min(uv.x - x0, x1 - uv.x);
        c *= smoothstep(0.0, 2.5 * px, edge) * 0.7 + 0.3;
        float cover = smoothstep(-px, px, edge);
        return vec4(c, cover);
    }
    return vec4(0.0);
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float t = uTime;
    vec3 col = space(uv, t);

    float twist = 1.6 + 3.0 * rTwist + 0.8 * sin(t * 0.37);
    float spread = clamp(rSpread, 0.0, 1.0);
    // Up to three columns: the middle one always, the outer two slide in with rSpread.
    for (int k = -1; k <= 1; k++) {
        float side = float(k);
        if (k != 0 && spread <= 0.0) continue;
        float cx = side * mix(2.4, 1.0, spread) + 0.18 * sin(uv.y * 1.7 + t * 1.1 + side);
        float r = 0.28 - 0.06 * abs(side);
        float a = twistAngle(uv.y, twist * sin(t * 0.23 + side), t * (1.2 + 0.3 * side));
        // A soft halo behind each column.
        col += faceColour(k + 1, 0.1 * t) * 0.12 * exp(-abs(uv.x - cx) * 4.0);
        vec4 bar = twister(uv, cx, r, a, 0.05 * t + 0.3 * side, t);
        col = mix(col, bar.rgb, bar.a);
    }

    col *= 1.0 + 1.5 * rFlash;
    fragColor = vec4(col, 1.0);
}

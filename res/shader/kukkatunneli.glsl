#version 410 core
// "LooneyTunnelTwoDee": an endless tunnel of cartoon flowers. Log-polar space turns the zoom
// into a scroll, so rings of flowers rush out of the vanishing point for ever; flat colours,
// ink outlines and a spiralling ring backdrop give the cartoon look.
#include "lib/common.glsl"
#include "lib/space2d.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform float rSpeed;  // added zoom speed; 0 = steady rush, -1 = still
uniform float rTwist;  // added spiral twist of the tunnel; 0 = gentle swirl
uniform float rHue;    // rotates the colour set, in turns (snapped to whole colours); 0 = default
uniform float rFlash;  // brightness pulse, 0 = none

out vec4 fragColor;

const float FLOWERS_PER_RING = 9.0;

// The cartoon colour set: saturated flat colours.
vec3 cartoonColour(float i) {
    int k = int(mod(floor(i), 6.0));
    if (k == 0) return vec3(0.95, 0.12, 0.1);
    if (k == 1) return vec3(1.0, 0.75, 0.05);
    if (k == 2) return vec3(0.95, 0.35, 0.7);
    if (k == 3) return vec3(0.15, 0.45, 1.0);
    if (k == 4) return vec3(1.0, 0.45, 0.05);
    return vec3(0.6, 0.25, 0.95);
}

// Signed distance to a flower of n petals in cell space: a wobbly star of rounded lobes.
float flowerDist(vec2 p, float n, float spin) {
    vec2 ra = toPolar(p);
    float petal = 0.5 + 0.5 * cos(n * (ra.y + spin));
    float r = 0.22 + 0.2 * pow(petal, 0.6);
    return ra.x - r;
}

// Paints a flat shape with a black ink outline of width w; d is its signed distance.
vec3 inked(vec3 col, vec3 fill, float d, float w, float aa) {
    col = mix(col, vec3(0.02), 1.0 - smoothstep(w - aa, w + aa, d));
    return mix(col, fill, 1.0 - smoothstep(-aa, aa, d));
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float t = uTime;
    float speed = 0.5 * max(1.0 + rSpeed, 0.0);
    float hueShift = floor(rHue * 6.0 + 0.5);

    // Wobble the vanishing point a little, like a hand-drawn camera.
    vec2 c = uv - 0.12 * vec2(sin(t * 0.5), cos(t * 0.37));
    vec2 lp = toLogPolar(c);
    float cellSize = TAU / FLOWERS_PER_RING;
    float twist = 0.35 + rTwist;
    // Log radius as u, angle as v; moving u with time is the zoom, twist shears it into a spiral.
    float u = lp.x - t * speed;
    float v = lp.y + twist * lp.x + 0.1 * t;
    // Size of a pixel in cell units: log-polar cells shrink with the radius.
    float aa = (2.0 / uRes.y) / (max(length(c), 1e-4) * cellSize) * 1.5;

    // Backdrop: bold concentric rings, alternating colours, rushing outwards.
    float ringId = floor(u / (cellSize * 0.5));
    float ringF = fract(u / (cellSize * 0.5));
    vec3 col = cartoonColour(ringId + hueShift) * 0.55;
    col = mix(col, vec3(0.02), smoothstep(0.93, 0.96, ringF) * (1.0 - smoothstep(0.99, 1.0, ringF)));

    // Flowers: one per cell; alternate rings are offset by half a cell, like bricks.
    vec2 cellP = vec2(u, v) / cellSize;
    float row = floor(cellP.x);
    cellP.y += 0.5 * mod(row, 2.0);
    vec2 id = floor(cellP);
    vec2 local = fract(cellP) - 0.5;
    float h = hash12(id + vec2(0.0, mod(id.y, FLOWERS_PER_RING) - id.y));
    float petals = 5.0 + floor(h * 3.0);
    float spin = t * (h - 0.5) * 2.0 + h * TAU;
    float bob = 1.0 + 0.08 * sin(t * 6.0 + h * TAU);  // a bouncy cartoon beat
    float d = flowerDist(local / bob, petals, spin) * bob;
    vec3 petalCol = cartoonColour(h * 6.0 + hueShift + 1.0);
    col = inked(col, petalCol, d, 0.04, aa);
    // Eye of the flower: yellow disc with a white highlight.
    float dc = length(local) - 0.12;
    col = inked(col, vec3(1.0, 0.85, 0.1), dc, 0.03, aa);
    col = mix(col, vec3(1.0), 1.0 - smoothstep(0.03 - aa, 0.03 + aa, length(local - vec2(0.04, 0.04))));

    // The far end: everything melts into a bright vanishing point; the near edge darkens.
    float r = length(c);
    col = mix(vec3(1.0, 0.95, 0.8) * 1.5, col, smoothstep(0.0, 0.12, r));
    col *= 0.75 + 0.35 * smoothstep(1.6, 0.3, r);
    col *= 1.0 + 1.5 * rFlash;
    fragColor = vec4(col, 1.0);
}

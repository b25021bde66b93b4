// Finishing touches for the picture on its way to the display: tone mapping, display encoding,
// vignette, film grain, chromatic aberration. Needs common.glsl (hash12).

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// Filmic curve fitted to the ACES reference tone map; HDR in, [0, 1] out.
vec3 tonemapAces(vec3 x) {
    x = max(x, 0.0);
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

// Linear to sRGB-encoded values, for a framebuffer that does no encoding itself.
vec3 linearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 lo = c * 12.92;
    vec3 hi = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(lo, hi, step(vec3(0.0031308), c));
}

// Darkening towards the corners; uv in [0, 1]; 1 at the centre.
float vignette(vec2 uv, float strength) {
    vec2 q = uv * (1.0 - uv);
    return pow(clamp(q.x * q.y * 16.0, 0.0, 1.0), strength);
}

// Zero-mean grain in [-0.5, 0.5], new each frame.
float filmGrain(vec2 fragCoord, float time) {
    return hash12(fragCoord + fract(time * 13.7) * 431.0) - 0.5;
}

// Samples with the red and blue channels pushed apart radially from centre; amount is the
// relative offset (0.003 is subtle). Coordinates stay inside [0, uvMax] so fringes never
// reach past the picture.
vec3 sampleAberrated(sampler2D tex, vec2 uv, vec2 centre, float amount, vec2 uvMax) {
    vec2 off = (uv - centre) * amount;
    vec2 hi = uvMax;
    return vec3(texture(tex, clamp(uv + off, vec2(0.0), hi)).r, texture(tex, uv).g,
                texture(tex, clamp(uv - off, vec2(0.0), hi)).b);
}

// Pushes a linear HDR colour away from its grey, the more the paler it is (vibrance), so a
// hazy scene gains colour while a saturated one keeps its hues out of clipping. The filmic
// curve and the display encoding after it both pull colours towards grey; this comes first.
vec3 vibrance(vec3 c, float amount) {
    float hi = max(c.r, max(c.g, c.b));
    float lo = min(c.r, min(c.g, c.b));
    float sat = (hi - lo) / max(hi, 1e-4);
    float grey = luminance(c);
    return max(mix(vec3(grey), c, 1.0 + amount * (1.0 - sat)), 0.0);
}

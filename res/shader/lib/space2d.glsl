// 2D domain operators: polar and log-polar maps, kaleidoscope folds, swirls.
// Needs common.glsl (PI, TAU, rot2).

// (radius, angle in [-PI, PI]) of p.
vec2 toPolar(vec2 p) { return vec2(length(p), atan(p.y, p.x)); }

vec2 fromPolar(vec2 ra) { return ra.x * vec2(cos(ra.y), sin(ra.y)); }

// (log radius, angle): scaling p becomes a shift in x, so zooms loop seamlessly.
vec2 toLogPolar(vec2 p) { return vec2(log(max(length(p), 1e-6)), atan(p.y, p.x)); }

// Mirror-folds p into one wedge of n mirrored sectors (2n mirror images), wedge centred on +x.
vec2 kaleido(vec2 p, float n) {
    float sector = PI / n;
    float a = atan(p.y, p.x);
    a = mod(a + sector, 2.0 * sector) - sector;
    return length(p) * vec2(cos(a), abs(sin(a)));
}

// Rotation that grows with the distance from the origin: k radians per unit radius.
vec2 swirl(vec2 p, float k) { return rot2(k * length(p)) * p; }

// Rotation of each horizontal slice by an angle that depends on its height: the twister map.
// Gives the angle of the slice at height y for a twist of k radians per unit, phase a.
float twistAngle(float y, float k, float a) { return a + k * y; }

// Signed distance primitives, boolean and smooth operators, domain operators.
// Needs common.glsl (rot2, PI, TAU).

// ---- primitives -------------------------------------------------------------

float sdSphere(vec3 p, float r) { return length(p) - r; }

float sdBox(vec3 p, vec3 b) {
    vec3 q = abs(p) - b;
    return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}

float sdRoundBox(vec3 p, vec3 b, float r) { return sdBox(p, b - r) - r; }

float sdBox2(vec2 p, vec2 b) {
    vec2 q = abs(p) - b;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}

// Hollow box edges only, thickness e.
float sdBoxFrame(vec3 p, vec3 b, float e) {
    p = abs(p) - b;
    vec3 q = abs(p + e) - e;
    return min(min(length(max(vec3(p.x, q.y, q.z), 0.0)) + min(max(p.x, max(q.y, q.z)), 0.0),
                   length(max(vec3(q.x, p.y, q.z), 0.0)) + min(max(q.x, max(p.y, q.z)), 0.0)),
               length(max(vec3(q.x, q.y, p.z), 0.0)) + min(max(q.x, max(q.y, p.z)), 0.0));
}

// Torus in the xz plane: t.x major radius, t.y tube radius.
float sdTorus(vec3 p, vec2 t) { return length(vec2(length(p.xz) - t.x, p.y)) - t.y; }

// Vertical cylinder of radius r and half height h.
float sdCylinder(vec3 p, float r, float h) {
    vec2 d = abs(vec2(length(p.xz), p.y)) - vec2(r, h);
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

float sdCapsule(vec3 p, vec3 a, vec3 b, float r) {
    vec3 pa = p - a;
    vec3 ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}

// Plane with unit normal n at offset h along it.
float sdPlane(vec3 p, vec3 n, float h) { return dot(p, n) + h; }

float sdOctahedron(vec3 p, float s) {
    p = abs(p);
    return (p.x + p.y + p.z - s) * 0.57735027;
}

// Approximate; bound-safe enough for marching with a 0.8 step factor.
float sdEllipsoid(vec3 p, vec3 r) {
    float k0 = length(p / r);
    float k1 = length(p / (r * r));
    return k0 * (k0 - 1.0) / k1;
}

// Hexagonal prism along z: h.x apothem, h.y half length.
float sdHexPrism(vec3 p, vec2 h) {
    const vec3 k = vec3(-0.8660254, 0.5, 0.57735);
    p = abs(p);
    p.xy -= 2.0 * min(dot(k.xy, p.xy), 0.0) * k.xy;
    vec2 d = vec2(length(p.xy - vec2(clamp(p.x, -k.z * h.x, k.z * h.x), h.x)) * sign(p.y - h.x),
                  p.z - h.y);
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

// Cone with tip at the origin opening downwards (-y), angle via c = (sin, cos), height h.
float sdCone(vec3 p, vec2 c, float h) {
    vec2 q = h * vec2(c.x / c.y, -1.0);
    vec2 w = vec2(length(p.xz), p.y);
    vec2 a = w - q * clamp(dot(w, q) / dot(q, q), 0.0, 1.0);
    vec2 b = w - q * vec2(clamp(w.x / q.x, 0.0, 1.0), 1.0);
    float k = sign(q.y);
    float d = min(dot(a, a), dot(b, b));
    float s = max(k * (w.x * q.y - w.y * q.x), k * (w.y - q.y));
    return sqrt(d) * sign(s);
}

// Gyroid sheet of thickness t at frequency s; a distance bound after scaling.
float sdGyroid(vec3 p, float s, float t) {
    p *= s;
    return (abs(dot(sin(p), cos(p.zxy))) - t) / (s * 1.8);
}

// ---- booleans ---------------------------------------------------------------

float opUnion(float a, float b) { return min(a, b); }
float opSubtract(float a, float b) { return max(a, -b); }   // a minus b
float opIntersect(float a, float b) { return max(a, b); }

// Distance with material id in .y.
vec2 opUnionId(vec2 a, vec2 b) { return a.x < b.x ? a : b; }

float smin(float a, float b, float k) {
    float h = max(k - abs(a - b), 0.0) / k;
    return min(a, b) - h * h * k * 0.25;
}

float smax(float a, float b, float k) { return -smin(-a, -b, k); }

float opSmoothUnion(float a, float b, float k) { return smin(a, b, k); }
float opSmoothSubtract(float a, float b, float k) { return smax(a, -b, k); }
float opSmoothIntersect(float a, float b, float k) { return smax(a, b, k); }

// Hollow shell of thickness t.
float opShell(float d, float t) { return abs(d) - t; }

// ---- domain operators --------------------------------------------------------

// Infinite repetition with cell size c (per axis).
vec3 opRepeat(vec3 p, vec3 c) { return p - c * floor(p / c + 0.5); }
vec2 opRepeat2(vec2 p, vec2 c) { return p - c * floor(p / c + 0.5); }

// Repetition limited to cells -l..l per axis.
vec3 opRepeatLimited(vec3 p, float c, vec3 l) { return p - c * clamp(floor(p / c + 0.5), -l, l); }

// Index of the cell opRepeat puts p in.
vec3 cellId(vec3 p, vec3 c) { return floor(p / c + 0.5); }

// Polar repetition of p around the origin into n sectors; the sector is centred on +x.
vec2 opPolar(vec2 p, float n) {
    float sector = TAU / n;
    float a = atan(p.y, p.x) + sector * 0.5;
    a = mod(a, sector) - sector * 0.5;
    return length(p) * vec2(cos(a), sin(a));
}

// Reflects p to the positive side of the plane through the origin with unit normal n.
vec3 opFold(vec3 p, vec3 n) { return p - 2.0 * min(0.0, dot(p, n)) * n; }

// Menger-style fold: sorts |p| so that x >= y >= z.
vec3 opSortFold(vec3 p) {
    p = abs(p);
    if (p.x < p.y) p.xy = p.yx;
    if (p.x < p.z) p.xz = p.zx;
    if (p.y < p.z) p.yz = p.zy;
    return p;
}

// Twist around y by k radians per unit height.
vec3 opTwist(vec3 p, float k) {
    vec2 xz = rot2(k * p.y) * p.xz;
    return vec3(xz.x, p.y, xz.y);
}

// Bend the xy plane around z by k radians per unit x.
vec3 opBend(vec3 p, float k) {
    vec2 xy = rot2(k * p.x) * p.xy;
    return vec3(xy, p.z);
}

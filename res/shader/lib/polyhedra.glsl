// Icosahedron and dodecahedron as intersections of their face planes, and spikes along their
// vertex directions. Needs common.glsl (PHI).
//
// The two solids are dual: the icosahedron's vertices point along the dodecahedron's face
// normals and the other way round. With p folded to abs(p), three or four directions cover
// all of them: the sign combinations fall on the same folded direction.

// Cyclic permutations of (0, 1, PHI): dodecahedron faces, icosahedron vertices.
const vec3 POLY_DN0 = vec3(0.0, 0.52573111, 0.85065081);
const vec3 POLY_DN1 = vec3(0.52573111, 0.85065081, 0.0);
const vec3 POLY_DN2 = vec3(0.85065081, 0.0, 0.52573111);
// (1, 1, 1) and cyclic permutations of (0, 1/PHI, PHI): icosahedron faces, dodecahedron vertices.
const vec3 POLY_IN0 = vec3(0.57735027, 0.57735027, 0.57735027);
const vec3 POLY_IN1 = vec3(0.0, 0.35682209, 0.93417236);
const vec3 POLY_IN2 = vec3(0.35682209, 0.93417236, 0.0);
const vec3 POLY_IN3 = vec3(0.93417236, 0.0, 0.35682209);

// Dodecahedron of inradius r (distance bound, exact on the faces).
float sdDodecahedron(vec3 p, float r) {
    vec3 a = abs(p);
    return max(max(dot(a, POLY_DN0), dot(a, POLY_DN1)), dot(a, POLY_DN2)) - r;
}

// Icosahedron of inradius r.
float sdIcosahedron(vec3 p, float r) {
    vec3 a = abs(p);
    float d = max(max(dot(a, POLY_IN0), dot(a, POLY_IN1)), max(dot(a, POLY_IN2), dot(a, POLY_IN3)));
    return d - r;
}

// A cone from the origin along unit dir: radius base at the origin, tip at len. Distance bound.
float sdSpike(vec3 p, vec3 dir, float len, float base) {
    float h = dot(p, dir);
    float q = length(p - dir * h);
    vec2 side = normalize(vec2(len, base));
    float dSide = (q - base * (1.0 - clamp(h / len, 0.0, 1.0))) * side.x;
    return max(dSide, max(h - len, -h));
}

// The vertex direction of the icosahedron nearest to p, in the folded space of abs(p).
vec3 icoVertexDir(vec3 a) {
    vec3 v = POLY_DN0;
    if (dot(a, POLY_DN1) > dot(a, v)) v = POLY_DN1;
    if (dot(a, POLY_DN2) > dot(a, v)) v = POLY_DN2;
    return v;
}

vec3 dodecaVertexDir(vec3 a) {
    vec3 v = POLY_IN0;
    if (dot(a, POLY_IN1) > dot(a, v)) v = POLY_IN1;
    if (dot(a, POLY_IN2) > dot(a, v)) v = POLY_IN2;
    if (dot(a, POLY_IN3) > dot(a, v)) v = POLY_IN3;
    return v;
}

// Twelve spikes on the icosahedron's vertices.
float sdIcoSpikes(vec3 p, float len, float base) {
    vec3 a = abs(p);
    return sdSpike(a, icoVertexDir(a), len, base);
}

// Twenty spikes on the dodecahedron's vertices.
float sdDodecaSpikes(vec3 p, float len, float base) {
    vec3 a = abs(p);
    return sdSpike(a, dodecaVertexDir(a), len, base);
}

// Look-at camera. Needs nothing.

// Camera basis looking from ro at ta, rolled by roll radians; columns right, up, forward.
mat3 lookAt(vec3 ro, vec3 ta, float roll) {
    vec3 w = normalize(ta - ro);
    vec3 rollUp = vec3(sin(roll), cos(roll), 0.0);
    vec3 u = normalize(cross(w, rollUp));
    vec3 v = cross(u, w);
    return mat3(u, v, w);
}

// View ray for centred uv (y in [-1, 1]); zoom is the focal length (about 1.5..2.5).
vec3 cameraRay(vec3 ro, vec3 ta, vec2 uv, float zoom) {
    return normalize(lookAt(ro, ta, 0.0) * vec3(uv, zoom));
}

vec3 cameraRayRoll(vec3 ro, vec3 ta, float roll, vec2 uv, float zoom) {
    return normalize(lookAt(ro, ta, roll) * vec3(uv, zoom));
}

// A point circling the origin at radius r and height h, angle a.
vec3 orbit(float a, float r, float h) { return vec3(r * cos(a), h, r * sin(a)); }

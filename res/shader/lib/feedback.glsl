// Flow fields and guards for frame-to-frame feedback. Needs common.glsl (TAU).

// A divergence-free swirl field from an analytic stream function, about unit magnitude:
// content carried along it circulates instead of collapsing into sinks.
vec2 curlFlow(vec2 p, float t) {
    // psi = sin(a) * cos(b) + 0.5 * sin(c); flow = (dpsi/dy, -dpsi/dx)
    float a = 1.3 * p.x + 0.4 * t;
    float b = 1.1 * p.y - 0.3 * t;
    float c = 0.9 * (p.x + p.y) + 0.7 * t;
    float dpdx = 1.3 * cos(a) * cos(b) + 0.45 * cos(c);
    float dpdy = -1.1 * sin(a) * sin(b) + 0.45 * cos(c);
    return vec2(dpdy, -dpdx);
}

// Replaces NaN and infinity (undefined state on the first frame or after a resize) with 0
// and limits the magnitude, so a feedback loop can never run away.
vec4 sanitizeState(vec4 v, float limit) {
    bvec4 bad = bvec4(isnan(v.x) || isinf(v.x), isnan(v.y) || isinf(v.y),
                      isnan(v.z) || isinf(v.z), isnan(v.w) || isinf(v.w));
    v = mix(v, vec4(0.0), vec4(bad));
    return clamp(v, vec4(-limit), vec4(limit));
}

// Limits a 2D vector's length to maxLen.
vec2 clampLength(vec2 v, float maxLen) {
    float l = length(v);
    return l > maxLen ? v * (maxLen / l) : v;
}

// Cosine colour palettes: col(t) = a + b * cos(TAU * (c * t + d)). Needs common.glsl (TAU).

vec3 palette(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
    return a + b * cos(TAU * (c * t + d));
}

vec3 paletteRainbow(float t) {
    return palette(t, vec3(0.5), vec3(0.5), vec3(1.0), vec3(0.0, 0.33, 0.67));
}

// Sickly greens through teal: the alien tone.
vec3 paletteAlien(float t) {
    return palette(t, vec3(0.45, 0.6, 0.4), vec3(0.35, 0.4, 0.3), vec3(1.0, 1.0, 0.7),
                   vec3(0.35, 0.2, 0.45));
}

vec3 paletteSunset(float t) {
    return palette(t, vec3(0.5, 0.35, 0.3), vec3(0.5, 0.35, 0.3), vec3(1.0, 1.0, 1.0),
                   vec3(0.0, 0.1, 0.2));
}

vec3 paletteNeon(float t) {
    return palette(t, vec3(0.5), vec3(0.5), vec3(1.0, 0.7, 0.4), vec3(0.0, 0.15, 0.2));
}

vec3 paletteIce(float t) {
    return palette(t, vec3(0.55, 0.65, 0.75), vec3(0.3, 0.3, 0.3), vec3(1.0), vec3(0.5, 0.55, 0.6));
}

vec3 paletteFire(float t) {
    return palette(t, vec3(0.5, 0.3, 0.15), vec3(0.5, 0.4, 0.25), vec3(1.0, 0.9, 0.6),
                   vec3(0.0, 0.1, 0.2));
}

vec3 paletteGold(float t) {
    return palette(t, vec3(0.6, 0.45, 0.25), vec3(0.4, 0.3, 0.2), vec3(1.0, 1.0, 1.0),
                   vec3(0.0, 0.05, 0.15));
}

// Rotate a colour's hue by angle a (radians) around the grey axis.
vec3 hueRotate(vec3 col, float a) {
    const vec3 k = vec3(0.57735);
    float c = cos(a);
    return col * c + cross(k, col) * sin(a) + k * dot(k, col) * (1.0 - c);
}

// Sphere tracing against the scene's `float map(vec3 p)`, which the scene defines
// BEFORE including this file. Bounds can be tuned by defining, before the include:
//   MARCH_STEPS (default 88), MARCH_EPS (default 0.0015), MARCH_STEP_SCALE (default 1.0).

#ifndef MARCH_STEPS
#define MARCH_STEPS 88
#endif
#ifndef MARCH_EPS
#define MARCH_EPS 0.0015
#endif
#ifndef MARCH_STEP_SCALE
#define MARCH_STEP_SCALE 1.0
#endif

// Distance along rd to the surface, or -1.0 when nothing is hit before tMax.
// The hit tolerance grows with distance, so far surfaces cost fewer steps.
float march(vec3 ro, vec3 rd, float tMax) {
    float t = 0.0;
    for (int i = 0; i < MARCH_STEPS; i++) {
        float d = map(ro + rd * t);
        if (d < MARCH_EPS * (1.0 + t)) return t;
        t += d * MARCH_STEP_SCALE;
        if (t > tMax) break;
    }
    return -1.0;
}

// As march, also summing a glow term that grows where the ray passes close to surfaces.
float marchGlow(vec3 ro, vec3 rd, float tMax, out float glow) {
    float t = 0.0;
    glow = 0.0;
    for (int i = 0; i < MARCH_STEPS; i++) {
        float d = map(ro + rd * t);
        glow += 0.02 / (0.02 + d * d * 40.0);
        if (d < MARCH_EPS * (1.0 + t)) return t;
        t += d * MARCH_STEP_SCALE;
        if (t > tMax) break;
    }
    return -1.0;
}

// Tetrahedral central differences: four map calls.
vec3 calcNormal(vec3 p) {
    const vec2 k = vec2(1.0, -1.0);
    const float h = 0.0008;
    return normalize(k.xyy * map(p + k.xyy * h) + k.yyx * map(p + k.yyx * h) +
                     k.yxy * map(p + k.yxy * h) + k.xxx * map(p + k.xxx * h));
}

// Penumbra-style soft shadow towards a light along rd; k is the hardness (8..32).
float softShadow(vec3 ro, vec3 rd, float tMin, float tMax, float k) {
    float res = 1.0;
    float t = tMin;
    for (int i = 0; i < 24; i++) {
        float h = map(ro + rd * t);
        res = min(res, k * h / t);
        t += clamp(h, 0.02, 0.25);
        if (res < 0.005 || t > tMax) break;
    }
    return clamp(res, 0.0, 1.0);
}

// Ambient occlusion from five samples along the normal.
float calcAO(vec3 p, vec3 n) {
    float occ = 0.0;
    float sca = 1.0;
    for (int i = 0; i < 5; i++) {
        float h = 0.01 + 0.12 * float(i) / 4.0;
        float d = map(p + n * h);
        occ += (h - d) * sca;
        sca *= 0.9;
    }
    return clamp(1.0 - 3.0 * occ, 0.0, 1.0);
}

// As softShadow, with the step count and the longest step chosen by the scene: fewer, longer
// steps for open scenes whose shadows fall far, or a small budget for cheap contact shadows.
float softShadowBudget(vec3 ro, vec3 rd, float tMin, float tMax, float k, int steps, float maxStep) {
    float res = 1.0;
    float t = tMin;
    for (int i = 0; i < steps; i++) {
        float h = map(ro + rd * t);
        res = min(res, k * h / t);
        t += clamp(h, 0.02, maxStep);
        if (res < 0.005 || t > tMax) break;
    }
    return clamp(res, 0.0, 1.0);
}

// The recurring grey-head motif of the Ayy scenes. Needs common.glsl and sdf.glsl.
// The head sits at the origin facing +z, about 1 unit tall.

// Skull: a big cranium smoothly joined to a narrow chin.
float sdAlienSkull(vec3 p) {
    float cranium = sdEllipsoid(p - vec3(0.0, 0.2, 0.0), vec3(0.55, 0.5, 0.5));
    float jaw = sdEllipsoid(p - vec3(0.0, -0.3, 0.1), vec3(0.22, 0.32, 0.26));
    float head = smin(cranium, jaw, 0.3);
    // Cheek hollows under the eyes.
    vec3 q = vec3(abs(p.x), p.yz);
    float hollow = sdSphere(q - vec3(0.34, -0.15, 0.4), 0.16);
    return smax(head, -hollow, 0.12);
}

// The two slanted almond eyes (separate, so scenes can colour them).
float sdAlienEyes(vec3 p) {
    vec3 q = vec3(abs(p.x), p.yz) - vec3(0.2, 0.02, 0.38);
    q.xy = rot2(-0.55) * q.xy;
    return sdEllipsoid(q, vec3(0.2, 0.09, 0.1));
}

// Head and eyes with an id: .y = 1 skin, 2 eye.
vec2 sdAlienHead(vec3 p) {
    float skin = sdAlienSkull(p);
    float eyes = sdAlienEyes(p);
    skin = smax(skin, -(eyes - 0.015), 0.03);
    return opUnionId(vec2(skin, 1.0), vec2(eyes, 2.0));
}

// Shading helpers: Blinn-Phong, a small GGX term, fresnel, fog and sky.
// Needs common.glsl (PI, saturate).

float fresnelSchlick(float cosTheta, float f0) {
    return f0 + (1.0 - f0) * pow(1.0 - saturate(cosTheta), 5.0);
}

// Diffuse plus Blinn specular for one light of colour lightCol.
vec3 shadeBlinn(vec3 albedo, vec3 n, vec3 v, vec3 l, vec3 lightCol, float shininess) {
    vec3 h = normalize(l + v);
    float diff = saturate(dot(n, l));
    float spec = pow(saturate(dot(n, h)), shininess) * (shininess + 8.0) / (8.0 * PI);
    return lightCol * diff * (albedo + vec3(spec * 0.5));
}

// A compact metal/roughness model: GGX distribution, Schlick fresnel, Smith-ish visibility.
vec3 shadePbr(vec3 albedo, float roughness, float metal, vec3 n, vec3 v, vec3 l, vec3 lightCol) {
    vec3 h = normalize(l + v);
    float nl = saturate(dot(n, l));
    float nv = max(dot(n, v), 1e-3);
    float nh = saturate(dot(n, h));
    float a = roughness * roughness;
    float a2 = a * a;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float ndf = a2 / (PI * dd * dd);
    float k = a * 0.5;
    float vis = 0.25 / ((nl * (1.0 - k) + k) * (nv * (1.0 - k) + k));
    vec3 f0 = mix(vec3(0.04), albedo, metal);
    vec3 f = f0 + (1.0 - f0) * pow(1.0 - saturate(dot(h, v)), 5.0);
    vec3 diffuse = (1.0 - f) * (1.0 - metal) * albedo / PI;
    return (diffuse + f * ndf * vis) * lightCol * nl;
}

// Hemisphere ambient: sky colour from above, ground colour from below.
vec3 ambientHemi(vec3 n, vec3 skyCol, vec3 groundCol) {
    return mix(groundCol, skyCol, 0.5 + 0.5 * n.y);
}

// Exponential distance fog.
vec3 applyFog(vec3 col, vec3 fogCol, float t, float density) {
    return mix(fogCol, col, exp(-density * t));
}

// Fog that glows towards the sun direction.
vec3 applySunFog(vec3 col, float t, vec3 rd, vec3 sunDir, vec3 fogCol, vec3 sunCol, float density) {
    float sunAmount = saturate(dot(rd, sunDir));
    vec3 f = mix(fogCol, sunCol, pow(sunAmount, 8.0));
    return mix(f, col, exp(-density * t));
}

// Vertical gradient from horizon to zenith, with a soft sun disc.
vec3 skyGradient(vec3 rd, vec3 horizon, vec3 zenith) {
    return mix(horizon, zenith, pow(saturate(rd.y), 0.6));
}

vec3 sunGlow(vec3 rd, vec3 sunDir, vec3 sunCol, float size) {
    float s = saturate(dot(rd, sunDir));
    return sunCol * (pow(s, 1.0 / size) + 0.25 * pow(s, 8.0));
}

// Rim light term that brightens silhouettes.
float rimLight(vec3 n, vec3 v, float power) { return pow(1.0 - saturate(dot(n, v)), power); }

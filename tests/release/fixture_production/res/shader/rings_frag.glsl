#version 410 core
// "Rings": rings around the centre that grow with rSize.
uniform float uTime;
uniform vec2 uRes;
uniform float rSize;  // added to the rings' spacing; 0 = a tenth of the height

out vec4 fragColor;

void main() {
    vec2 p = (2.0 * gl_FragCoord.xy - uRes) / uRes.y;
    float ring = 0.5 + 0.5 * cos(length(p) * 31.4 / max(1.0 + rSize, 0.1) - 3.0 * uTime);
    fragColor = vec4(vec3(1.0, 0.6, 0.9) * (0.25 + ring), 1.0);
}

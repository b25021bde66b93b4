#version 410 core
// "Stripes": bright diagonal bands drifting sideways.
uniform float uTime;
uniform vec2 uRes;
uniform float rHue;  // turns of the bands' colour; 0 = green

out vec4 fragColor;

void main() {
    vec2 p = gl_FragCoord.xy / uRes.y;
    float band = 0.5 + 0.5 * sin(12.0 * (p.x + p.y) - 2.0 * uTime);
    vec3 colour = 0.5 + 0.5 * cos(6.2832 * (rHue + vec3(0.3, 0.0, 0.6)));
    fragColor = vec4(colour * (0.3 + 0.9 * band), 1.0);
}

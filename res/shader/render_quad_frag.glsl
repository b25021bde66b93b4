#version 410 core
// "Quad": shows the composite on the window: exposure, vibrance, filmic tone map, display encoding,
// vignette, grain and a touch of chromatic aberration.
#include "lib/common.glsl"
#include "lib/post.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform sampler2D uQuad;

uniform float rExposure;    // exposure in stops; 0 = neutral
uniform float rAberration;  // added colour fringing; 0 = subtle default, -1 = none
uniform float rGrain;       // added grain; 0 = light default, -1 = none
uniform float rFade;        // fade to black; 0 = fully visible, 1 = black
uniform float rColour;      // added colour (vibrance); 0 = the default grade, -1 = none

out vec4 fragColor;

void main() {
    vec2 texSize = vec2(textureSize(uQuad, 0));
    // The composite was drawn with this same viewport into the lower-left of its target.
    vec2 uv = gl_FragCoord.xy / texSize;
    vec2 screen = gl_FragCoord.xy / uRes;

    float aberration = max(0.006 * (1.0 + rAberration), 0.0);
    vec2 used = min(uRes / texSize, vec2(1.0));  // the part of the target holding the picture
    vec3 hdr = sampleAberrated(uQuad, uv, 0.5 * used, aberration, used - 0.5 / texSize);
    hdr = max(hdr, 0.0) * exp2(rExposure);
    hdr = vibrance(hdr, 0.6 * max(1.0 + rColour, 0.0));

    vec3 col = tonemapAces(hdr);
    col *= mix(1.0, vignette(screen, 0.25), 0.8);
    col = linearToSrgb(col);
    col += filmGrain(gl_FragCoord.xy, uTime) * 0.035 * max(1.0 + rGrain, 0.0);
    col *= 1.0 - clamp(rFade, 0.0, 1.0);
    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}

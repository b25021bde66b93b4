#version 410 core
// "Composite": blends the ping and pong scenes with a transition, adds flow-warped trails from
// the previous frame, and writes the state the next frame's composite reads back.
#include "lib/common.glsl"
#include "lib/noise.glsl"
#include "lib/post.glsl"
#include "lib/feedback.glsl"

uniform float uTime;
uniform float uTimeStep;  // seconds since the previous frame: the state decays per second, not per frame
uniform vec2 uRes;
uniform sampler2D uScenePingColorDepth;
uniform sampler2D uScenePongColorDepth;
uniform sampler2D uPrevPing;
uniform sampler2D uPrevPong;
uniform sampler2D uFlow;
uniform sampler2D uColorFeedback;

uniform float rBlend;     // 0 = ping only, 1 = pong only; the transition's progress
uniform float rMode;      // transition style: 0 crossfade, 1 diagonal wipe, 2 noise dissolve, 3 iris
uniform float rFeedback;  // added to the trail strength: 0 = short trails, 1 = long smeared trails, -1 = none
uniform float rFlash;     // white flash on top, 0 = none

layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oPrevPing;
layout(location = 2) out vec4 oPrevPong;
layout(location = 3) out vec4 oFlow;
layout(location = 4) out vec4 oColorFeedback;

// Largest value kept in the state buffers; well inside half-float range.
const float STATE_LIMIT = 64.0;

// How much of the pong scene a pixel shows for the transition progress b.
float transitionMask(vec2 uv01, vec2 p, float b, int mode) {
    if (b <= 0.0) return 0.0;
    if (b >= 1.0) return 1.0;
    if (mode == 1) {
        float edge = (uv01.x * 0.8 + uv01.y * 0.2) * 1.2 - 0.1;
        return smoothstep(edge - 0.1, edge + 0.1, b * 1.2 - 0.1);
    }
    if (mode == 2) {
        float n = fbm(p * 3.0, 4);
        return smoothstep(n - 0.08, n + 0.08, b * 1.16 - 0.08);
    }
    if (mode == 3) {
        float r = length(p) / length(vec2(uRes.x / uRes.y, 1.0));
        return 1.0 - smoothstep(b * 1.1 - 0.05, b * 1.1 + 0.05, r);
    }
    return b;
}

void main() {
    vec2 texSize = vec2(textureSize(uScenePingColorDepth, 0));
    // Texel-exact: every pass draws with the same viewport, so pixel (x, y) here is pixel (x, y)
    // of the scene targets whatever their allocated size.
    vec2 uv = gl_FragCoord.xy / texSize;
    vec2 p = screenUv(gl_FragCoord.xy, uRes);

    vec3 ping = sanitizeState(texture(uScenePingColorDepth, uv), STATE_LIMIT).rgb;
    vec3 pong = sanitizeState(texture(uScenePongColorDepth, uv), STATE_LIMIT).rgb;
    vec3 prevPing = sanitizeState(texture(uPrevPing, uv), STATE_LIMIT).rgb;
    vec3 prevPong = sanitizeState(texture(uPrevPong, uv), STATE_LIMIT).rgb;

    // The state fades in over the first moments: the first frame reads cleared
    // (black) state against a first picture, and uTime is 0 there.
    float warm = smoothstep(0.0, 0.05, uTime);

    float b = clamp(rBlend, 0.0, 1.0);
    int mode = int(floor(rMode + 0.5));
    float m = transitionMask(uv, p, b, mode);
    vec3 cur = mix(ping, pong, m);

    // Motion energy: how much the visible scenes changed since the last frame.
    vec3 prevCur = mix(prevPing, prevPong, m);
    float motion = saturate(luminance(abs(cur - prevCur)) * 2.0) * warm;

    // Everything below was tuned at 60 frames per second; steps scale with the frame's
    // duration so that trails last as long at 30 or 1 frame per second.
    float steps = max(uTimeStep, 0.0) * 60.0;

    // Flow: last frame's flow carried along itself, relaxed towards a slow swirl that
    // motion speeds up. Pixels per sixtieth of a second in .xy.
    vec4 flowState = sanitizeState(texture(uFlow, uv), STATE_LIMIT) * warm;
    vec2 prevFlow = flowState.xy;
    vec2 carried = sanitizeState(texture(uFlow, uv - prevFlow / texSize), STATE_LIMIT).xy * warm;
    vec2 swirlField = curlFlow(p * 1.7, uTime * 0.5) * (0.6 + 2.5 * motion);
    vec2 flow = clampLength(mix(carried, swirlField, 1.0 - pow(0.92, steps)), 4.0);

    // Trails: the previous composite, moved along the flow, kept where it is brighter. What
    // is left of a trail after this frame: `keep` per sixtieth of a second (never 0: pow(0, 0)
    // is undefined), so a paused frame (no step) holds still instead of fading or growing.
    float keep = 0.85 * clamp(0.55 + 0.4 * rFeedback, 1e-4, 0.96);
    float fade = pow(keep, steps) * warm;
    vec3 history = sanitizeState(texture(uColorFeedback, uv - flow * min(steps, 4.0) / texSize), STATE_LIMIT).rgb;
    vec3 col = max(cur, mix(cur, history, fade));

    // The trails carry the picture without its flash, or one flash would linger for frames.
    vec3 unflashed = clamp(col, 0.0, STATE_LIMIT);
    // A flash is light on the picture: it multiplies what is there, keeping its colours and
    // its darks, and only near full strength adds white. Added white alone lifts every black
    // to grey and leaves a pale, flat frame for every small kick flash.
    float flash = max(rFlash, 0.0);
    col = col * (1.0 + 2.0 * flash) + flash * flash * flash * vec3(1.0, 0.97, 0.9);
    col = clamp(col, 0.0, STATE_LIMIT);

    oColor = vec4(col, 1.0);
    oPrevPing = vec4(ping, 1.0);
    oPrevPong = vec4(pong, 1.0);
    oFlow = vec4(flow, motion, 1.0);
    oColorFeedback = vec4(unflashed, 1.0);
}

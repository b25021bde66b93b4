#version 410 core
// "Text": the demo's title in chrome over a neon grid horizon, a subtitle line picked by a
// track, and a sine scroller of greetings along the bottom.
#include "lib/common.glsl"
#include "lib/palette.glsl"
#include "lib/text.glsl"

uniform float uTime;
uniform vec2 uRes;
uniform float rLine;   // subtitle: 0 "145 BPM OF PURE PIXELS", 1 "REAL TIME - NO VIDEO",
                       // 2 "HELLO PARTY PEOPLE!", 3 "THANKS FOR WATCHING <heart>"
uniform float rWave;   // added scroller wave height; 0 = gentle wave, -1 = flat
uniform float rHue;    // hue turn of the glow and grid, in turns; 0 = magenta/cyan
uniform float rFlash;  // brightness pulse, 0 = none

out vec4 fragColor;

// "QUILLMOTH"
const ivec4 TITLE_A = ivec4(1279874385, 1414483276, 72, 0);
const ivec4 TITLE_B = ivec4(0);

const ivec4 SUBTITLES[8] = ivec4[8](
    // "145 BPM OF PURE PIXELS"
    ivec4(540357681, 541937730, 1344292431, 541413973), ivec4(1163413840, 21324, 0, 0),
    // "REAL TIME - NO VIDEO"
    ivec4(1279346002, 1296651296, 539828293, 1444958030), ivec4(1329939529, 0, 0, 0),
    // "HELLO PARTY PEOPLE!"
    ivec4(1280066888, 1095770191, 542725202, 1347372368), ivec4(2180428, 0, 0, 0),
    // "THANKS FOR WATCHING $" ('$' is the heart)
    ivec4(1312901204, 1176523595, 1461736015, 1212372033), ivec4(541544009, 36, 0, 0));

// The scroller's message, 32 characters per line, read one line after the other.
const int SCROLL_LINES = 8;
const ivec4 SCROLL[16] = ivec4[16](
    // "      GREETINGS TO EVERY CODER,"
    ivec4(538976288, 1380392992, 1230259525, 542328654), ivec4(1159745364, 1498563926, 1146045216, 2904645),
    // " MUSICIAN AND PIXEL ARTIST IN "
    ivec4(1398099232, 1095320393, 1312890958, 1229987908), ivec4(541869400, 1230262849, 1226855507, 8270),
    // "THE HALL TONIGHT!   QUILLMOTH "
    ivec4(541411412, 1280065864, 1313821728, 1414022985), ivec4(538976289, 1279874385, 1414483276, 8264),
    // "WAS BUILT FROM DISTANCE FIELDS,"
    ivec4(542327127, 1279874370, 1380327508, 1142967631), ivec4(1096045385, 541410126, 1279609158, 2904900),
    // " SYNC TRACKS AND A LOT OF TEA."
    ivec4(1314476832, 1381244995, 1397441345, 1145979168), ivec4(1277182240, 1327518799, 1163141190, 11841),
    // "    KEEP THE SCENE ALIVE $ $ $ "
    ivec4(538976288, 1346717003, 1162368032, 1162040096), ivec4(1092633934, 1163282764, 606086176, 2106400),
    // "   SEE YOU AT THE NEXT PARTY!  "
    ivec4(1394614304, 1495287109, 1092638031, 1213472852), ivec4(1162747973, 1344296024, 1498698305, 2105377),
    // blank, so the message has a breath before it repeats
    ivec4(0), ivec4(0));

vec3 glowColour(float t) {
    return palette(t + rHue, vec3(0.6, 0.4, 0.6), vec3(0.5, 0.4, 0.4), vec3(1.0), vec3(0.85, 0.55, 0.4));
}

// Night sky over a striped sunset sun, and a glowing grid floor rushing towards the viewer.
vec3 backdrop(vec2 uv, float t) {
    const float horizon = -0.28;
    vec3 col = mix(vec3(0.03, 0.004, 0.06), vec3(0.0, 0.0, 0.01), saturate(uv.y * 1.2));
    col += glowColour(0.1) * 0.18 * exp(-abs(uv.y - horizon) * 9.0);
    // The sun: a disc on the horizon, cut by stripes that widen towards its foot.
    vec2 sp = uv - vec2(0.0, horizon + 0.3);
    float sun = 1.0 - smoothstep(0.42, 0.43, length(sp));
    float v = sp.y / 0.42;
    float stripes = step(0.0, sin(sp.y * 55.0 - t * 2.0) + 1.0 + 1.6 * v);
    vec3 sunCol = mix(vec3(1.1, 0.05, 0.35), vec3(1.3, 0.75, 0.05), saturate(v * 0.6 + 0.5));
    col = mix(col, sunCol, sun * stripes * step(horizon, uv.y));
    col += sunCol * 0.12 * exp(-max(length(sp) - 0.42, 0.0) * 5.0) * step(horizon, uv.y);
    if (uv.y < horizon) {
        float h = horizon - uv.y;
        float z = 0.25 / h;  // floor depth seen through this pixel
        vec2 g = vec2(uv.x * z * 1.5, z + t * 1.5);
        vec2 cell = abs(fract(g) - 0.5);
        vec2 w = fwidth(g);
        float line = max(smoothstep(0.5 - w.x * 1.5, 0.5, cell.x), smoothstep(0.5 - w.y * 1.5, 0.5, cell.y));
        float fade = exp(-z * 0.12);
        col = vec3(0.015, 0.0, 0.03) + glowColour(0.55) * line * fade * 1.2;
        col += glowColour(0.1) * 0.3 * exp(-h * 12.0);
    }
    return col;
}

// Brushed-chrome fill: sky above the glyph's middle, a bright edge, warm ground below.
vec3 chrome(float v) {
    vec3 top = mix(vec3(0.25, 0.45, 1.2), vec3(1.6, 1.7, 2.0), smoothstep(0.5, 1.0, v));
    vec3 bottom = mix(vec3(0.6, 0.2, 0.05), vec3(1.8, 0.9, 0.3), smoothstep(0.0, 0.48, v));
    return v > 0.5 ? top : bottom;
}

// Paints text distance d (cells) over col: fill, dark outline, coloured glow. aa is a pixel in cells.
vec3 paintText(vec3 col, float d, float aa, vec3 fill, vec3 glow) {
    float g = 1.0 - smoothstep(0.0, 1.45, d);  // the glyph distance saturates at 1.5 cells
    col += glow * g * g * 0.8;
    col = mix(col, vec3(0.0), 1.0 - smoothstep(0.3 - aa, 0.3 + aa, d));
    return mix(col, fill, 1.0 - smoothstep(-aa, aa, d));
}

// Distance to the scroller at p (cells, origin at the message's start).
float scrollerDist(vec2 p) {
    float lineWidth = 32.0 * TEXT_ADVANCE;
    float total = float(SCROLL_LINES) * lineWidth;
    p.x = mod(p.x, total);
    int line = int(floor(p.x / lineWidth));
    return textLine(p - vec2(float(line) * lineWidth, 0.0), SCROLL[2 * line], SCROLL[2 * line + 1]);
}

void main() {
    vec2 uv = screenUv(gl_FragCoord.xy, uRes);
    float t = uTime;
    float px = 2.0 / uRes.y;
    vec3 col = backdrop(uv, t);

    // Title: bobbing gently, chrome with a sweeping highlight.
    float cell = 0.03;
    float titleW = textWidth(textLength(TITLE_A, TITLE_B));
    vec2 tp = (uv - vec2(0.0, 0.42 + 0.02 * sin(t * 1.3))) / cell + vec2(titleW * 0.5, 3.5);
    tp.y += 0.6 * sin(tp.x * 0.12 + t * 2.0);
    float dTitle = textLine(tp, TITLE_A, TITLE_B);
    vec3 fill = chrome(saturate(tp.y / 7.0));
    fill += vec3(1.5) * smoothstep(0.9, 1.0, sin(tp.x * 0.08 - tp.y * 0.05 - t * 1.7));
    col = paintText(col, dTitle, px / cell, fill, glowColour(0.0) * 1.5);

    // Subtitle chosen by the track, blinking cursor-style in on change.
    int lineIdx = clamp(int(floor(rLine + 0.5)), 0, 3);
    ivec4 sa = SUBTITLES[2 * lineIdx];
    ivec4 sb = SUBTITLES[2 * lineIdx + 1];
    float sCell = 0.014;
    vec2 sp = (uv - vec2(0.0, 0.17)) / sCell + vec2(textWidth(textLength(sa, sb)) * 0.5, 3.5);
    float dSub = textLine(sp, sa, sb);
    col = paintText(col, dSub, px / sCell, vec3(1.2, 1.1, 1.3), glowColour(0.5) * 0.8);

    // Sine scroller across the floor.
    float scCell = 0.021;
    vec2 scp = vec2(uv.x / scCell + t * 16.0, (uv.y + 0.62) / scCell + 3.5);
    float wave = 4.0 * max(1.0 + rWave, 0.0);
    scp.y += wave * sin(scp.x * 0.045 - t * 2.5);
    float dScroll = scrollerDist(scp);
    vec3 scFill = glowColour(scp.x * 0.004 - t * 0.1) * 1.6 + 0.3;
    scFill *= 0.75 + 0.25 * step(0.5, fract(scp.y * 0.5));  // scan stripes on the glyphs
    col = paintText(col, dScroll, px / scCell, scFill, glowColour(scp.x * 0.004) * 0.7);

    col *= 1.0 + 1.5 * rFlash;
    fragColor = vec4(col, 1.0);
}

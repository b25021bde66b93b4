// Bitmap text: a 5x7 font for ASCII 32..95 (space to '_'; lower case folds to upper,
// '$' draws a heart) rendered as distances, so scenes can fill, outline and glow it.
// Needs nothing.
//
// Glyph space is in font cells: the glyph box spans x in [0, 5), y in [0, 7), y up.
// A glyph is 35 bits, bit (row * 5 + col) with row 0 at the TOP: rows 0..3 in .x, rows 4..6 in .y.

const ivec2 FONT5X7[64] = ivec2[64](
    ivec2(0,0), ivec2(135300,4100), ivec2(330,0), ivec2(338922,11242), //  !"#
    ivec2(1047872,142), ivec2(0,0), ivec2(70950,22837), ivec2(2180,0), // $%&'
    ivec2(67720,8322), ivec2(270466,2184), ivec2(1030816,686), ivec2(1020032,132), // ()*+
    ivec2(0,2182), ivec2(1015808,0), ivec2(0,6336), ivec2(139792,1058), // ,-./
    ivec2(714286,14899), ivec2(135364,14468), ivec2(279086,31812), ivec2(266527,14896), // 0123
    ivec2(305544,8479), ivec2(539711,14896), ivec2(492620,14897), ivec2(139807,2114), // 4567
    ivec2(476718,14897), ivec2(1001006,6416), ivec2(6336,198), ivec2(0,0), // 89:;
    ivec2(34952,8322), ivec2(31744,31), ivec2(532610,2184), ivec2(279086,4100), // <=>?
    ivec2(718382,30781), ivec2(1033774,17969), ivec2(509487,15921), ivec2(34350,14881), // @ABC
    ivec2(575023,15921), ivec2(492607,31777), ivec2(492607,1057), ivec2(951854,31281), // DEFG
    ivec2(1033777,17969), ivec2(135310,14468), ivec2(270620,6440), ivec2(103729,17701), // HIJK
    ivec2(33825,31777), ivec2(710513,17969), ivec2(708145,17977), ivec2(575022,14897), // LMNO
    ivec2(509487,1057), ivec2(575022,22837), ivec2(509487,17701), ivec2(459838,15888), // PQRS
    ivec2(135327,4228), ivec2(575025,14897), ivec2(575025,4433), ivec2(706097,10933), // TUVW
    ivec2(141873,17962), ivec2(141873,4228), ivec2(139807,31778), ivec2(0,0), // XYZ[
    ivec2(0,0), ivec2(0,0), ivec2(17732,0), ivec2(0,31744) // \]^_
);

// Whether the font cell (x, y) of a character is lit; y counts up from the bottom row.
bool fontBit(int code, ivec2 cell) {
    if (cell.x < 0 || cell.x > 4 || cell.y < 0 || cell.y > 6) return false;
    if (code >= 97 && code <= 122) code -= 32;
    if (code < 32 || code > 95) return false;
    ivec2 bits = FONT5X7[code - 32];
    int bit = (6 - cell.y) * 5 + cell.x;
    int word = bit < 20 ? bits.x : bits.y;
    return ((word >> (bit < 20 ? bit : bit - 20)) & 1) != 0;
}

// Distance (cells) from p to the glyph's lit cells, each a square of half size h rounded by r.
// Exact up to about one cell; farther away it reports at least 1.
float glyphDots(vec2 p, int code, float h, float r) {
    ivec2 c = ivec2(floor(p));
    float d = 1.5;
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            ivec2 cell = c + ivec2(x, y);
            if (!fontBit(code, cell)) continue;
            vec2 q = abs(p - (vec2(cell) + 0.5)) - vec2(h - r);
            d = min(d, length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r);
        }
    }
    return d;
}

// Solid glyph: lit cells merge into strokes with slightly softened corners.
float glyph(vec2 p, int code) { return glyphDots(p, code, 0.5, 0.15); }

// Text is packed four characters per int, first character in the low byte: a line of up to
// 32 characters is two ivec4s (a holds characters 0..15, b 16..31); a 0 byte is blank.
int textChar(ivec4 a, ivec4 b, int i) {
    if (i < 0 || i > 31) return 0;
    int word = i < 16 ? a[i / 4] : b[(i - 16) / 4];
    return (word >> (8 * (i % 4))) & 255;
}

// Horizontal advance per character, in cells.
const float TEXT_ADVANCE = 6.0;

// Distance to a line of text whose first glyph box starts at the origin (cells).
float textLine(vec2 p, ivec4 a, ivec4 b) {
    int i = int(floor(p.x / TEXT_ADVANCE));
    float d = 1.5;
    for (int k = -1; k <= 1; k++) {
        int code = textChar(a, b, i + k);
        if (code <= 32) continue;
        d = min(d, glyph(p - vec2(float(i + k) * TEXT_ADVANCE, 0.0), code));
    }
    return d;
}

// Number of characters up to the last non-blank one, for centring.
int textLength(ivec4 a, ivec4 b) {
    int n = 0;
    for (int i = 0; i < 32; i++) {
        if (textChar(a, b, i) > 32) n = i + 1;
    }
    return n;
}

// Width in cells of n characters (without the trailing gap).
float textWidth(int n) { return max(float(n) * TEXT_ADVANCE - 1.0, 0.0); }

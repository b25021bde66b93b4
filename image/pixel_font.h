// A 5x7 pixel font for labels in the tools' pictures (plot rulers, contact
// sheet cells): no font files, the same pixels everywhere.
#pragma once

#include "image/png_writer.h"

#include <cstdint>
#include <string>

namespace pixelfont {

struct Rgb {
    uint8_t r, g, b;
};

// 5x7 pixel glyphs on a 6-pixel advance; lower case is drawn as upper case,
// unknown characters as '?'.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;
void drawText(png::RgbImage& image, int x, int y, const std::string& text, Rgb colour);
inline int textWidth(const std::string& text) { return static_cast<int>(text.size()) * kGlyphAdvance; }

}  // namespace pixelfont

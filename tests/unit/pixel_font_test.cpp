#include "image/pixel_font.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelFont, TextDrawsGlyphPixelsOnly) {
    png::RgbImage image(20, 9);
    pixelfont::drawText(image, 1, 1, "i ", {255, 0, 0});  // lower case drawn as 'I'
    int lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            lit += image.pixels[(static_cast<size_t>(y) * image.width + x) * 3] == 255;
    EXPECT_EQ(lit, 3 + 5 + 3);                       // 'I': top bar, stem, bottom bar
    EXPECT_EQ(image.pixels[(1 * 20 + 2) * 3], 255);  // top bar starts one column in,
    EXPECT_EQ(image.pixels[(1 * 20 + 1) * 3], 0);    // not in the glyph's first column,
    EXPECT_EQ(image.pixels[(1 * 20 + 5) * 3], 0);    // and ends after three
    EXPECT_EQ(pixelfont::textWidth("abc"), 18);
}

}  // namespace

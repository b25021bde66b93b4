// A lane name cut to its column: the uniform's part whole, the cut marked, no
// character split.
#include "studio/lane_name.h"

#include <gtest/gtest.h>

namespace {

// One unit a character, as a monospaced font draws it.
float characters(const std::string& text) {
    float n = 0.0f;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
    return n;
}

TEST(LaneName, ALongNameKeepsItsUniformAndLosesTheMiddleOfItsProgramMarked) {
    struct Case {
        const char* name;
        float room;
        const char* shown;
    } cases[] = {
        {"Tunnel:rGlow", 20.0f, "Tunnel:rGlow"},
        {"Tunnel:rGlow", 12.0f, "Tunnel:rGlow"},  // exactly as wide as its room
        {"IcoDodecaSpikeBlend:rMorph", 25.0f, "IcoDodecaSpikeBl..:rMorph"},
        {"IcoDodecaSpikeBlend:rMorph", 16.0f, "IcoDode..:rMorph"},
        {"IcoDodecaSpikeBlend:rMorph", 10.0f, "I..:rMorph"},
        // Not even one character of the program's part beside the uniform: both ends.
        {"IcoDodecaSpikeBlend:rMorph", 9.0f, "Ico..orph"},
        {"AB:C:rLevel", 10.0f, "A..:rLevel"},  // the last ':' starts the uniform's part
        {"pingScene", 5.0f, "p..ne"},
        {"pingScene", 6.0f, "pi..ne"},
        {":rLongUniformName", 8.0f, ":rL..ame"},
        {"pingScene", 2.0f, ".."},
        {"pingScene", 1.0f, ""},
        {"", 0.0f, ""},
        // Two bytes, one character: never cut in between.
        {"S\xC3\xA4ule:rLicht", 11.0f, "S\xC3\xA4..:rLicht"},
        {"S\xC3\xA4ule:rLicht", 10.0f, "S..:rLicht"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", 4.0f, "\xC3\xA4..\xC3\xB6"},
    };
    for (const Case& c : cases) {
        const std::string shown = fitLaneName(c.name, c.room, characters);
        EXPECT_EQ(shown, c.shown) << c.name << " in " << c.room;
        EXPECT_LE(characters(shown), c.room) << c.name;
    }
}

TEST(LaneName, TheCutFollowsTheWidthsItIsGiven) {
    // Wide capitals: each counts twice.
    const TextWidth wideCapitals = [](const std::string& text) {
        float w = 0.0f;
        for (const char c : text) w += c >= 'A' && c <= 'Z' ? 2.0f : 1.0f;
        return w;
    };
    EXPECT_EQ(fitLaneName("ABCDEF:rGlow", 11.0f, wideCapitals), "A..:rGlow");
    EXPECT_EQ(fitLaneName("abcdef:rGlow", 11.0f, wideCapitals), "ab..:rGlow");
}

}  // namespace

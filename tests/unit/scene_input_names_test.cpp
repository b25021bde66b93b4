// Which input each sampler of a scene reads, by its name and the scene's
// channels: the same rule in every program.
#include "demo/scene_input_names.h"

#include <gtest/gtest.h>

namespace {

// Checks how a sampler's name is resolved to an input, either directly by a t name or through the
// scene's channel list by an iChannel number. Pictures and buffers are reported as a kind and a
// position in the list passed in, so the order of those lists matters to the expected numbers. The
// last test pins the message for a name that resolves to nothing.
TEST(SceneInputNames, EachSamplerReadsTheInputItsNameSays) {
    const std::vector<PictureEntry> pictures = {{"Logo", "res/logo.png"}, {"Sky", "res/sky.png"}};
    const ChannelList channels = {"Sky", "noise", "spectrum", "none"};
    struct Case {
        const char* sampler;
        SceneInputKind kind;
        size_t picture;
    };
    // iChannel0 goes through channels[0], which is Sky, the picture at position 1. Names must
    // match whole: tSkyline is not tSky. An upper-case letter after the t makes an unmatched name
    // Unknown, a lower-case one leaves it Unbound.
    const Case cases[] = {
        {"tLogo", SceneInputKind::Picture, 0},
        {"tSky", SceneInputKind::Picture, 1},
        {"tNoise", SceneInputKind::Noise, 0},
        {"tSpectrum", SceneInputKind::Spectrum, 0},
        {"iChannel0", SceneInputKind::Picture, 1},
        {"iChannel1", SceneInputKind::Noise, 0},
        {"iChannel2", SceneInputKind::Spectrum, 0},
        {"iChannel3", SceneInputKind::None, 0},
        // A t name that names nothing: a typo, reported.
        {"tLgo", SceneInputKind::Unknown, 0},
        {"tlogo", SceneInputKind::Unbound, 0},
        {"tSkyline", SceneInputKind::Unknown, 0},
        {"tPrevious", SceneInputKind::Previous, 0},
        // Samplers of no family of ours read black silently.
        {"iChannel4", SceneInputKind::Unbound, 0},
        {"iChannel", SceneInputKind::Unbound, 0},
        {"uTexture", SceneInputKind::Unbound, 0},
        {"Logo", SceneInputKind::Unbound, 0},
        {"t", SceneInputKind::Unbound, 0},
    };
    for (const Case& c : cases) {
        const SceneInputChoice choice = sceneInputFor(c.sampler, channels, pictures);
        EXPECT_EQ(choice.kind, c.kind) << c.sampler;
        // The index is compared only where it selects a picture.
        if (c.kind == SceneInputKind::Picture) {
            EXPECT_EQ(choice.index, c.picture) << c.sampler;
        }
    }
}

TEST(SceneInputNames, ABuffersPassesReadItsBuffersAndTheLastFrameByName) {
    const std::vector<PictureEntry> pictures = {{"Logo", "res/logo.png"}};
    const std::vector<BufferEntry> buffers = {{"A", "a.glsl"}, {"Trail", "trail.glsl"}};
    // Channels may name buffers in any order: Trail is at position 1 of the buffers but on channel
    // 0.
    const ChannelList channels = {"Trail", "previous", "A", "Logo"};
    struct Case {
        const char* sampler;
        SceneInputKind kind;
        size_t index;
    };
    const Case cases[] = {
        {"tA", SceneInputKind::Buffer, 0},          {"tTrail", SceneInputKind::Buffer, 1},
        {"tPrevious", SceneInputKind::Previous, 0}, {"tLogo", SceneInputKind::Picture, 0},
        {"iChannel0", SceneInputKind::Buffer, 1},   {"iChannel1", SceneInputKind::Previous, 0},
        {"iChannel2", SceneInputKind::Buffer, 0},   {"iChannel3", SceneInputKind::Picture, 0},
        {"tB", SceneInputKind::Unknown, 0},
    };
    for (const Case& c : cases) {
        const SceneInputChoice choice = sceneInputFor(c.sampler, channels, pictures, buffers);
        EXPECT_EQ(choice.kind, c.kind) << c.sampler;
        EXPECT_EQ(choice.index, c.index) << c.sampler;
    }
    // Another scene's buffers are not this one's.
    EXPECT_EQ(sceneInputFor("tA", channels, pictures).kind, SceneInputKind::Unknown);
    EXPECT_TRUE(readsMemory(SceneInputKind::Buffer));
    EXPECT_TRUE(readsMemory(SceneInputKind::Previous));
    EXPECT_FALSE(readsMemory(SceneInputKind::Picture));
}

TEST(SceneInputNames, AChannelWithoutALineReadsNothing) {
    // A scene entry made with no arguments has none on its channels, which is a choice of its own
    // and not an unknown name.
    EXPECT_EQ(sceneInputFor("iChannel0", SceneEntry().channels, {}).kind, SceneInputKind::None);
}

TEST(SceneInputNames, TheLineOfASamplerThatNamesNoInputNamesTheFileAndSampler) {
    EXPECT_EQ(unknownSamplerLine("./res/shader/logo.glsl", "tLgo"),
              "[shader] ./res/shader/logo.glsl: sampler 'tLgo' names no input (tNoise, tSpectrum, tPrevious or t and "
              "an image's or buffer's name); it reads black");
}

}  // namespace

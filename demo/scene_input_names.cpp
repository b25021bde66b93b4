/*
 * Maps a sampler's name, or the word a channel gives, to a kind of input and an index.
 * sceneInputFor tries the built-in samplers, then the channels, which it hands to channelInputFor,
 * then the t names. The last two end in one search of the pictures and buffers. No state is kept
 * between calls.
 */
#include "demo/scene_input_names.h"

namespace {

// The size is tested first, so that name[1] exists. tGlow belongs to the family; texture and a
// lone t don't.
bool isTFamily(const std::string& name) {
    return name.size() >= 2 && name[0] == 't' && name[1] >= 'A' && name[1] <= 'Z';
}

// A picture's or a buffer's name (they never share one).
SceneInputChoice named(const std::string& name, const std::vector<PictureEntry>& pictures,
                       const std::vector<BufferEntry>& buffers, SceneInputKind otherwise) {
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].name == name) return {SceneInputKind::Picture, i};
    }
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i].name == name) return {SceneInputKind::Buffer, i};
    }
    return {otherwise, 0};
}

}  // namespace

SceneInputChoice channelInputFor(const std::string& word, const std::vector<PictureEntry>& pictures,
                                 const std::vector<BufferEntry>& buffers) {
    if (word == kNoiseInput) return {SceneInputKind::Noise, 0};
    if (word == kSpectrumInput) return {SceneInputKind::Spectrum, 0};
    if (word == kPreviousInput) return {SceneInputKind::Previous, 0};
    if (word == kNoInput) return {SceneInputKind::None, 0};
    // A misspelt channel word ends as None, just like black that was asked for, so it is not
    // reported as Unknown.
    return named(word, pictures, buffers, SceneInputKind::None);
}

SceneInputChoice sceneInputFor(const std::string& samplerName, const ChannelList& channels,
                               const std::vector<PictureEntry>& pictures, const std::vector<BufferEntry>& buffers) {
    if (samplerName == kNoiseSampler) return {SceneInputKind::Noise, 0};
    if (samplerName == kSpectrumSampler) return {SceneInputKind::Spectrum, 0};
    if (samplerName == kPreviousSampler) return {SceneInputKind::Previous, 0};
    const std::string channelPrefix = "iChannel";
    // Exactly one character may follow the prefix, so iChannel10 fails here. It then fails the t
    // test as well and ends as Unbound.
    if (samplerName.size() == channelPrefix.size() + 1 &&
        samplerName.compare(0, channelPrefix.size(), channelPrefix) == 0) {
        const char digit = samplerName.back();
        if (digit >= '0' && digit < static_cast<char>('0' + kChannelCount))
            return channelInputFor(channels[static_cast<size_t>(digit - '0')], pictures, buffers);
    }
    if (!isTFamily(samplerName)) return {SceneInputKind::Unbound, 0};
    // The t is cut off and the rest compared with its case: tLogo finds Logo, not logo.
    return named(samplerName.substr(1), pictures, buffers, SceneInputKind::Unknown);
}

std::string unknownSamplerLine(const std::string& file, const std::string& samplerName) {
    return "[shader] " + file + ": sampler '" + samplerName +
           "' names no input (tNoise, tSpectrum, tPrevious or t and an image's or buffer's name); it reads "
           "black";
}

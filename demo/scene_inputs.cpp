/*
 * Makes the textures scenes can read and binds them to a program's samplers before a draw. build()
 * has to succeed first: until black_ exists, prepare, memoryNeeds and bind do nothing. The first
 * of these three calls for a program resolves its names into a ProgramBinding, making the noise,
 * the spectrum texture and the decoded music as needed; later calls find it by build id. Each
 * frame, setFrameTime marks the spectrum stale, and the first bind that reads it analyses the
 * music once for the draws that follow.
 */
#include "demo/scene_inputs.h"

#include "image/noise_picture.h"
#include "image/picture_file.h"
#include "shader/main_image_form.h"
#include "shader/shader_program.h"

#include <algorithm>
#include <cstdio>

namespace {

const std::string kChannelResolution(kMainImageChannelResolution);
const std::string kChannelTime(kMainImageChannelTime);
const std::string kSampleRate(kMainImageSampleRate);
const std::string kFrameRate(kMainImageFrameRate);

TextureFilter textureFilter(PictureFilter filter) {
    switch (filter) {
    case PictureFilter::Nearest: return TextureFilter::Nearest;
    case PictureFilter::Linear: return TextureFilter::Linear;
    case PictureFilter::Mipmap: break;
    }
    // Mipmap leaves the switch by its break and lands here, as would a value outside the enum, so
    // the function returns something on every path.
    return TextureFilter::Mipmap;
}

TextureWrap textureWrap(PictureWrap wrap) {
    switch (wrap) {
    case PictureWrap::Clamp: return TextureWrap::Clamp;
    case PictureWrap::Mirror: return TextureWrap::Mirror;
    case PictureWrap::Repeat: break;
    }
    return TextureWrap::Repeat;
}

TextureSpec pictureSpec(const PictureEntry& entry, const Picture& picture) {
    TextureSpec spec;
    spec.width = picture.width;
    spec.height = picture.height;
    // Sixteen bits a channel keep their depth; any other depth is uploaded as 8-bit texels.
    spec.format = picture.bitsPerChannel == 16 ? TexelFormat::Rgba16 : TexelFormat::Rgba8;
    spec.filter = textureFilter(entry.filter);
    spec.wrap = textureWrap(entry.wrap);
    return spec;
}

bool fitsThisGpu(const Picture& picture, std::string& why) {
    const int side = maxTextureSide();
    // A side equal to the limit still fits. With a limit of 8192, 8192x100 passes and 8193x100
    // fails with "is 8193x100, larger than this GPU's 8192x8192"; the caller puts the picture's
    // name before it.
    if (picture.width <= side && picture.height <= side) return true;
    why = "is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ", larger than this GPU's " +
          std::to_string(side) + "x" + std::to_string(side);
    return false;
}

// -1 stands for a uniform the program doesn't have; bind() tests for it before it works out a
// value.
GLint locationIfUsed(const ShaderProgram& program, const std::string& name) {
    const auto found = program.uniforms.find(name);
    return found == program.uniforms.end() ? -1 : found->second.location;
}

}  // namespace

bool SceneInputs::build(const std::vector<PictureEntry>& entries, const std::vector<Picture>& pictures,
                        const std::string& musicPath) {
    entries_ = entries;
    musicPath_ = musicPath;
    pictures_.clear();
    pictures_.reserve(pictures.size());
    // Stops at the shorter list. pictures_[i] always belongs to entries_[i], which lets an index
    // found by name in entries_ serve for both.
    for (size_t i = 0; i < pictures.size() && i < entries.size(); ++i) {
        std::string why;
        if (!fitsThisGpu(pictures[i], why)) {
            std::fprintf(stderr, "%s: %s\n", entries[i].file.c_str(), why.c_str());
            return false;
        }
        pictures_.emplace_back(pictureSpec(entries[i], pictures[i]), pictures[i].pixels.data());
    }
    // Made last, so after a picture that doesn't fit black_ is still empty on a first build and
    // the drawing calls stay idle.
    const uint8_t blackTexel[4] = {0, 0, 0, 0};
    black_.emplace(TextureSpec{}, blackTexel);
    return true;
}

bool SceneInputs::replacePicture(size_t index, const Picture& picture, std::string& why) {
    if (index >= pictures_.size()) {
        why = "is no picture of this production";
        return false;
    }
    if (!fitsThisGpu(picture, why)) return false;
    // Filter and wrap come from the entry given to build(); only size and depth come from the new
    // picture.
    const TextureSpec spec = pictureSpec(entries_[index], picture);
    Texture& texture = pictures_[index];
    // A picture of the same size and depth keeps its texture, which every
    // binding points at; another is made anew in the same place.
    if (texture.width() == spec.width && texture.height() == spec.height && texture.format() == spec.format)
        texture.replace(picture.pixels.data());
    else
        texture = Texture(spec, picture.pixels.data());
    return true;
}

void SceneInputs::setFrameTime(double seconds, double timeStep) {
    seconds_ = seconds;
    timeStep_ = timeStep;
    // Only marks the spectrum as stale. The analysis waits for a bind that reads it, so a frame
    // without such a scene costs none.
    spectrumFresh_ = false;
}

// Expects black_ to be made, as it is the answer for a missing texture or a picture index out of
// range. The pointers are kept in the bindings, so the textures have to stay at their addresses.
const Texture* SceneInputs::textureFor(SceneInputKind kind, size_t index) const {
    switch (kind) {
    case SceneInputKind::Picture: return index < pictures_.size() ? &pictures_[index] : &*black_;
    case SceneInputKind::Noise: return noise_ ? &*noise_ : &*black_;
    case SceneInputKind::Spectrum: return spectrum_ ? &*spectrum_ : &*black_;
    case SceneInputKind::Buffer:
    case SceneInputKind::Previous:
    case SceneInputKind::None:
    case SceneInputKind::Unknown:
    case SceneInputKind::Unbound: break;
    }
    return &*black_;
}

void SceneInputs::prepare(const ShaderProgram& program, const ChannelList& channels,
                          const std::vector<BufferEntry>& buffers) {
    if (program.programId != 0 && black_) bindingFor(program, channels, buffers);
}

MemoryNeeds SceneInputs::memoryNeeds(const ShaderProgram& program, const ChannelList& channels,
                                     const std::vector<BufferEntry>& buffers) {
    if (program.programId == 0 || !black_) return {};
    return bindingFor(program, channels, buffers).memory;
}

// Looks the program up by its build id alone: the channels and buffers of the first call are the
// ones that count until the program is built again. The reference returned holds only until
// another program is added, since bindings_ may then move.
SceneInputs::ProgramBinding& SceneInputs::bindingFor(const ShaderProgram& program, const ChannelList& channels,
                                                     const std::vector<BufferEntry>& buffers) {
    // A program is drawn with its own scene's channels and buffers alone.
    for (ProgramBinding& binding : bindings_) {
        if (binding.buildId == program.buildId) return binding;
    }
    ProgramBinding binding;
    binding.buildId = program.buildId;
    const std::string file = program.stageFiles[0].empty() ? program.name : program.stageFiles[0].front();
    // Has to run before textureFor for the same choice. The other way round, textureFor would find
    // no noise or spectrum yet, and the binding would keep pointing at black.
    const auto note = [&](SceneInputKind kind) {
        if (kind == SceneInputKind::Noise) makeNoiseTexture();
        if (kind == SceneInputKind::Spectrum) makeSpectrumTexture();
        if (kind == SceneInputKind::Previous) binding.memory.previous = true;
        if (kind == SceneInputKind::Buffer) binding.memory.buffers = true;
    };
    int unit = 0;
    for (const SamplerUniform& sampler : program.samplers) {
        const SceneInputChoice choice = sceneInputFor(sampler.name, channels, entries_, buffers);
        if (choice.kind == SceneInputKind::Unknown) std::printf("%s\n", unknownSamplerLine(file, sampler.name).c_str());
        note(choice.kind);
        const bool is2d = sampler.glType == GL_SAMPLER_2D;
        const Texture* texture = is2d && !readsMemory(choice.kind) ? textureFor(choice.kind, choice.index) : nullptr;
        // The unit goes up for samplers of other types too. GL refuses a draw in which samplers of
        // different types share a unit, so a cube sampler can't be left on the unit of a 2D one.
        binding.samplers.push_back({sampler.location, unit++, texture, choice.kind, choice.index, is2d});
        if (choice.kind == SceneInputKind::Spectrum) {
            binding.readsSpectrum = true;
            // Decoded here and not at the first analysis, so that prepare() takes the wait before
            // any draw.
            loadMusic();
        }
    }
    // Goes through the channels even when no sampler reads them, because the channel resolution
    // uniform needs their sizes. A channel that names the last frame or a buffer therefore asks
    // for memory by itself, while one that names the spectrum gets its texture but doesn't decode
    // the music.
    for (size_t channel = 0; channel < kChannelCount; ++channel) {
        const SceneInputChoice choice = channelInputFor(channels[channel], entries_, buffers);
        note(choice.kind);
        ChannelBinding& input = binding.channelInputs[channel];
        input.kind = choice.kind;
        input.index = choice.index;
        if (choice.kind != SceneInputKind::None && !readsMemory(choice.kind))
            input.texture = textureFor(choice.kind, choice.index);
    }
    binding.channelResolution = locationIfUsed(program, kChannelResolution);
    binding.channelTime = locationIfUsed(program, kChannelTime);
    binding.sampleRate = locationIfUsed(program, kSampleRate);
    binding.frameRate = locationIfUsed(program, kFrameRate);
    // The rate alone, from the header, for a scene that reads it and not the
    // spectrum (whose decoding gives it too).
    if (binding.sampleRate >= 0 && sampleRate_ == 0 && !musicPath_.empty()) {
        MusicInfo info;
        std::string why;
        // When the probe fails the rate stays 0, and 0 is what the shader is given.
        if (probeMusicFile(musicPath_, info, why)) sampleRate_ = info.sampleRate;
    }
    bindings_.push_back(std::move(binding));
    return bindings_.back();
}

// 0 means no such texture: no memory passed, or a buffer index past the array. bind() puts black
// in its place.
GLuint SceneInputs::memoryTexture(const PassMemory* memory, SceneInputKind kind, size_t index) {
    if (!memory) return 0;
    if (kind == SceneInputKind::Previous) return memory->previous;
    return index < memory->buffers.size() ? memory->buffers[index] : 0;
}

void SceneInputs::makeNoiseTexture() {
    if (noise_) return;
    const Picture noise = noisePicture();
    TextureSpec spec;
    spec.width = noise.width;
    spec.height = noise.height;
    spec.filter = TextureFilter::Mipmap;
    spec.wrap = TextureWrap::Repeat;
    noise_.emplace(spec, noise.pixels.data());
}

void SceneInputs::makeSpectrumTexture() {
    if (spectrum_) return;
    // Silence until the music is heard: no level, the wave at its middle.
    spectrumBytes_.fill(0);
    // The first kSpectrumWidth bytes hold the levels and the rest the wave, whose bytes run from 0
    // to 255 with silence at 128.
    std::fill(spectrumBytes_.begin() + kSpectrumWidth, spectrumBytes_.end(), uint8_t{128});
    spectrum_.emplace(
        TextureSpec{kSpectrumWidth, kSpectrumRows, TexelFormat::R8, TextureFilter::Linear, TextureWrap::Clamp},
        spectrumBytes_.data());
}

void SceneInputs::loadMusic() {
    if (musicTried_) return;
    // Set before the attempt, so a file that can't be decoded is tried once and its line printed
    // once.
    musicTried_ = true;
    DecodedMusic music;
    std::string why;
    if (decodeMusicFile(musicPath_, music, why)) {
        sampleRate_ = music.info.sampleRate;
        music_ = std::move(music);
        analyser_ = std::make_unique<SpectrumAnalyser>();
    } else {
        // The music clock says why the music can't be heard; this says what
        // the scenes see instead.
        std::printf("[demo] The spectrum stays silent: %s %s\n", musicPath_.c_str(), why.c_str());
    }
}

void SceneInputs::makeSpectrum() {
    // Set even if there turns out to be no music, so that the other draws of the frame don't come
    // back here. The texture then keeps the silence it was made with.
    spectrumFresh_ = true;
    loadMusic();
    if (!music_ || !spectrum_) return;
    // A frame here is a sample frame of the music, not a drawn one, hence the music's own rate.
    const int64_t at = firstFrameAtOrAfter(seconds_, music_->info.sampleRate);
    analyser_->analyse(music_->samples.data(), music_->frames(), music_->info.channels, at, spectrumBytes_.data());
    spectrum_->replace(spectrumBytes_.data());
}

// The glUniform calls act on the program in use, so `program` has to be current already.
void SceneInputs::bind(ShaderProgram& program, const ChannelList& channels, const std::vector<BufferEntry>& buffers,
                       const PassMemory* memory) {
    if (program.programId == 0 || !black_) return;
    ProgramBinding& binding = bindingFor(program, channels, buffers);
    if (binding.readsSpectrum && !spectrumFresh_) makeSpectrum();
    for (const SamplerBinding& sampler : binding.samplers) {
        if (sampler.texture) {
            sampler.texture->bind(sampler.unit);
        } else if (sampler.is2d) {
            // Memory, or black where the scene has none yet.
            const GLuint texture = memoryTexture(memory, sampler.kind, sampler.index);
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sampler.unit));
            glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : black_->id());
        }
        // Set for samplers of other types as well, which get a unit of their own with no texture
        // bound by this call.
        glUniform1i(sampler.location, sampler.unit);
    }
    // The active unit is GL state that outlives this call, so it is put back to 0, where GL
    // starts.
    glActiveTexture(GL_TEXTURE0);
    if (binding.channelResolution >= 0) {
        // Three floats a channel, all zero for one without an input. A 512x256 picture on channel
        // 1 sets sizes[3] to 512, sizes[4] to 256 and sizes[5] to 1.
        float sizes[kChannelCount * 3] = {};
        for (size_t channel = 0; channel < kChannelCount; ++channel) {
            const ChannelBinding& input = binding.channelInputs[channel];
            float width = 0.0f, height = 0.0f;
            if (input.texture) {
                width = static_cast<float>(input.texture->width());
                height = static_cast<float>(input.texture->height());
            } else if (memory && readsMemory(input.kind) && memoryTexture(memory, input.kind, input.index) != 0) {
                // Memory is reported at the size of the target the pass draws into, which
                // passMemoryFor in the scene's memory fills in.
                width = static_cast<float>(memory->width);
                height = static_cast<float>(memory->height);
            }
            if (width == 0.0f) continue;
            sizes[channel * 3] = width;
            sizes[channel * 3 + 1] = height;
            sizes[channel * 3 + 2] = 1.0f;
        }
        glUniform3fv(binding.channelResolution, kChannelCount, sizes);
    }
    if (binding.channelTime >= 0) {
        const float time = static_cast<float>(seconds_);
        // Every channel gets the scene's time, as no input has a clock of its own.
        const float times[kChannelCount] = {time, time, time, time};
        glUniform1fv(binding.channelTime, kChannelCount, times);
    }
    if (binding.sampleRate >= 0) glUniform1f(binding.sampleRate, static_cast<float>(sampleRate_));
    // A step of 0.02 gives 50 frames a second; a step of zero or less would give no usable rate,
    // so 60 is sent.
    if (binding.frameRate >= 0)
        glUniform1f(binding.frameRate, timeStep_ > 0.0 ? static_cast<float>(1.0 / timeStep_) : 60.0f);
}

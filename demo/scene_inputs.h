// What scenes see beside time and tracks: the production's pictures, the
// noise, the music's spectrum, and black for every sampler that names no
// input. Made once at set-up for every program that draws scenes; each scene
// draw binds what its samplers read. A production without inputs costs a
// black texel, and decodes no music.
#pragma once

#include "demo/production.h"
#include "demo/scene_input_names.h"
#include "gpu/texture.h"
#include "music/music_decoder.h"
#include "music/spectrum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ShaderProgram;
struct Picture;

// The memory a pass of a scene reads, as GL textures: each of the scene's
// buffers as this pass sees it (this frame's picture when the buffer was
// drawn before the pass, the last frame's otherwise) and the scene's last
// frame; 0 where there is none (black).
struct PassMemory {
    std::array<GLuint, kMaxBuffers> buffers{};
    GLuint previous = 0;
    int width = 0;
    int height = 0;
};

// What a pass's samplers and channels ask of its scene's memory.
struct MemoryNeeds {
    bool previous = false;
    bool buffers = false;
};

class SceneInputs {
public:
    // Uploads the decoded pictures (in the production's order) and makes
    // black. The noise is made, and `musicPath` decoded for the spectrum,
    // when a program first reads them. False after printing why (a picture larger than this
    // GPU's textures).
    bool build(const std::vector<PictureEntry>& entries, const std::vector<Picture>& pictures,
               const std::string& musicPath);

    // A picture saved anew (the studio): false with why, the old one kept.
    bool replacePicture(size_t index, const Picture& picture, std::string& why);
    const std::vector<PictureEntry>& pictureEntries() const { return entries_; }

    // The frame's time, before its scenes are drawn: the spectrum shows the
    // music at `seconds`, made when a scene first reads it in the frame.
    void setFrameTime(double seconds, double timeStep);

    // Works out what the program's samplers read (its start-up lines said,
    // the music decoded when it reads the spectrum), so that its draws
    // allocate nothing. bind() does it for a program it hasn't seen.
    // `buffers` are those of the pass's scene.
    void prepare(const ShaderProgram& program, const ChannelList& channels,
                 const std::vector<BufferEntry>& buffers = {});
    MemoryNeeds memoryNeeds(const ShaderProgram& program, const ChannelList& channels,
                            const std::vector<BufferEntry>& buffers = {});

    // Binds every sampler of the bound program to what it reads, one texture
    // unit each from 0, and sets the mainImage form's channel uniforms that
    // it uses; buffers and the last frame come from `memory` (black without).
    // Allocates nothing after a program's first draw.
    void bind(ShaderProgram& program, const ChannelList& channels, const std::vector<BufferEntry>& buffers = {},
              const PassMemory* memory = nullptr);

    // The spectrum picture of the last frame that read it (for tests).
    const uint8_t* spectrumBytes() const { return spectrumBytes_.data(); }
    bool musicDecoded() const { return music_.has_value(); }

private:
    struct SamplerBinding {
        GLint location;
        int unit;
        const Texture* texture;  // null: memory, or a sampler of another type left with nothing bound
        SceneInputKind kind;
        size_t index;
        bool is2d;
    };
    struct ChannelBinding {
        const Texture* texture = nullptr;  // null: none, or memory
        SceneInputKind kind = SceneInputKind::None;
        size_t index = 0;
    };
    // Worked out once per build of a program.
    struct ProgramBinding {
        uint64_t buildId = 0;
        std::vector<SamplerBinding> samplers;
        std::array<ChannelBinding, kChannelCount> channelInputs{};
        MemoryNeeds memory;
        bool readsSpectrum = false;  // by tSpectrum or an iChannel that names it
        GLint channelResolution = -1;
        GLint channelTime = -1;
        GLint sampleRate = -1;
        GLint frameRate = -1;
    };

    ProgramBinding& bindingFor(const ShaderProgram& program, const ChannelList& channels,
                               const std::vector<BufferEntry>& buffers);
    static GLuint memoryTexture(const PassMemory* memory, SceneInputKind kind, size_t index);
    void loadMusic();
    const Texture* textureFor(SceneInputKind kind, size_t index) const;
    // Made when a program first reads them.
    void makeNoiseTexture();
    void makeSpectrumTexture();
    void makeSpectrum();

    std::vector<PictureEntry> entries_;
    std::vector<Texture> pictures_;
    std::optional<Texture> noise_;
    std::optional<Texture> black_;
    std::optional<Texture> spectrum_;
    std::vector<ProgramBinding> bindings_;

    std::string musicPath_;
    int sampleRate_ = 0;
    std::optional<DecodedMusic> music_;
    bool musicTried_ = false;
    std::unique_ptr<SpectrumAnalyser> analyser_;
    std::array<uint8_t, kSpectrumBytes> spectrumBytes_{};
    bool spectrumFresh_ = false;
    double seconds_ = 0.0;
    double timeStep_ = 0.0;
};

#include "music/music_file.h"

#include "io/regular_file.h"
#include "music/music_decoder.h"
#include "music/wav_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// An Ogg stream's headers are at its start; this much holds them with any
// cover picture a tagger puts in its comments.
constexpr uint64_t kOggHeadBytes = 64ull << 20;

}  // namespace

std::string musicFileRefusal(const std::string& path) {
    OpenedFile opened = openRegularFile(path, kMaxWavFileBytes);
    if (opened.status == FileOpenStatus::NotRegular || opened.status == FileOpenStatus::TooLarge) return opened.why;
    if (opened.status != FileOpenStatus::Ok) return std::string();
    // The mixer's Vorbis decoder trusts the comment header's lengths: one
    // that claims more than it holds would make it write out of its memory.
    std::vector<uint8_t> bytes(4);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), opened.file));
    std::string refusal;
    if (bytes.size() == 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        bytes.resize(static_cast<size_t>(std::min(opened.size, kOggHeadBytes)));
        bytes.resize(4 + std::fread(bytes.data() + 4, 1, bytes.size() - 4, opened.file));
        if (isOggVorbis(bytes.data(), bytes.size()) && !vorbisCommentsFit(bytes.data(), bytes.size()))
            refusal = "has an Ogg Vorbis comment header that claims more than it holds";
    }
    std::fclose(opened.file);
    return refusal;
}

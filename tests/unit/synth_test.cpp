/*
 * Tests the synthesizer from arrangement to sound file. songSections and songEvents describe the
 * song in rows, rowToFrame and rowToSeconds turn rows into time, the render functions make single
 * sounds, and renderSong mixes a range of rows into interleaved 16-bit stereo. encodeWav and
 * decodeMusic are checked against each other and against the byte layout. Sound is judged by
 * measured properties such as peak, mean and RMS rather than by stored reference audio.
 */
#include "music/music_decoder.h"
#include "music/wav_file.h"
#include "synth/drums.h"
#include "synth/dsp_common.h"
#include "synth/instruments.h"
#include "synth/render.h"
#include "synth/song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace {

using namespace synth;

// 16-bit samples as the decoder gives them: over full scale.
std::vector<float> asFloats(const std::vector<int16_t>& samples) {
    // Dividing a 16-bit value by 32768, a power of two, is exact in float, so the WAV tests can
    // compare whole vectors with ==. -32768 becomes -1.0 and 32767 stays just below 1.
    std::vector<float> out;
    for (int16_t s : samples) out.push_back(s / 32768.0f);
    return out;
}

// The top byte is widened to unsigned first: as a plain int, a byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
uint32_t le16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// Returns a reference into the section list, so that list has to outlive the call. An unknown name
// records a failure and falls back to the first section, because a function with a return value
// cannot use the fatal ASSERT macros.
const Section& sectionNamed(const std::string& name) {
    for (const Section& section : songSections())
        if (section.name == name) return section;
    ADD_FAILURE() << "no section " << name;
    return songSections().front();
}

// -- arrangement -------------------------------------------------------------

TEST(SynthSong, SectionsFollowEachOtherAndCoverTheSong) {
    const std::vector<Section>& sections = songSections();
    // Fatal, since front() and back() below need a non-empty list.
    ASSERT_GE(sections.size(), 5u);
    EXPECT_EQ(sections.front().startRow, 0);
    EXPECT_EQ(sections.back().endRow, songLengthRows());
    std::set<std::string> names;
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_LT(sections[i].startRow, sections[i].endRow) << sections[i].name;
        // Sections begin on a bar line. Together with the next check, where a start equals the
        // previous end, this leaves neither gaps nor overlaps from row 0 to the last row.
        EXPECT_EQ(sections[i].startRow % kShippedTempo.rowsPerBar(), 0) << sections[i].name;
        if (i > 0) {
            EXPECT_EQ(sections[i].startRow, sections[i - 1].endRow) << sections[i].name;
        }
        // insert reports false for a name already present. Names must be unique because
        // sectionNamed returns the first match.
        EXPECT_TRUE(names.insert(sections[i].name).second) << "duplicate " << sections[i].name;
    }
    for (const char* expected : {"intro", "breakdown", "finale", "end"})
        EXPECT_EQ(names.count(expected), 1u) << expected;
}

// At 145 * 8 / 60 = 19.33 rows a second, the limits correspond to about 2320 and 3480 rows.
TEST(SynthSong, LastsBetweenTwoAndThreeMinutes) {
    const double seconds = static_cast<double>(rowToFrame(songLengthRows())) / kSampleRate;
    EXPECT_GE(seconds, 120.0);
    EXPECT_LE(seconds, 180.0);
    // 145 BPM, 8 rows a beat, by the clock's 19.333334 rows a second: each
    // note starts where the player's clock counts its row.
    EXPECT_NEAR(rowToSeconds(8), 60.0 / 145.0, 1e-7);
    // The rate is a float widened to double, not the exact 145 * 8 / 60. That is why the
    // comparison with 60/145 above allows 1e-7 while this one is exact.
    EXPECT_EQ(rowToSeconds(8), 8.0 / static_cast<double>(19.333334f));
    EXPECT_EQ(rowToFrame(0), 0);
    // Rounding up keeps a last, partly filled frame inside the song.
    EXPECT_EQ(rowToFrame(songLengthRows()), static_cast<int64_t>(std::ceil(songLengthRows() * kSamplesPerRow)));
}

TEST(SynthSong, EventsAreSortedInsideTheSongAndUseEveryPart) {
    const std::vector<NoteEvent> events = songEvents();
    ASSERT_FALSE(events.empty());
    std::set<Voice> voices;
    for (size_t i = 0; i < events.size(); ++i) {
        const NoteEvent& event = events[i];
        voices.insert(event.voice);
        EXPECT_GE(event.row, 0.0);
        // The end of the note counts, not just its start: a note may stop on the final row but not
        // run past it.
        EXPECT_LE(event.row + event.lengthRows, songLengthRows());
        EXPECT_GT(event.lengthRows, 0.0);
        EXPECT_GT(event.velocity, 0.0f);
        EXPECT_LE(event.velocity, 1.0f);
        if (i > 0) {
            // Equal rows are allowed, as several voices can start together.
            EXPECT_LE(events[i - 1].row, event.row);
        }
        // Relies on the order of the Voice enum: percussion and the riser come before Bass,
        // pitched voices from Bass on. A new unpitched voice added after Bass would be held to the
        // note range below, which runs from c1 (24) to c7 (96).
        const bool pitched = event.voice >= Voice::Bass;
        if (pitched) {
            EXPECT_GE(event.note, 24.0f);
            EXPECT_LE(event.note, 96.0f);
        }
    }
    for (Voice voice : {Voice::Kick, Voice::Clap, Voice::Snare, Voice::ClosedHat, Voice::OpenHat, Voice::Crash,
                        Voice::Riser, Voice::Bass, Voice::Pad, Voice::Stab, Voice::Pluck, Voice::Lead, Voice::Bell})
        EXPECT_EQ(voices.count(voice), 1u) << "voice " << static_cast<int>(voice) << " never plays";
}

TEST(SynthSong, DrumsOnlyWhereTheArrangementHasThem) {
    const Section& breakdown = sectionNamed("breakdown");
    const Section& main = sectionNamed("main");
    int kicksInBreakdown = 0, kicksInMain = 0;
    for (const NoteEvent& event : songEvents()) {
        if (event.voice != Voice::Kick) continue;
        // Section ranges are half open, so a kick exactly on endRow belongs to the next section.
        if (event.row >= breakdown.startRow && event.row < breakdown.endRow) ++kicksInBreakdown;
        if (event.row >= main.startRow && event.row < main.endRow) ++kicksInMain;
    }
    EXPECT_EQ(kicksInBreakdown, 0);
    EXPECT_EQ(kicksInMain, (main.endRow - main.startRow) / kShippedTempo.rowsPerBeat);  // four to the floor
}

// The number is 12 * (octave + 1) plus the semitone above c, so a4 is 60 + 9 = 69 and bb3 is 48 +
// 10 = 58, its second 'b' being the flat sign. A missing octave, a second octave digit or an
// unknown letter gives -1.
TEST(SynthSong, ParsesNoteNames) {
    const struct {
        const char* text;
        int note;
    } cases[] = {{"a4", 69}, {"c4", 60}, {"C4", 60}, {"c#5", 73}, {"bb3", 58}, {"b4", 71}, {"e1", 28},
                 {"h4", -1}, {"a", -1},  {"-", -1},  {".", -1},   {"a44", -1}, {"c#", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(parseNoteName(c.text), c.note) << c.text;
}

// -- voices ------------------------------------------------------------------

TEST(SynthVoices, EverySoundIsFiniteAudibleAndEndsQuietly) {
    // The lambdas below capture this by reference, so it must stay alive until the loop has run.
    // Note 57 is a3, held for 0.3 seconds.
    NoteSpec spec;
    spec.note = 57.0f;
    spec.gateSeconds = 0.3;
    const struct {
        const char* name;
        std::function<StereoBuffer()> render;
    } voices[] = {
        {"kick", [] { return renderKick(1.0f); }},
        {"snare", [] { return renderSnare(1.0f, 3); }},
        {"clap", [] { return renderClap(1.0f, 3); }},
        {"hat", [] { return renderHat(1.0f, false, 3); }},
        {"open hat", [] { return renderHat(1.0f, true, 3); }},
        {"crash", [] { return renderCrash(1.0f, 3); }},
        {"riser", [] { return renderRiser(1.0, 1.0f, 3); }},
        {"bass", [&] { return renderBass(spec); }},
        {"pad", [&] { return renderPad(spec, false); }},
        {"stab", [&] { return renderPad(spec, true); }},
        {"pluck", [&] { return renderPluck(spec); }},
        {"lead", [&] { return renderLead(spec); }},
        {"bell", [&] { return renderBell(spec); }},
    };
    for (const auto& voice : voices) {
        const StereoBuffer sound = voice.render();
        // Fatal, because the division by frames() and the back() calls below need a non-empty
        // sound.
        ASSERT_GT(sound.frames(), 100u) << voice.name;
        ASSERT_EQ(sound.left.size(), sound.right.size()) << voice.name;
        double energy = 0.0;
        float peak = 0.0f;
        for (size_t i = 0; i < sound.frames(); ++i) {
            ASSERT_TRUE(std::isfinite(sound.left[i]) && std::isfinite(sound.right[i])) << voice.name << " at " << i;
            energy += sound.left[i] * sound.left[i] + sound.right[i] * sound.right[i];
            peak = std::max(peak, std::max(std::fabs(sound.left[i]), std::fabs(sound.right[i])));
        }
        // The energy is summed over both channels but divided by frames, so this is twice the mean
        // square of a sample.
        EXPECT_GT(energy / sound.frames(), 1e-5) << voice.name << " is silent";
        EXPECT_LT(peak, 2.0f) << voice.name;
        const float tail = std::max(std::fabs(sound.left.back()), std::fabs(sound.right.back()));
        // The last sample is compared with the sound's own peak: below one hundredth of it, 40 dB
        // down, the cut to zero does not stand out.
        EXPECT_LT(tail, 0.01f * peak) << voice.name << " stops with a click";
    }
}

// The last argument seeds the noise. Equal seeds must give identical samples, or a repeated render
// of the song could not match byte for byte.
TEST(SynthVoices, SameSeedSameSoundOtherSeedOtherNoise) {
    const StereoBuffer a = renderClap(1.0f, 11), b = renderClap(1.0f, 11), c = renderClap(1.0f, 12);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NE(a.left, c.left);
}

// -- rendering ---------------------------------------------------------------

struct LevelStats {
    // In 16-bit units, unlike the means and RMS, which are fractions of full scale.
    int peak = 0;
    double meanLeft = 0.0, meanRight = 0.0, rms = 0.0;
    bool channelsDiffer = false;
    // Counted in frames; a frame counts when either channel is at a limit. Runs of such frames are
    // the mark of clipping.
    int longestFullScaleRun = 0;
};

// Expects interleaved left and right samples, at least one frame of them: with none, the divisions
// by the frame count would give NaN.
LevelStats measure(const std::vector<int16_t>& interleaved) {
    LevelStats stats;
    double sumLeft = 0.0, sumRight = 0.0, squares = 0.0;
    int run = 0;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        // Widened to int so that abs(-32768) is 32768 instead of overflowing 16 bits.
        const int left = interleaved[i], right = interleaved[i + 1];
        stats.peak = std::max({stats.peak, std::abs(left), std::abs(right)});
        sumLeft += left;
        sumRight += right;
        squares += static_cast<double>(left) * left + static_cast<double>(right) * right;
        stats.channelsDiffer = stats.channelsDiffer || left != right;
        const bool full = left >= 32767 || left <= -32768 || right >= 32767 || right <= -32768;
        run = full ? run + 1 : 0;
        stats.longestFullScaleRun = std::max(stats.longestFullScaleRun, run);
    }
    const double frames = static_cast<double>(interleaved.size() / 2);
    stats.meanLeft = sumLeft / frames / 32768.0;
    stats.meanRight = sumRight / frames / 32768.0;
    // Each frame added two squares, hence the division by twice the frame count.
    stats.rms = std::sqrt(squares / (2.0 * frames)) / 32768.0;
    return stats;
}

TEST(SynthRender, SameRangeGivesTheSameBytes) {
    RenderOptions options;
    options.endRow = 64;
    const RenderResult first = renderSong(options);
    const RenderResult second = renderSong(options);
    // The default start is the song's beginning, so the frame count equals the frame of row 64
    // itself.
    EXPECT_EQ(first.frames, rowToFrame(64));
    ASSERT_EQ(first.interleaved.size(), static_cast<size_t>(first.frames) * 2);
    EXPECT_EQ(encodeWav(first.interleaved, kSampleRate, 2), encodeWav(second.interleaved, kSampleRate, 2));
}

TEST(SynthRender, LoudestPartStaysBelowFullScaleWithoutOffset) {
    // The first two bars of the finale: every part plays.
    const Section& finale = sectionNamed("finale");
    RenderOptions options;
    options.startRow = finale.startRow;
    options.endRow = finale.startRow + 2 * kShippedTempo.rowsPerBar();
    const RenderResult result = renderSong(options);
    // The length is the difference of two rounded frame positions, not the rounded length of the
    // range. That way neighbouring ranges join without a missing or doubled frame.
    EXPECT_EQ(result.frames, rowToFrame(options.endRow) - rowToFrame(options.startRow));
    const LevelStats stats = measure(result.interleaved);
    EXPECT_EQ(stats.longestFullScaleRun, 0);
    // 32768 * 10^(-1/20) is about 29204.5, rounded up here. The lower limit of 25000, about -2.3
    // dBFS, makes sure the level is actually used.
    EXPECT_LE(stats.peak, 29205);  // -1 dBFS
    EXPECT_GT(stats.peak, 25000);
    EXPECT_GT(stats.rms, 0.1);  // not buried: louder than -20 dBFS
    // The mean is the constant offset of the channel; 0.002 of full scale is about 65 steps of a
    // 16-bit sample.
    EXPECT_LT(std::fabs(stats.meanLeft), 0.002);
    EXPECT_LT(std::fabs(stats.meanRight), 0.002);
    EXPECT_TRUE(stats.channelsDiffer);  // stereo, not two copies of mono
}

TEST(SynthRender, SongEndsWithAHitThatDiesAwayToSilence) {
    const Section& end = sectionNamed("end");
    RenderOptions options;
    // endRow keeps its default, which lets the render run on to the end of the song.
    options.startRow = end.startRow;
    const RenderResult result = renderSong(options);
    // With more than a second of sound, the two windows of a tenth of a second below fit in the
    // buffer and do not overlap.
    ASSERT_GT(result.frames, kSampleRate);
    const std::vector<int16_t>& s = result.interleaved;
    // Counted in samples, two for each frame. An even number keeps both windows starting on a left
    // sample, as measure expects.
    const size_t tenth = static_cast<size_t>(kSampleRate / 10) * 2;
    const LevelStats hit = measure(std::vector<int16_t>(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(tenth)));
    const LevelStats last = measure(std::vector<int16_t>(s.end() - static_cast<std::ptrdiff_t>(tenth), s.end()));
    EXPECT_GT(hit.rms, 0.05);
    // 200 of 32768 is about -44 dBFS. The very last frame must be exactly zero in both channels,
    // so that playback stops without a step.
    EXPECT_LT(last.peak, 200);
    EXPECT_EQ(s[s.size() - 1], 0);
    EXPECT_EQ(s[s.size() - 2], 0);
}

// -- WAV ---------------------------------------------------------------------

TEST(SynthWav, HeaderDescribesSixteenBitStereoAt44100) {
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    const std::vector<uint8_t> bytes = encodeWav(samples, 44100, 2);
    // The header is 12 bytes of RIFF and WAVE, 8 + 16 of the fmt chunk and 8 to open the data
    // chunk: 44 in all.
    ASSERT_EQ(bytes.size(), 44u + samples.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // A RIFF size leaves out the tag and the size field itself, 8 bytes.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1u);  // PCM
    EXPECT_EQ(le16(bytes, 22), 2u);
    EXPECT_EQ(le32(bytes, 24), 44100u);
    // Bytes per second: 44100 frames of 2 channels with 2 bytes each. The field at 32 is the size
    // of one such frame.
    EXPECT_EQ(le32(bytes, 28), 44100u * 4);
    EXPECT_EQ(le16(bytes, 32), 4u);
    EXPECT_EQ(le16(bytes, 34), 16u);
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    EXPECT_EQ(le32(bytes, 40), samples.size() * 2);
    // The fifth sample, -32768, is stored in two's complement as 0x8000, low byte first.
    EXPECT_EQ(le16(bytes, 44 + 2 * 4), 0xFFFFu & static_cast<uint16_t>(-32768 + 65536));

    DecodedMusic music;
    std::string error;
    ASSERT_TRUE(decodeMusic(bytes.data(), bytes.size(), music, error)) << error;
    EXPECT_EQ(music.info.sampleRate, 44100);
    EXPECT_EQ(music.info.channels, 2);
    EXPECT_EQ(music.samples, asFloats(samples));
}

TEST(SynthWav, DecodeSkipsUnknownChunksAndRejectsBadFiles) {
    std::vector<uint8_t> bytes = encodeWav({5, -5}, 22050, 1);
    // A three-byte "LIST" chunk (padded to four) between fmt and data.
    const uint8_t extra[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Byte 36 is where the data chunk begins. The RIFF size at byte 4 is left unchanged and is now
    // 12 short, so the decoder has to cope with that as well as step over the odd-sized chunk and
    // its padding byte.
    bytes.insert(bytes.begin() + 36, std::begin(extra), std::end(extra));
    DecodedMusic music;
    std::string error;
    ASSERT_TRUE(decodeMusic(bytes.data(), bytes.size(), music, error)) << error;
    EXPECT_EQ(music.samples, asFloats({5, -5}));

    const std::vector<uint8_t> good = encodeWav({1, 2}, 44100, 2);
    std::vector<uint8_t> twelveBit = good;
    // Byte 34 is the low byte of the bits per sample.
    twelveBit[34] = 12;
    std::vector<uint8_t> noRiff = good;
    noRiff[0] = 'X';
    // Thirty bytes end inside the fmt chunk, which fills bytes 20 to 35.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 30);
    for (const auto& bad : {twelveBit, noRiff, cut, std::vector<uint8_t>{}}) {
        // Emptied for each file, so a message left by the previous one cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(decodeMusic(bad.data(), bad.size(), music, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SynthWav, WritesAndReadsBackAFile) {
    const std::string path = ::testing::TempDir() + "synth_test_roundtrip.wav";
    const std::vector<int16_t> samples = {100, -100, 200, -200};
    std::string error;
    ASSERT_TRUE(writeWavFile(path, samples, 44100, 2, error)) << error;
    DecodedMusic music;
    ASSERT_TRUE(decodeMusicFile(path, music, error)) << error;
    EXPECT_EQ(music.samples, asFloats(samples));
    std::remove(path.c_str());
    // The folder does not exist, so opening the file fails; the caller gets false and a message.
    EXPECT_FALSE(writeWavFile("/nonexistent-dir/x.wav", samples, 44100, 2, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

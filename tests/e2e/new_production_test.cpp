// quillmoth_studio --new as an author runs it: from a song, a production that
// the studio builds and the capture draws moving with the song's beat, its
// tempo estimated into res/production.conf; and every refusal leaves the
// folders as they were.
#include "studio/new_production.h"
#include "demo/production.h"
#include "e2e_support.h"
#include "music/wav_file.h"
#include "unit/capture_media_decode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kStudio = QUILLMOTH_STUDIO_EXE;
constexpr double kClickTempo = 125.0;  // a beat every 0.48 s: 12 frames at 25 fps

// Clicks on every beat: a thump and a tick, mono at 44.1 kHz.
void writeClicks(const std::string& path, double seconds) {
    const int rate = 44100;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate), 0);
    const double beat = 60.0 / kClickTempo;
    for (int n = 0; n * beat < seconds; ++n) {
        const size_t first = static_cast<size_t>(std::lround((0.05 + n * beat) * rate));
        for (size_t i = 0; i < static_cast<size_t>(0.15 * rate) && first + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double thump = std::exp(-t / 0.05) * std::sin(2.0 * M_PI * 60.0 * t);
            const double tick = std::exp(-t / 0.004) * std::sin(2.0 * M_PI * 3000.0 * t);
            samples[first + i] = static_cast<int16_t>(20000.0 * (0.7 * thump + 0.3 * tick));
        }
    }
    std::string error;
    ASSERT_TRUE(writeWavFile(path, samples, rate, 1, error)) << error;
}

// The shipped files a new production takes, copied from this repository's
// res/ into `root`'s, as a release folder holds them.
void copyShippedFiles(const std::string& root) {
    const fs::path from = fs::path(QUILLMOTH_SOURCE_DIR) / "res/shader";
    const fs::path to = fs::path(root) / "res/shader";
    fs::create_directories(to);
    for (const char* file : {"basic_vert.glsl", "composite_frag.glsl", "render_quad_frag.glsl"})
        fs::copy_file(from / file, to / file);
    fs::copy(from / "lib", to / "lib", fs::copy_options::recursive);
}

RunResult studio(const std::string& workingDirectory, std::vector<std::string> arguments,
                 const std::string& program = kStudio) {
    RunOptions options;
    options.program = program;
    options.arguments = std::move(arguments);
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.timeoutSeconds = 120.0;
    return runQuillmoth(workingDirectory, options);
}

double meanLevel(const std::vector<uint8_t>& rgb) {
    double sum = 0.0;
    for (uint8_t value : rgb) sum += value;
    return rgb.empty() ? 0.0 : sum / rgb.size();
}

TEST(StudioNew, FromASongItMakesAProductionThatBuildsAndMovesWithTheBeat) {
    TempDir dir;
    const std::string work = dir.path() + "/work";
    copyShippedFiles(work);
    writeClicks(work + "/click track.wav", 12.0);

    const RunResult made = studio(work, {"--new", "garden", "--music", "click track.wav"});
    ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
    EXPECT_NE(made.out.find("Made click track in garden:\n"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("(estimated from the music)"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("  cd garden && "), std::string::npos) << made.out;
    EXPECT_EQ(made.err, "");

    // The estimate, read back as the programs read it, with the comment that
    // says where it came from.
    const std::string garden = work + "/garden";
    const std::string conf = readFile(garden + "/res/production.conf");
    EXPECT_NE(conf.find("# The tempo was estimated from res/click track.wav"), std::string::npos) << conf;
    const ProductionReading reading = parseProduction(conf);
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_NEAR(reading.production.tempo.beatsPerMinute, kClickTempo, 0.5) << conf;
    EXPECT_EQ(reading.production.name, "click track");
    EXPECT_EQ(reading.production.musicFile, "res/click track.wav");
    EXPECT_EQ(readFile(garden + "/res/click track.wav"), readFile(work + "/click track.wav"));
    for (const char* file : {"res/shader/basic_vert.glsl", "res/shader/lib/common.glsl", "res/rocket/demo.tracks",
                             "res/rocket/sync_pingScene.track", "res/rocket/sync_Composite-3ArFlash.track",
                             "res/rocket/sync_Pulse-3ArBeat.track", "res/rocket/sync_Bars-3ArBeat.track"})
        EXPECT_TRUE(fs::is_regular_file(garden + "/" + file)) << file;
    // Nothing else beside it: the temporary folder went into its place.
    std::vector<std::string> beside;
    for (const fs::directory_entry& entry : fs::directory_iterator(work)) beside.push_back(entry.path().filename());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"click track.wav", "garden", "res"}));

    const RunResult check = studio(garden, {"--check"});
    EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("check: 4 of 4 programs built"), std::string::npos) << check.out << check.err;

    // Drawn at 25 fps, a beat is 12 frames: just after each beat the pulse
    // (and on the bar the flash) is bright; two thirds into it, faded. Just
    // after: an estimate a hair slow puts the beat's own frame at its end.
    RunOptions capture;
    capture.program = QUILLMOTH_CAPTURE_EXE;
    capture.arguments = {"--out", "out/f.mkv", "--size", "64x36", "--fps", "25", "--frames", "0:32", "--no-audio"};
    capture.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    capture.timeoutSeconds = 120.0;
    const RunResult drawn = runQuillmoth(garden, capture);
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
    capture_test::DecodedMedia media;
    std::string error;
    ASSERT_TRUE(capture_test::decodeMedia(garden + "/out/f.mkv", media, error)) << error;
    ASSERT_EQ(media.frames.size(), 32u);
    for (int beat = 0; beat < 2; ++beat) {
        const double on = meanLevel(media.frames[beat * 12 + 1]);
        const double after = meanLevel(media.frames[beat * 12 + 8]);
        EXPECT_GT(on, 1.2 * after) << "beat " << beat << ": " << on << " against " << after;
        EXPECT_GT(after, 5.0) << "the scene draws between the beats too";
    }
}

TEST(StudioNew, AGivenTempoAndNameAreWrittenAsGiven) {
    TempDir dir;
    const std::string work = dir.path() + "/work";
    copyShippedFiles(work);
    writeClicks(work + "/song.wav", 6.0);
    fs::create_directories(work + "/empty");  // an empty folder may be made into one
    const RunResult made =
        studio(work, {"--new", "empty", "--music", "song.wav", "--tempo", "97.25", "--name", "Neon Garden"});
    ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
    const std::string conf = readFile(work + "/empty/res/production.conf");
    EXPECT_EQ(conf.find("estimated"), std::string::npos) << conf;
    const ProductionReading reading = parseProduction(conf);
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_EQ(reading.production.tempo.beatsPerMinute, 97.25);
    EXPECT_EQ(reading.production.name, "Neon Garden");
}

// Silence has no beat: the production still plays, at a stand-in tempo that
// the file and the output say is one.
TEST(StudioNew, ASongWithoutABeatGetsAStandInTempoSaidSo) {
    TempDir dir;
    const std::string work = dir.path() + "/work";
    copyShippedFiles(work);
    std::string error;
    ASSERT_TRUE(writeWavFile(work + "/hush.wav", std::vector<int16_t>(44100 * 8, 0), 44100, 1, error)) << error;
    const RunResult made = studio(work, {"--new", "hush", "--music", "hush.wav"});
    ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
    EXPECT_EQ(made.out.rfind("no steady beat found in hush.wav: the tempo is a stand-in, 120; ", 0), 0u) << made.out;
    const std::string conf = readFile(work + "/hush/res/production.conf");
    EXPECT_NE(conf.find("# No steady beat was found in res/hush.wav: this tempo is a stand-in;"), std::string::npos)
        << conf;
    const ProductionReading reading = parseProduction(conf);
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_EQ(reading.production.tempo.beatsPerMinute, 120.0);
}

// The shipped files beside the program, as in a release folder, when the
// current folder has none; none anywhere is refused.
TEST(StudioNew, TheShippedFilesComeFromBesideTheProgramOrItRefuses) {
    TempDir dir;
    const std::string release = dir.path() + "/release", bare = dir.path() + "/bare", work = dir.path() + "/work";
    copyShippedFiles(release);
    for (const std::string& folder : {release, bare}) {
        fs::create_directories(folder);
        fs::copy_file(kStudio, folder + "/quillmoth_studio");
    }
    fs::create_directories(work);
    writeClicks(work + "/song.wav", 6.0);

    const RunResult made = studio(work, {"--new", "a", "--music", "song.wav"}, release + "/quillmoth_studio");
    EXPECT_EQ(made.exitStatus, 0) << made.out << made.err;
    EXPECT_EQ(readFile(work + "/a/res/shader/composite_frag.glsl"),
              readFile(release + "/res/shader/composite_frag.glsl"));
    EXPECT_NE(made.out.find("cd a && " + release + "/quillmoth_studio\n"), std::string::npos) << made.out;

    const RunResult refused = studio(work, {"--new", "b", "--music", "song.wav"}, bare + "/quillmoth_studio");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find("can't find the shipped production's res/shader/"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(work + "/b"));
}

// The build stages the shipped files beside the studio, as a release folder
// has them: a studio copied with them makes a production from any folder,
// with neither the source tree nor the build folder in reach.
TEST(StudioNew, TheBuildStagesTheShippedFilesBesideTheStudio) {
    const fs::path built = fs::path(kStudio).parent_path();
    TempDir dir;
    const std::string copy = dir.path() + "/copy", work = dir.path() + "/work";
    fs::create_directories(copy);
    fs::create_directories(work);
    fs::copy_file(kStudio, copy + "/quillmoth_studio");
    std::vector<std::string> shipped;  // without a folder's trailing '/'
    for (const std::string& file : shippedFilesForNew()) {
        const bool folder = file.back() == '/';
        shipped.push_back(folder ? file.substr(0, file.size() - 1) : file);
        const fs::path staged = built / shipped.back();
        ASSERT_TRUE(folder ? fs::is_directory(staged) : fs::is_regular_file(staged)) << staged;
        fs::create_directories((fs::path(copy) / shipped.back()).parent_path());
        fs::copy(staged, fs::path(copy) / shipped.back(), fs::copy_options::recursive);
    }
    writeClicks(work + "/song.wav", 6.0);

    const RunResult made = studio(work, {"--new", "a", "--music", "song.wav"}, copy + "/quillmoth_studio");
    ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
    // As the source tree has them now: the staged copies follow it.
    for (const std::string& path : shipped) {
        const std::string source = std::string(QUILLMOTH_SOURCE_DIR) + "/" + path, taken = work + "/a/" + path;
        const bool folder = fs::is_directory(source);
        const std::vector<std::string> files = folder ? listFiles(source) : std::vector<std::string>{""};
        if (folder) {
            EXPECT_EQ(listFiles(taken), files) << path;
        }
        for (const std::string& file : files) {
            if (fs::is_directory(source + "/" + file)) continue;
            EXPECT_EQ(readFile(taken + (folder ? "/" + file : "")), readFile(source + (folder ? "/" + file : "")))
                << path << " " << file;
        }
    }
}

TEST(StudioNew, ARefusalChangesNothing) {
    TempDir dir;
    const std::string work = dir.path() + "/work";
    copyShippedFiles(work);
    writeClicks(work + "/song.wav", 6.0);
    writeFile(work + "/notes.ogg", "not a song, a text file named .ogg\n");
    writeFile(work + "/taken/keep.txt", "mine\n");
    ASSERT_EQ(mkfifo((work + "/res/shader/lib/pipe.glsl").c_str(), 0600), 0);  // can't be copied: fails mid-way

    const struct {
        std::vector<std::string> arguments;
        const char* error;  // what the one line says
    } cases[] = {
        {{"--new", "taken", "--music", "song.wav"}, "quillmoth_studio --new: taken exists and is not empty\n"},
        {{"--new", "song.wav", "--music", "song.wav"}, "quillmoth_studio --new: song.wav exists and is not a folder\n"},
        {{"--new", "g", "--music", "notes.ogg"}, "quillmoth_studio --new: notes.ogg: "},
        {{"--new", "g", "--music", "missing.wav"}, "quillmoth_studio --new: missing.wav: "},
        {{"--new", "g", "--music", "song.wav", "--tempo", "0"},
         "quillmoth_studio --new: --tempo '0' is not a tempo: a decimal number of beats per minute above 0 and at most "
         "999\n"},
        {{"--new", "g", "--music", "song.wav", "--tempo", "fast"}, "quillmoth_studio --new: --tempo 'fast' is not"},
        {{"--new", "g", "--music", "song.wav", "--name", "Take #2"},
         "quillmoth_studio --new: --name 'Take #2' has a '#', which starts a comment in res/production.conf\n"},
        {{"--new", "no/such/g", "--music", "song.wav"}, "quillmoth_studio --new: no/such/g: the folder it goes in, "},
        // Refused only once the copying has begun: the FIFO in lib/.
        {{"--new", "g", "--music", "song.wav"}, "quillmoth_studio --new: "},
    };
    const std::vector<std::string> before = listFiles(work);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const RunResult run = studio(work, c.arguments);
        EXPECT_EQ(run.exitStatus, 1) << c.error << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(listFiles(work), before) << c.error;
    }
    EXPECT_EQ(readFile(work + "/taken/keep.txt"), "mine\n");
}

}  // namespace

// The music clock against the real mixer on SDL's dummy audio driver, which
// consumes audio in real time without a sound card.
#include "music/music_clock.h"
#include "music/music_decoder.h"
#include "music/wav_file.h"

#include "support/alloc_counter.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// 16-bit stereo 44.1 kHz sine, as a RIFF WAVE file.
// A 440 Hz tone, 16-bit stereo at 44.1 kHz.
void writeSineWav(const std::string& path, double seconds) {
    const int rate = 44100;
    // Half a second makes 22050 frames, and twice as many samples for the two channels.
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // A peak of 8000 is about a quarter of the 16-bit range, so the cast can't overflow.
        const auto v = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
    std::string error;
    ASSERT_TRUE(writeWavFile(path, samples, rate, 2, error)) << error;
}

// How many times the mixer's device is open now; Mix_QuerySpec returns 0 when it is closed. The
// spec it fills in is not used.
int audioOpenCount() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    return Mix_QuerySpec(&frequency, &format, &channels);
}

// Polls `done` every few milliseconds for at most `limit`: a bound against a
// hang, not a timing expectation.
template <typename Done>
bool waitFor(Done done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    // The steady clock doesn't move when the system's time is set, so the limit keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is asked before the deadline, so it is tried at least once, and again
        // after the last sleep.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The two WAV files are written once and shared by the tests, which only read them. Each test
// makes its own clock, and TearDown checks that the device is closed again before the next one
// starts.
class MusicClockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps a driver already set in the environment; the dummy is just the
        // default. It has to be set before SDL's audio starts, which is when the driver is chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A failure is only printed here; SetUp then finds audio not started and fails each test.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            std::fprintf(stderr, "music tests: no audio: %s\n", SDL_GetError());
        }
        const std::string dir = ::testing::TempDir();
        // The process id keeps test binaries that run at the same time from writing over each
        // other's files.
        shortWav = new std::string(dir + "quillmoth_music_short_" + std::to_string(getpid()) + ".wav");
        longWav = new std::string(dir + "quillmoth_music_long_" + std::to_string(getpid()) + ".wav");
        writeSineWav(*shortWav, 0.5);
        writeSineWav(*longWav, 3.0);
    }
    static void TearDownTestSuite() {
        std::remove(shortWav->c_str());
        std::remove(longWav->c_str());
        delete shortWav;
        delete longWav;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void SetUp() override { ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u); }
    // By now the test body has returned and its local clock is gone, so a count above 0 is an open
    // without its close.
    void TearDown() override { EXPECT_EQ(audioOpenCount(), 0) << "a clock left the audio device open"; }

    // Made in SetUpTestSuite and deleted in TearDownTestSuite, so they hold a path only while the
    // suite runs.
    static std::string* shortWav;
    static std::string* longWav;
};

std::string* MusicClockTest::shortWav = nullptr;
std::string* MusicClockTest::longWav = nullptr;

TEST_F(MusicClockTest, InstanceIsOneObject) { EXPECT_EQ(&MusicClock::instance(), &MusicClock::instance()); }

TEST_F(MusicClockTest, OpenPrintsTheAudioLineAndStaysSilentUntilPlay) {
    MusicClock clock;
    // The time stamp from construction is the baseline: reading row and seconds before play must
    // leave it untouched.
    const int64_t constructed = clock.lastUpdate();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(clock.open(shortWav->c_str(), 145.0, 8));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Opened audio at 44100 Hz 16 bit stereo\n");
    EXPECT_EQ(clock.rowsPerSecond(), 19.333334f);
    EXPECT_EQ(audioOpenCount(), 1);

    EXPECT_FALSE(clock.isPlaying());
    EXPECT_EQ(clock.currentRow(), 0.0);
    EXPECT_EQ(clock.currentSeconds(), 0.0);
    EXPECT_EQ(clock.lastUpdate(), constructed) << "no update while stopped";
    clock.close();
}

TEST_F(MusicClockTest, MissingFileReportsAndClosesTheDeviceAgain) {
    MusicClock clock;
    const std::string path = ::testing::TempDir() + "quillmoth_no_such_music.wav";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(clock.open(path.c_str(), 145.0, 8));
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The audio line is printed even though the open fails, so the device is opened before the
    // file is looked at and has to be closed again on this path.
    EXPECT_EQ(out, "Opened audio at 44100 Hz 16 bit stereo\n");
    const std::string first = "Failed to open music from " + path + "\n";
    // Stops the test on a mismatch, as the substr below would throw if the output were shorter
    // than the first line.
    ASSERT_EQ(err.substr(0, first.size()), first);
    const std::string second = err.substr(first.size());
    EXPECT_GT(second.size(), 1u) << "the mixer's error text follows";
    EXPECT_EQ(second.back(), '\n');
    // The first line break found is also the last character, so the error text takes a single
    // line.
    EXPECT_EQ(second.find('\n'), second.size() - 1) << "exactly two lines";
    EXPECT_EQ(audioOpenCount(), 0);
    EXPECT_EQ(clock.rowsPerSecond(), 0.0f);
    EXPECT_FALSE(clock.isPlaying());
}

// Opening either path blindly would go wrong in its own way: the FIFO has no writer, so an open
// could wait for good, and /dev/zero has no end to read up to.
TEST_F(MusicClockTest, AFifoOrDeviceAtTheMusicPathFailsAtOnceNamingFileAndReason) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fifo = dir.path() + "/fifo.wav";
    const std::string device = dir.path() + "/zero.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The path is a link with an ordinary music name, so the kind has to come from what it leads
    // to.
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    alarm(60);  // an open that waits ends the binary instead of hanging it
    for (const Case& c :
         {Case{fifo, "is a FIFO, not a regular file"}, Case{device, "is a character device, not a regular file"}}) {
        // Exact seeking on or off must make no difference to the refusal or its wording.
        for (const bool exactSeeks : {false, true}) {
            MusicClock clock;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(clock.open(c.path.c_str(), 145.0, 8, exactSeeks));
            std::fflush(stdout);
            std::fflush(stderr);
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(out, "Opened audio at 44100 Hz 16 bit stereo\n");
            EXPECT_EQ(err, "Failed to open music from " + c.path + "\n" + c.path + " " + c.reason + "\n");
            EXPECT_EQ(audioOpenCount(), 0);
            EXPECT_FALSE(clock.isPlaying());
        }
    }
    // Cancels the alarm, which would otherwise end the whole binary during a later test.
    alarm(0);
}

TEST_F(MusicClockTest, PlayAdvancesThePosition) {
    MusicClock clock;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(clock.open(longWav->c_str(), 145.0, 8));
    testing::internal::GetCapturedStdout();
    const int64_t before = clock.lastUpdate();
    clock.play();
    EXPECT_TRUE(clock.isPlaying());
    // The dummy driver consumes audio in real time, so the first step forward comes a little after
    // play; the test waits for it and expects no fixed delay.
    EXPECT_TRUE(waitFor([&] { return clock.currentSeconds() > 0.0; }));
    EXPECT_GT(clock.lastUpdate(), before);
    const double seconds = clock.currentSeconds();
    EXPECT_TRUE(waitFor([&] { return clock.currentSeconds() > seconds; }));
    // Taken after the clock has begun to move, so the 100 frames below cover the updating path,
    // not a stopped clock.
    const size_t allocations = allocationCount();
    for (int frame = 0; frame < 100; ++frame) {
        clock.currentRow();
        clock.currentSeconds();
        clock.isPlaying();
    }
    EXPECT_EQ(allocationCount(), allocations) << "per-frame calls allocate";
    // The row is the smoothed position just updated, in rows.
    const double row = clock.currentRow();
    // position() has to hand back what currentRow() has just stored. If it made an update of its
    // own, the two would drift apart.
    EXPECT_DOUBLE_EQ(row, static_cast<double>(19.333334f) * clock.position());
    clock.close();
    EXPECT_FALSE(clock.isPlaying());
}

TEST_F(MusicClockTest, AfterTheMusicEndsThePositionStays) {
    MusicClock clock;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(clock.open(shortWav->c_str(), 145.0, 8));
    testing::internal::GetCapturedStdout();
    clock.play();
    // currentRow is called in each round so that the clock keeps following the music up to its
    // end.
    ASSERT_TRUE(waitFor([&] {
        clock.currentRow();
        return !clock.isPlaying();
    }));
    const double row = clock.currentRow();
    const double seconds = clock.currentSeconds();
    const int64_t last = clock.lastUpdate();
    EXPECT_GT(seconds, 0.0);
    // Long enough for a clock that still ran to show it. The checks below are exact, as a stopped
    // clock must not move at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clock.currentRow(), row);
    EXPECT_EQ(clock.currentSeconds(), seconds);
    EXPECT_EQ(clock.lastUpdate(), last);
    EXPECT_FALSE(clock.isPlaying());
    clock.close();
}

TEST_F(MusicClockTest, PlayResumesPausedMusicAndRestartsPlayingMusic) {
    MusicClock clock;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(clock.open(longWav->c_str(), 145.0, 8));
    testing::internal::GetCapturedStdout();
    clock.play();
    // Music that stops early ends the wait too, and the next line then tells that case from the
    // position being reached.
    ASSERT_TRUE(waitFor([&] { return clock.currentSeconds() > 0.2 || !Mix_PlayingMusic(); }));
    ASSERT_TRUE(Mix_PlayingMusic());

    // Paused through the mixer and not through the clock, so the clock has to learn of it from the
    // mixer's own state.
    Mix_PauseMusic();
    EXPECT_FALSE(clock.isPlaying());
    const double seconds = clock.currentSeconds();
    const int64_t last = clock.lastUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.currentSeconds(), seconds) << "paused: no update";
    EXPECT_EQ(clock.lastUpdate(), last);

    clock.play();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_TRUE(clock.isPlaying());
    const double resumedAt = clock.currentSeconds();
    EXPECT_GT(resumedAt, 0.2) << "resumed where it stopped, not from the start";

    clock.play();  // not paused: starts again from the beginning
    EXPECT_TRUE(clock.isPlaying());
    // The position has to fall below the place it resumed from. Smoothing may spread that fall
    // over several updates, so it is polled for.
    ASSERT_TRUE(waitFor([&] { return clock.currentSeconds() < resumedAt; }));
    clock.close();
}

TEST_F(MusicClockTest, SeekMovesMusicAndClockAtOnceAndPauseHoldsBoth) {
    MusicClock clock;
    testing::internal::CaptureStdout();
    // The last argument asks for exact seeks, which the landing between whole seconds below
    // depends on.
    ASSERT_TRUE(clock.open(longWav->c_str(), 145.0, 8, true));
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(clock.durationSeconds(), 3.0, 0.01);
    clock.play();
    ASSERT_TRUE(waitFor([&] { return clock.currentSeconds() > 0.0; }));

    // Paused, the clock stands exactly where it was put.
    clock.pause();
    EXPECT_FALSE(clock.isPlaying());
    ASSERT_TRUE(clock.seek(2.0));
    EXPECT_FALSE(clock.isPlaying()) << "a seek keeps the pause";
    // Exact equality: while paused the clock gives back the time it was told, with no smoothing
    // and no rounding to a frame.
    EXPECT_EQ(clock.currentSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(clock.currentRow(), 2.0 * static_cast<double>(19.333334f));
    EXPECT_NEAR(Mix_GetMusicPosition(nullptr), 2.0, 0.01) << "the music moved too";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.currentSeconds(), 2.0);

    // Between whole seconds too: the mixer alone would play from 1 s.
    ASSERT_TRUE(clock.seek(1.655));
    EXPECT_EQ(clock.currentSeconds(), 1.655);
    // 1.655 s is frame 72985.5 at 44.1 kHz, so the music can't stand exactly there. The mixer may
    // differ by up to one frame while the clock keeps the time as given.
    EXPECT_NEAR(Mix_GetMusicPosition(nullptr), 1.655, 1.0 / 44100.0);

    // Playing, the clock jumps back without passing through the old place.
    clock.play();
    // The jump goes from 1.655 s back to 0.5 s while playing. A blended position would start near
    // the old place, which the upper bound of 1.0 below rules out.
    ASSERT_TRUE(clock.seek(0.5));
    EXPECT_TRUE(clock.isPlaying());
    // The mixer counts in frames: its reading may sit a hair before the place.
    const double afterSeek = clock.currentSeconds();
    EXPECT_GT(afterSeek, 0.49);
    EXPECT_LT(afterSeek, 1.0) << "smoothing would have stayed near 2 s";
    clock.close();
}

TEST_F(MusicClockTest, SeekAfterTheEndPlaysAgainFromThere) {
    MusicClock clock;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(clock.open(shortWav->c_str(), 145.0, 8, true));
    testing::internal::GetCapturedStdout();
    clock.play();
    ASSERT_TRUE(waitFor([&] {
        clock.currentRow();
        return !clock.isPlaying();
    }));
    // The music has ended by itself here and was not paused, so the seek has to start it again.
    // From 0.25 s a quarter of a second is left to play.
    ASSERT_TRUE(clock.seek(0.25));
    EXPECT_TRUE(clock.isPlaying());
    EXPECT_GT(clock.currentSeconds(), 0.24);
    EXPECT_TRUE(waitFor([&] {
        clock.currentRow();
        return !clock.isPlaying();
    })) << "and plays to the end again";
    clock.close();
}

TEST_F(MusicClockTest, SeekWithoutMusicFails) {
    MusicClock clock;
    // No file was opened, so the seek must report failure and leave position and length at zero.
    EXPECT_FALSE(clock.seek(1.0));
    EXPECT_EQ(clock.currentSeconds(), 0.0);
    EXPECT_EQ(clock.durationSeconds(), 0.0);
}

}  // namespace

// A seek lands on the first frame at or after the time, in the file's own
// rate: the mixer's position (read while paused, so nothing plays past it)
// is that frame exactly. The installed mixer's FLAC reader reports its
// position by whole decoded blocks, so FLAC's landing is held by the
// truncation table of ExactSeek instead.
TEST_F(MusicClockTest, ASeekLandsOnTheFirstFrameAtOrAfterTheTimeInEveryFormat) {
    struct Case {
        const char* file;
        int rate;
    };
    const Case cases[] = {
        {"tone24_48k.wav", 48000},
        {"tone16_44k.wav", 44100},
        {"tone_48k.ogg", 48000},
        {"tone_44k.mp3", 44100},
    };
    // Row times at 145 and 127.5 BPM: none is a whole frame at these rates.
    std::vector<double> times = {7.0 / (127.5 * 4 / 60), 0.5 + 1.0 / 3 / 48000};
    // Rows 1, 4 and so on up to 25, which is 1.29 s in. Row 1 falls at 0.0517 s: that is frame
    // 2281.03 at 44.1 kHz, so the seek must land on 2282. The first two times, 0.82 s and then
    // just past 0.5 s, make the seeks go backwards as well.
    for (int row = 1; row < 28; row += 3) times.push_back(row / (145.0 * 8 / 60));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MusicClock clock;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(clock.open((std::string(QUILLMOTH_TEST_MUSIC_DIR) + "/" + c.file).c_str(), 145.0, 8, true));
        testing::internal::GetCapturedStdout();
        // Play starts the music so that there is something to seek in, and the pause then holds it
        // still while the position is read.
        clock.play();
        clock.pause();
        for (double seconds : times) {
            ASSERT_TRUE(clock.seek(seconds)) << Mix_GetError();
            // The mixer answers in seconds; times the file's rate that is a frame number. The
            // tolerance below, a millionth of a frame, allows for rounding and not for a
            // neighbouring frame.
            const double frame = Mix_GetMusicPosition(nullptr) * c.rate;
            EXPECT_NEAR(frame, static_cast<double>(firstFrameAtOrAfter(seconds, c.rate)), 1e-6) << seconds << " s";
        }
        clock.close();
    }
}

/*
 * Turns the command line into a CaptureOptions and converts between frame counts, seconds and
 * progress text. parseCaptureOptions and captureUsage both build their parser through define(), so
 * the help text and the accepted options come from one table. Parsing runs in two steps: the
 * parser fills the struct option by option, then the rules that span several options are checked
 * once all of them are known. The frame and time helpers keep no state, so their results depend on
 * their arguments alone.
 */
#include "capture/capture_options.h"

#include "cli/parser.h"
#include "cli/values.h"
#include "music/tempo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace capture {

namespace {

const char* const kAbout =
    "   or: quillmoth_capture --join OUT SEGMENT...\n"
    "Renders the production in ./res to a video, frame by frame: frame n shows the time n / fps.\n";

// "A:B", "A:" (to the end) or ":B" (from 0).
bool readRange(const std::string& text, int64_t& first, int64_t& end) {
    // The missing side keeps its default: "100:200" gives 100 and 200, "100:" gives 100 and -1,
    // ":200" gives 0 and 200. An end of -1 is what CaptureOptions reads as the end of the music.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string a = text.substr(0, colon);
    const std::string b = text.substr(colon + 1);
    long long av = 0, bv = -1;
    const long long most = std::numeric_limits<int32_t>::max();
    if (!a.empty() && !cli::readWholeNumber(a, 0, most, av)) return false;
    if (!b.empty() && !cli::readWholeNumber(b, 1, most, bv)) return false;
    if (a.empty() && b.empty()) return false;
    // The end is exclusive, so "5:5" would hold no frame and is refused. An open end is still -1
    // here and skips the test.
    if (bv >= 0 && bv <= av) return false;
    // Both results are written only after every check has passed, so refused text leaves the
    // caller's range as it was.
    first = av;
    end = bv;
    return true;
}

bool readInt(const std::string& text, int low, int high, int& value) {
    // The number is read in the wider type and narrowed only once it is accepted; the bounds are
    // ints themselves, so the cast loses nothing.
    long long number = 0;
    if (!cli::readWholeNumber(text, low, high, number)) return false;
    value = static_cast<int>(number);
    return true;
}

const int kPartyFps = 30;
// Parties play what the H.264 Main profile at level 4.1 allows: at most 8192
// macroblocks (16x16) a frame, 1920x1080 among them.
const long kLevel41MaxMacroblocks = 8192;
// A party's copy is kept at least as good as the default one.
const int kPartyWorstCrf = 18;

bool endsWithMp4(const std::string& path) {
    // Without this test a shorter path would make the unsigned size() - 4 wrap round to a huge
    // offset, and substr would throw.
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The cast to unsigned char matters for non-ASCII paths: tolower is undefined for negative
    // values other than EOF.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".mp4";
}

// The rules --party adds, once every option is read (so their order does not
// matter).
bool applyParty(CaptureOptions& options, bool outGiven, bool fpsGiven, std::string& error) {
    // Checks run in order and the first failure decides the message. By then out or fps may
    // already have been replaced, so the options are usable only when this returns true.
    if (options.join) {
        error = "--party renders a video; it does not go with --join";
        return false;
    }
    // The struct already holds a default path, so its value can't show whether --out was typed;
    // hence the separate flag. The same goes for fpsGiven, which lets the default 60 become 30
    // silently while an explicit 60 is an error.
    if (!outGiven) options.out = kPartyOut;
    if (!endsWithMp4(options.out)) {
        error = "--party writes an .mp4 (H.264 + AAC), not '" + options.out + "'";
        return false;
    }
    if (fpsGiven && options.fps != kPartyFps) {
        error = "--party is " + std::to_string(kPartyFps) + " fps; --fps " + std::to_string(options.fps) +
                " does not go with it";
        return false;
    }
    options.fps = kPartyFps;
    if (options.noAudio) {
        error = "--party keeps the music; --no-audio does not go with it";
        return false;
    }
    if (options.crf > kPartyWorstCrf) {
        error = "--party keeps --crf at " + std::to_string(kPartyWorstCrf) + " or better (lower); got " +
                std::to_string(options.crf);
        return false;
    }
    // Partly covered macroblocks count as whole ones, so each side is rounded up. 1920x1080 gives
    // 120 * 68 = 8160, and 2048x1024 gives 128 * 64 = 8192, exactly the limit.
    const long macroblocks = static_cast<long>((options.width + 15) / 16) * ((options.height + 15) / 16);
    if (macroblocks > kLevel41MaxMacroblocks) {
        error = "--party is H.264 level 4.1, at most 1920x1080 or 2048x1024; --size " + std::to_string(options.width) +
                "x" + std::to_string(options.height) + " is larger";
        return false;
    }
    return true;
}

// The callbacks and bindings keep references to o and joinOut, so both must stay alive for as long
// as app is used.
void define(CLI::App& app, CaptureOptions& o, std::string& joinOut) {
    cli::setUp(app);
    cli::addValue(app, "--out", "PATH",
                  "output (default out/quillmoth.mp4): .mp4 is H.264 + AAC, .mkv is lossless\n"
                  "FFV1 + FLAC, a pattern such as out/frames/%05d.png is one PNG per frame",
                  "a path", [&o](const std::string& value) {
                      o.out = value;
                      return !value.empty();
                  });
    cli::addSize(app, "picture size (default 1920x1080)", o.width, o.height);
    cli::addValue(app, "--fps", "N", "frames per second (default 60)", "a whole number from 1 to 240",
                  [&o](const std::string& value) { return readInt(value, 1, 240, o.fps); });
    cli::addValue(app, "--frames", "A:B", "frames A to B-1 (default: 0 to the end of the music); A: or :B",
                  "A:B with 0 <= A < B, or A: or :B",
                  [&o](const std::string& value) { return readRange(value, o.firstFrame, o.endFrame); });
    cli::addValue(app, "--crf", "N", "H.264 quality for .mp4, 0 (lossless) to 51 (default 18)",
                  "a whole number from 0 to 51", [&o](const std::string& value) {
                      // Noted separately because an explicit --crf 18 leaves the same number as
                      // the default.
                      o.crfGiven = true;
                      return readInt(value, 0, 51, o.crf);
                  });
    app.add_flag("--no-audio", o.noAudio, "video only (segments to be joined)");
    app.add_flag("--party", o.party,
                 "what a demo party asks beside an entry: an .mp4 (default\n"
                 "out/quillmoth-party.mp4), 1920x1080 (or --size up to level 4.1), 30 fps,\n"
                 "H.264 Main profile level 4.1, yuv420p, crf 18 (or lower), AAC stereo 192 kb/s");
    // OUT goes to its own string so that it doesn't mix with --out while options are still being
    // read; parseCaptureOptions moves it into out afterwards.
    app.add_option("--join", joinOut,
                   "joins SEGMENTs rendered with --frames A:B --no-audio, in order, into OUT,\n"
                   "without re-encoding, and adds the music once")
        ->type_name("OUT");
    // Stray positional arguments land here even without --join, and parseCaptureOptions then
    // reports the first of them.
    app.add_option("SEGMENT", o.segments, "with --join: a segment to join");
}

}  // namespace

const char* const kPartyOut = "out/quillmoth-party.mp4";

bool parseCaptureOptions(int argc, char** argv, CaptureOptions& options, std::string& error) {
    CLI::App app(kAbout, "quillmoth_capture");
    std::string joinOut;
    define(app, options, joinOut);
    cli::read(app, argc, argv, options);
    // A parse that has already failed keeps its own message, and a request for help or the version
    // isn't held to the rules below.
    if (options.valid && !options.help && !options.version) {
        options.join = app.count("--join") > 0;
        if (options.join) options.out = joinOut;
        if (!options.join && !options.segments.empty()) {
            options.valid = false;
            options.error = "unexpected argument '" + options.segments.front() + "'";
        } else if (options.join && options.segments.empty()) {
            options.valid = false;
            options.error = "--join needs the output and at least one segment: --join OUT SEGMENT...";
        } else if (options.party) {
            options.valid = applyParty(options, app.count("--out") > 0, app.count("--fps") > 0, options.error);
        }
    }
    error = options.error;
    return options.valid;
}

std::string captureUsage(const char* program) {
    // The options and joinOut here are throwaway targets: define() needs something to bind to,
    // though nothing is parsed.
    CLI::App app(kAbout, program);
    CaptureOptions options;
    std::string joinOut;
    define(app, options, joinOut);
    return cli::usage(app);
}

int64_t framesForDuration(double seconds, int fps) {
    // Written as a negated comparison so that NaN gives 0 too, as zero and negative durations do.
    if (!(seconds > 0.0)) return 0;
    // A duration that is a whole number of frames up to rounding noise (a
    // WAV's length in samples over its rate) shouldn't gain a frame.
    const double frames = seconds * fps;
    const double nearest = std::round(frames);
    // The tolerance grows with the count, as rounding error does. 0.07 s at 100 fps multiplies out
    // slightly above 7 and still gives 7, where ceil alone would give 8; 10.01 s at 60 fps is
    // 600.6 and gives 601.
    if (std::fabs(frames - nearest) < 1e-9 * std::max(1.0, frames)) return static_cast<int64_t>(nearest);
    return static_cast<int64_t>(std::ceil(frames));
}

// Dividing the frame number, instead of adding up steps, keeps rounding errors from building up
// over a long capture. The cast avoids integer division: frame 90 at 60 fps is 1.5 s.
double frameSeconds(int64_t frame, int fps) { return static_cast<double>(frame) / fps; }

double frameRow(int64_t frame, int fps, float rowsPerSecond) { return rowAt(rowsPerSecond, frameSeconds(frame, fps)); }

int64_t prerollFrames(int64_t firstFrame, int fps, double seconds) {
    const int64_t wanted = static_cast<int64_t>(std::ceil(seconds * fps));
    // Two seconds at 60 fps asks for 120 frames: a segment from frame 300 gets all 120, one from
    // frame 50 gets only the 50 that exist before it.
    return firstFrame < wanted ? firstFrame : wanted;
}

std::string formatDuration(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;
    // Truncation drops the fraction, so 59.9 gives "0:59". From 3600 up an hours field appears:
    // 3723 splits into 1, 62 % 60 = 2 and 3.
    const long long total = static_cast<long long>(seconds);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

std::string progressLine(int64_t done, int64_t total, double elapsedSeconds, bool bar) {
    // An empty job counts as complete, which also avoids dividing by zero.
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const double fps = elapsedSeconds > 0.0 ? static_cast<double>(done) / elapsedSeconds : 0.0;
    // The estimate uses the average speed since the start: 120 of 600 frames in 4 s is 30 fps, so
    // the remaining 480 need "0:16". Before the first frame there is no speed to go by, hence "?".
    const std::string eta = fps > 0.0 ? formatDuration(static_cast<double>(total - done) / fps) : "?";
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%lld/%lld frames  %5.1f%%  %.2f fps  elapsed %s  ETA %s",
                  static_cast<long long>(done), static_cast<long long>(total), 100.0 * fraction, fps,
                  formatDuration(elapsedSeconds).c_str(), eta.c_str());
    if (!bar) return numbers;
    const int width = 30;
    // Rounding down keeps the last cell empty until the work is complete; half done fills 15 of
    // the 30.
    const int filled = static_cast<int>(fraction * width);
    std::string line = "[";
    for (int i = 0; i < width; ++i) line += i < filled ? '#' : '.';
    line += "] ";
    return line + numbers;
}

}  // namespace capture

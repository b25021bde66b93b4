#include "capture/capture_options.h"

#include "music/clock_smoothing.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace capture {

namespace {

// A whole decimal number in [low, high], nothing else.
bool readInteger(const char* text, long long low, long long high, long long& value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || end == text || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool readSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    // 8192 is well past any encoder's and GL target's common limit.
    if (!readInteger(text.substr(0, x).c_str(), 16, 8192, w)) return false;
    if (!readInteger(text.substr(x + 1).c_str(), 16, 8192, h)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// "A:B", "A:" (to the end) or ":B" (from 0).
bool readRange(const std::string& text, int64_t& first, int64_t& end) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string a = text.substr(0, colon);
    const std::string b = text.substr(colon + 1);
    long long av = 0, bv = -1;
    const long long most = std::numeric_limits<int32_t>::max();
    if (!a.empty() && !readInteger(a.c_str(), 0, most, av)) return false;
    if (!b.empty() && !readInteger(b.c_str(), 1, most, bv)) return false;
    if (a.empty() && b.empty()) return false;
    if (bv >= 0 && bv <= av) return false;
    first = av;
    end = bv;
    return true;
}

// The word getopt_long just read, for a message about it.
std::string lastWord(int argc, char** argv) {
    const int at = optind - 1;
    return at > 0 && at < argc ? argv[at] : "?";
}

enum OptionId {
    kOut = 'o',
    kSize = 's',
    kFps = 'f',
    kFrames = 'n',
    kCrf = 'c',
    kHelp = 'h',
    kNoAudio = 1000,
    kJoin,
    kParty
};

const int kPartyFps = 30;
// Parties play what the H.264 Main profile at level 4.1 allows: at most 8192
// macroblocks (16x16) a frame, 1920x1080 among them.
const long kLevel41MaxMacroblocks = 8192;
// A party's copy is kept at least as good as the default one.
const int kPartyWorstCrf = 18;

bool endsWithMp4(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".mp4";
}

// The rules --party adds, once every option is read (so their order does not
// matter).
bool applyParty(CaptureOptions& options, bool outGiven, bool fpsGiven, std::string& error) {
    if (options.join) {
        error = "--party renders a video; it does not go with --join";
        return false;
    }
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
    const long macroblocks = static_cast<long>((options.width + 15) / 16) * ((options.height + 15) / 16);
    if (macroblocks > kLevel41MaxMacroblocks) {
        error = "--party is H.264 level 4.1, at most 1920x1080 or 2048x1024; --size " + std::to_string(options.width) +
                "x" + std::to_string(options.height) + " is larger";
        return false;
    }
    return true;
}

}  // namespace

const char* const kPartyOut = "out/quillmoth-party.mp4";

bool parseCaptureOptions(int argc, char** argv, CaptureOptions& options, std::string& error) {
    static const option kLong[] = {
        {"out", required_argument, nullptr, kOut},   {"size", required_argument, nullptr, kSize},
        {"fps", required_argument, nullptr, kFps},   {"frames", required_argument, nullptr, kFrames},
        {"crf", required_argument, nullptr, kCrf},   {"no-audio", no_argument, nullptr, kNoAudio},
        {"join", required_argument, nullptr, kJoin}, {"help", no_argument, nullptr, kHelp},
        {"party", no_argument, nullptr, kParty},     {nullptr, 0, nullptr, 0},
    };
    // getopt_long keeps its place in globals: start afresh for every call,
    // and report errors ourselves in one line.
    optind = 0;
    opterr = 0;
    bool outGiven = false, fpsGiven = false;
    for (;;) {
        const int id = getopt_long(argc, argv, "+:h", kLong, nullptr);
        if (id == -1) break;
        const std::string value = optarg ? optarg : "";
        long long number = 0;
        switch (id) {
        case kOut:
            if (value.empty()) {
                error = "--out needs a path";
                return false;
            }
            options.out = value;
            outGiven = true;
            break;
        case kSize:
            if (!readSize(value, options.width, options.height)) {
                error = "--size takes WIDTHxHEIGHT, each from 16 to 8192 (got '" + value + "')";
                return false;
            }
            break;
        case kFps:
            if (!readInteger(value.c_str(), 1, 240, number)) {
                error = "--fps takes a whole number from 1 to 240 (got '" + value + "')";
                return false;
            }
            options.fps = static_cast<int>(number);
            fpsGiven = true;
            break;
        case kFrames:
            if (!readRange(value, options.firstFrame, options.endFrame)) {
                error = "--frames takes A:B with 0 <= A < B, or A: or :B (got '" + value + "')";
                return false;
            }
            break;
        case kCrf:
            if (!readInteger(value.c_str(), 0, 51, number)) {
                error = "--crf takes a whole number from 0 to 51 (got '" + value + "')";
                return false;
            }
            options.crf = static_cast<int>(number);
            options.crfGiven = true;
            break;
        case kNoAudio: options.noAudio = true; break;
        case kJoin:
            options.join = true;
            options.out = value;
            break;
        case kParty: options.party = true; break;
        case kHelp: options.help = true; return true;
        case ':': error = "option '" + lastWord(argc, argv) + "' needs a value"; return false;
        default:
            if (optopt > 0 && optopt < 128 && std::isprint(optopt)) {
                error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
            } else {
                error = "unknown option '" + lastWord(argc, argv) + "'";
            }
            return false;
        }
    }
    for (int i = optind; i < argc; ++i) {
        if (!options.join) {
            error = std::string("unexpected argument '") + argv[i] + "'";
            return false;
        }
        options.segments.push_back(argv[i]);
    }
    if (options.join && options.segments.empty()) {
        error = "--join needs the output and at least one segment: --join OUT SEG...";
        return false;
    }
    return !options.party || applyParty(options, outGiven, fpsGiven, error);
}

std::string captureUsage(const char* program) {
    std::string text = "Usage: ";
    text += program;
    text +=
        " [options]\n"
        "       ";
    text += program;
    text +=
        " --join OUT SEGMENT...\n"
        "Renders the production in ./res to a video, frame by frame: frame n shows the time n / fps.\n"
        "\n"
        "  --out PATH      output (default out/quillmoth.mp4): .mp4 is H.264 + AAC, .mkv is lossless\n"
        "                  FFV1 + FLAC, a pattern such as out/frames/%05d.png is one PNG per frame\n"
        "  --size WxH      picture size (default 1920x1080)\n"
        "  --fps N         frames per second (default 60)\n"
        "  --frames A:B    frames A to B-1 (default: 0 to the end of the music); A: or :B\n"
        "  --crf N         H.264 quality for .mp4, 0 (lossless) to 51 (default 18)\n"
        "  --no-audio      video only (segments to be joined)\n"
        "  --party         what a demo party asks beside an entry: an .mp4 (default\n"
        "                  out/quillmoth-party.mp4), 1920x1080 (or --size up to level 4.1), 30 fps,\n"
        "                  H.264 Main profile level 4.1, yuv420p, crf 18 (or lower), AAC stereo 192 kb/s\n"
        "  --join OUT SEG  joins segments rendered with --frames A:B --no-audio, in order, without\n"
        "                  re-encoding, and adds the music once\n"
        "  --help          this text\n";
    return text;
}

int64_t framesForDuration(double seconds, int fps) {
    if (!(seconds > 0.0)) return 0;
    // A duration that is a whole number of frames up to rounding noise (a
    // WAV's length in samples over its rate) shouldn't gain a frame.
    const double frames = seconds * fps;
    const double nearest = std::round(frames);
    if (std::fabs(frames - nearest) < 1e-9 * std::max(1.0, frames)) return static_cast<int64_t>(nearest);
    return static_cast<int64_t>(std::ceil(frames));
}

double frameSeconds(int64_t frame, int fps) { return static_cast<double>(frame) / fps; }

double frameRow(int64_t frame, int fps, float rowsPerSecond) { return rowAt(rowsPerSecond, frameSeconds(frame, fps)); }

int64_t prerollFrames(int64_t firstFrame, int fps, double seconds) {
    const int64_t wanted = static_cast<int64_t>(std::ceil(seconds * fps));
    return firstFrame < wanted ? firstFrame : wanted;
}

std::string formatDuration(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;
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
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const double fps = elapsedSeconds > 0.0 ? static_cast<double>(done) / elapsedSeconds : 0.0;
    const std::string eta = fps > 0.0 ? formatDuration(static_cast<double>(total - done) / fps) : "?";
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%lld/%lld frames  %5.1f%%  %.2f fps  elapsed %s  ETA %s",
                  static_cast<long long>(done), static_cast<long long>(total), 100.0 * fraction, fps,
                  formatDuration(elapsedSeconds).c_str(), eta.c_str());
    if (!bar) return numbers;
    const int width = 30;
    const int filled = static_cast<int>(fraction * width);
    std::string line = "[";
    for (int i = 0; i < width; ++i) line += i < filled ? '#' : '.';
    line += "] ";
    return line + numbers;
}

}  // namespace capture

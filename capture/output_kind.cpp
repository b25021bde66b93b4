/*
 * Sorts output paths into kinds and builds the file name of each numbered frame. outputKindFor()
 * takes a path holding a '%' as a frame pattern and has parseFramePattern() check it; other paths
 * are judged by their extension. The parser splits a pattern into the literal text on both sides
 * of the number and the padding rules, and framePath() puts these together again around a frame
 * index. No state is kept between calls and no file is touched.
 */
#include "capture/output_kind.h"

#include <cctype>

namespace capture {
namespace {

// Only `text` is lowered, so `ending` must be given in lower case.
bool endsWithNoCase(const std::string& text, const char* ending) {
    const std::string end(ending);
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[text.size() - end.size() + i]);
        if (std::tolower(c) != end[i]) return false;
    }
    return true;
}

}  // namespace

const char* outputKindName(OutputKind kind) {
    switch (kind) {
    case OutputKind::Mp4: return "mp4";
    case OutputKind::Mkv: return "mkv";
    case OutputKind::PngSequence: return "png sequence";
    case OutputKind::Unsupported: break;
    }
    return "unsupported";
}

bool parseFramePattern(const std::string& path, FramePattern& pattern, std::string& error) {
    FramePattern result;
    std::string literal;
    int conversions = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            literal += path[i];
            continue;
        }
        size_t j = i + 1;
        // Tested before the conversion syntax, so "%%d" is the literal text "%d" and not a frame
        // number.
        if (j < path.size() && path[j] == '%') {
            literal += '%';
            i = j;
            continue;
        }
        bool zeroPad = false;
        if (j < path.size() && path[j] == '0') {
            zeroPad = true;
            ++j;
        }
        int width = 0, digits = 0;
        // Reads up to three digits so that a third can be refused below: "%05d" gives zeroPad and
        // width 5, "%123d" is an error.
        while (j < path.size() && std::isdigit(static_cast<unsigned char>(path[j])) && digits < 3) {
            width = width * 10 + (path[j] - '0');
            ++j;
            ++digits;
        }
        if (digits > 2 || j >= path.size() || (path[j] != 'd' && path[j] != 'i' && path[j] != 'u')) {
            error = "output pattern " + path +
                    ": only %d, %i or %u with an optional 0 flag and width (such as %05d), "
                    "and %% for a literal %, are allowed";
            return false;
        }
        if (++conversions > 1) {
            error = "output pattern " + path + " has more than one frame number conversion";
            return false;
        }
        result.prefix = literal;
        result.zeroPad = zeroPad;
        result.width = width;
        literal.clear();
        i = j;
    }
    if (conversions == 0) {
        error = "output pattern " + path + " has no frame number conversion such as %05d";
        return false;
    }
    result.suffix = literal;
    // `pattern` is written only here, so a failed parse leaves the caller's value as it was.
    pattern = result;
    return true;
}

std::string framePath(const FramePattern& pattern, int64_t frameIndex) {
    const bool negative = frameIndex < 0;
    // Through unsigned so the most negative value has a magnitude too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(frameIndex) : static_cast<uint64_t>(frameIndex);
    std::string digits;
    // Runs at least once, so index 0 gives "0" and not an empty number.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    std::string number = digits;
    const size_t length = digits.size() + (negative ? 1 : 0);
    // The sign counts towards the width, as in printf: -5 at width 5 has length 2, so pad is 3 and
    // the number is "-0005", or three spaces and "-5" without the zero flag. A number longer than
    // the width is kept whole.
    const size_t pad = pattern.width > 0 && static_cast<size_t>(pattern.width) > length ? pattern.width - length : 0;
    if (pattern.zeroPad)
        number = (negative ? "-" : "") + std::string(pad, '0') + digits;
    else
        number = std::string(pad, ' ') + (negative ? "-" : "") + digits;
    return pattern.prefix + number + pattern.suffix;
}

OutputKind outputKindFor(const std::string& path, std::string& error) {
    // Any '%' decides this before the extension is looked at, so "50%.mp4" is refused as a bad
    // pattern and not taken as an mp4.
    if (path.find('%') != std::string::npos) {
        FramePattern pattern;
        if (!parseFramePattern(path, pattern, error)) return OutputKind::Unsupported;
        if (!endsWithNoCase(path, ".png")) {
            error = "output pattern " + path + " must end in .png (a frame pattern makes one PNG per frame)";
            return OutputKind::Unsupported;
        }
        return OutputKind::PngSequence;
    }
    if (endsWithNoCase(path, ".mp4")) return OutputKind::Mp4;
    if (endsWithNoCase(path, ".mkv")) return OutputKind::Mkv;
    if (endsWithNoCase(path, ".png")) {
        error =
            "output " + path + " is one PNG; a PNG sequence needs a frame number pattern such as out/frames/%05d.png";
        return OutputKind::Unsupported;
    }
    error = "output " + path + " has an unsupported type: use .mp4, .mkv or a PNG pattern such as out/frames/%05d.png";
    return OutputKind::Unsupported;
}

}  // namespace capture

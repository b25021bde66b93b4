/*
 * Parses option text with std::from_chars, which ignores the locale and takes no leading blanks or
 * plus sign. The size and row readers split the text and hand the pieces to the two number
 * readers. Outputs are written only after the whole text has passed, so a refused value leaves the
 * caller's variables unchanged.
 */
#include "cli/values.h"

#include <charconv>
#include <cmath>

namespace cli {

namespace {

bool readSide(std::string_view text, int& side) {
    long long value = 0;
    if (!readWholeNumber(text, kLeastSide, kMostSide, value)) return false;
    side = static_cast<int>(value);
    return true;
}

}  // namespace

bool readSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    int w = 0, h = 0;
    // The npos test must come first: npos + 1 wraps to 0, so "640" would otherwise read as 640 by
    // 640. With "640x480x2" the height gets "480x2", which is refused.
    if (x == std::string_view::npos || !readSide(text.substr(0, x), w) || !readSide(text.substr(x + 1), h))
        return false;
    width = w;
    height = h;
    return true;
}

std::string sizeWants() { return "WxH, each from " + std::to_string(kLeastSide) + " to " + std::to_string(kMostSide); }

bool readNumber(std::string_view text, double& value) {
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), last, parsed);
    // Parsing "12px" stops at 'p', short of last, so it is refused.
    if (text.empty() || ec != std::errc() || end != last) return false;
    value = parsed;
    return true;
}

bool readRow(std::string_view text, double& row) {
    double value = 0.0;
    // from_chars accepts "inf" and "nan", hence the finite test.
    if (!readNumber(text, value) || !std::isfinite(value) || value < 0.0) return false;
    row = value;
    return true;
}

bool readRowSpan(std::string_view text, double& first, double& end) {
    const size_t colon = text.find(':');
    double a = 0.0, b = 0.0;
    // An empty span such as "8:8" is refused too.
    if (colon == std::string_view::npos || !readRow(text.substr(0, colon), a) || !readRow(text.substr(colon + 1), b) ||
        !(a < b))
        return false;
    first = a;
    end = b;
    return true;
}

bool readWholeNumber(std::string_view text, long long low, long long high, long long& value) {
    const char* last = text.data() + text.size();
    long long parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), last, parsed);
    // A number too big for long long sets ec, so it is refused, not clamped.
    if (text.empty() || ec != std::errc() || end != last || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

std::string wantsLine(std::string_view option, std::string_view wants, std::string_view value) {
    return std::string(option) + " wants " + std::string(wants) + ", not '" + std::string(value) + "'";
}

}  // namespace cli

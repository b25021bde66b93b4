// Readers of option values that more than one program takes, so that a size
// or a row means the same in each. Pure: the text in, the value or false out.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The sides a --size may have: any that a GL target can have. 16384 is the
// common GL_MAX_TEXTURE_SIZE (llvmpipe's too); one pixel is the least there
// is. A program with a narrower real limit checks it after reading.
constexpr int kLeastSide = 1;
constexpr int kMostSide = 16384;

// "WxH", each a whole decimal number from kLeastSide to kMostSide.
bool readSize(std::string_view text, int& width, int& height);
// What readSize wants, for the line refusing a value.
std::string sizeWants();

// The whole text as a decimal number ("-4", "1e6" and "nan" too).
bool readNumber(std::string_view text, double& value);
// A finite number of at least 0.
bool readRow(std::string_view text, double& row);
// "A:B", rows with 0 <= A < B.
bool readRowSpan(std::string_view text, double& first, double& end);
// The whole text as a whole decimal number from low to high.
bool readWholeNumber(std::string_view text, long long low, long long high, long long& value);

// The line refusing a value: "--size wants WANTS, not 'VALUE'".
std::string wantsLine(std::string_view option, std::string_view wants, std::string_view value);

}  // namespace cli

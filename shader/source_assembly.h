// Assembly of one stage's GLSL source from files with #include lines. Each
// file's text is framed by two "// File: <path>" markers so that compile logs
// can be traced back to the developer's files (see compile_report.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view kFileMarkerPrefix = "// File: ";
constexpr std::string_view kIncludePrefix = "#include ";
// A UTF-8 byte-order mark at a file's start is read as if it were not there.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Bounds on one stage's assembly, so that a broken or hostile set of files
// can't take the player's memory or time: a diamond of includes doubles the
// text at every level, and a long include chain would only nest deeper. A
// real scene assembles to a few tens of KiB, so both bounds are far above
// any honest use. Each file read is held to the same size.
constexpr size_t kMaxAssembledSourceBytes = 16u << 20;  // 16 MiB
// Include levels below the stage's main file.
constexpr size_t kMaxIncludeDepth = 64;

// The files one stage's assembly opened, in the order opened, and each one's
// modification time (-1 when unknown). The two lists always have one length.
struct StageFileRecord {
    std::vector<std::string>& files;
    std::vector<int64_t>& times;
};

// Lines of a text: LF ends a line, a CR right before the LF is dropped, a last
// line without LF still counts and a final LF adds no empty line.
std::vector<std::string_view> splitSourceLines(std::string_view text);

// The path up to and including its last '/', or "" when it has none.
std::string_view directoryOf(std::string_view path);

// A line whose first nine characters are "#include ".
bool isIncludeLine(std::string_view line);

// The name between the include line's delimiters: the line without its first
// ten characters and its last one. Empty when the line is too short for two
// delimiters.
std::string_view includedName(std::string_view line);

// The whole file as bytes; false when it can't be opened or read, is not a
// regular file (a directory, FIFO, device or socket is refused without
// blocking) or is over kMaxAssembledSourceBytes.
bool readSourceFile(const std::string& path, std::string& text);

// Seconds since 1970-01-01 UTC of the file's last modification, or -1 with
// "[shader] stat failed for '<path>'".
int64_t fileModificationTime(const std::string& path);

// The assembled source of the file at path, or "" after printing why it
// failed: a file that can't be opened or is not a regular file, an include
// cycle, an include deeper than kMaxIncludeDepth, a file or assembled source
// over kMaxAssembledSourceBytes, or a NUL byte in a file (GL would end the
// source there). Every file read is appended to record, also on failure.
// Works with an explicit stack, so deep nesting can't overflow the thread's.
std::string assembleSourceFile(const std::string& path, StageFileRecord record);

// A lane's name as it fits its column. Authors name tracks
// "Program:rUniform", so a name too long keeps its uniform part whole and
// loses the middle of the program's part, marked with "..": no cut name reads
// as another, whole one. Pure: the width of a text comes from the caller.
#pragma once

#include <functional>
#include <string>

// What marks the cut.
inline constexpr const char* kLaneNameCut = "..";

using TextWidth = std::function<float(const std::string&)>;

// `name` itself when it is at most `room` wide; else its start, the mark and
// its end, as much of the start as fits before the part from the last ':'
// (when at least one character of it does), or else as much of both ends as
// fits, the end taking the odd character; the mark alone, or nothing, when
// no character fits. Never cuts inside a UTF-8 character.
std::string fitLaneName(const std::string& name, float room, const TextWidth& width);

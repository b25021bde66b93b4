// Scenes in the mainImage form: the scene is a function
//   void mainImage(out vec4 fragColor, in vec2 fragCoord)
// with no #version, no output and no main. Its assembled fragment source is
// completed by a prelude (the version line, the output and the form's inputs
// iResolution, iTime, iTimeDelta, iFrame, iChannel0..3 and the rest) and a
// main that calls it. Each
// of the two is framed by markers of its own, as an included file is, so
// every line of the author's files traces to the same file and line as
// before (see compile_report.h).
#pragma once

#include <string>
#include <string_view>

// The names the prelude and main are traced to in a compile report.
constexpr std::string_view kMainImagePreludeName = "(mainImage prelude)";
constexpr std::string_view kMainImageMainName = "(mainImage main)";

// The uniforms the prelude declares, which the scene pass sets. iFrame is an
// int, which the programs don't set: main copies it from a float one.
constexpr std::string_view kMainImageResolution = "iResolution";  // vec3: width, height, 1
constexpr std::string_view kMainImageTime = "iTime";              // seconds
constexpr std::string_view kMainImageTimeDelta = "iTimeDelta";    // seconds since the previous frame
constexpr std::string_view kMainImageFrame = "uFrame";            // frames drawn before this one
// The channels' inputs and their sizes (width, height, 1; 0 for none) and
// times, the music's sample rate and frames a second. The mouse (0) and the
// date (2026-01-01, 00:00) are constants; iGlobalTime is iTime.
constexpr std::string_view kMainImageChannelPrefix = "iChannel";                   // iChannel0..3
constexpr std::string_view kMainImageChannelResolution = "iChannelResolution[0]";  // vec3[4]
constexpr std::string_view kMainImageChannelTime = "iChannelTime[0]";              // float[4]
constexpr std::string_view kMainImageSampleRate = "iSampleRate";
constexpr std::string_view kMainImageFrameRate = "iFrameRate";

// The source defines a function named mainImage and none named main. Comments
// are skipped; a definition is a name led by another word (its return type),
// then a parameter list, then '{' — so a call, a prototype or a name in a
// comment is none.
bool isMainImageForm(std::string_view source);

// The assembled source between the prelude and main.
std::string completeMainImageForm(std::string_view assembled);

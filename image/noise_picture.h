// The built-in noise texture scenes sample as tNoise: 256x256 RGBA8 of
// uniformly distributed bytes, each channel independent of the others, the
// same bytes on every run, system and standard library.
//
// The bytes come from splitmix64 (Steele, Lea and Flood's generator: add
// 0x9E3779B97F4A7C15 to the state, then mix the state with two multiplies),
// seeded with 0x7175696C6C6D6F74 ("quillmot" in ASCII). Each 64-bit output
// gives eight bytes, lowest first: byte i of the pixels is byte i % 8 of the
// (i / 8 + 1)-th output.
#pragma once

#include "image/picture_file.h"

inline constexpr int kNoiseSide = 256;

Picture noisePicture();

// The music file is checked before the mixer opens it: the mixer's own open
// would wait forever on a FIFO in the music's place and read a device
// without end, and its Vorbis decoder writes out of its memory for a comment
// header that claims more than it holds.
#pragma once

#include <string>

// Why the music at `path` is refused ("is a FIFO, not a regular file", "is N
// bytes, over the limit of M", "has an Ogg Vorbis comment header that claims
// more than it holds"), or "" when it is a regular file within the
// limit of a WAV file, or can't be opened at all (the mixer then says why, as
// it always has).
std::string musicFileRefusal(const std::string& path);

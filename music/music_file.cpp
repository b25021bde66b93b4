#include "music/music_file.h"

#include "io/regular_file.h"
#include "music/wav_file.h"

std::string musicFileRefusal(const std::string& path) {
    OpenedFile opened = openRegularFile(path, kMaxWavFileBytes);
    if (opened.status == FileOpenStatus::Ok) std::fclose(opened.file);
    if (opened.status == FileOpenStatus::NotRegular || opened.status == FileOpenStatus::TooLarge) return opened.why;
    return std::string();
}

// Windows only: the conversions every Windows source of io/ makes at the
// system call. Paths are UTF-8 inside the program and wide for Windows.
#pragma once

#include <string>

// The UTF-16 form of a UTF-8 string; empty (which names no file) when the
// bytes are not UTF-8.
std::wstring widen(const std::string& utf8);
// The UTF-8 form of a UTF-16 string.
std::string narrow(const std::wstring& wide);

// Words for a Windows error code (GetLastError()): for the common ones the
// same words as the C library's strerror, so that messages read alike on
// every system ("No such file or directory"); the system's own otherwise.
std::string windowsErrorText(unsigned long error);

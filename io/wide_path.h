// Windows only: paths are UTF-8 inside the program and wide at the system
// call.
#pragma once

#include <string>

std::wstring widePath(const std::string& utf8);
std::string utf8Path(const std::wstring& wide);

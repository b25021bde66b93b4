// Reading a program's words with CLI11, with the habits every program shares:
// -h/--help and --version; the last of a repeated option wins; a word that no
// option takes is refused by name; a value is read by the program's own
// reader (cli/values.h for the shared kinds). Nothing thrown leaves read().
// Include it only where a command line is read: CLI11 is large headers.
#pragma once

#include "cli/reading.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace cli {

// Gives `app`, made as CLI::App(about, program), the shared habits; before any
// subcommand is added, which takes them on.
void setUp(CLI::App& app);

// An option (or, without dashes, a positional argument) taking one value,
// which `read` takes into the caller's fields; a value it refuses ends the
// reading with wantsLine(name, wants, value).
CLI::Option* addValue(CLI::App& app, const std::string& name, const std::string& valueName, const std::string& help,
                      const std::string& wants, std::function<bool(const std::string&)> read);

// --size WxH, read by readSize.
CLI::Option* addSize(CLI::App& app, const std::string& help, int& width, int& height);

// Reads the words into the app's options and `reading`: valid, or the first
// fault in one line; help, with the usage of the command asked about; version.
void read(CLI::App& app, int argc, const char* const* argv, Reading& reading);

// What --help prints for `app`.
std::string usage(const CLI::App& app);

}  // namespace cli

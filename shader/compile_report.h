// The text printed for a failed compile: each located log line is pointed at
// the developer's file and line by scanning the file markers of the assembled
// source (see source_assembly.h). Pure, so every driver's form is testable
// without that driver.
#pragma once

#include "shader/shader_types.h"

#include <string>
#include <string_view>
#include <vector>

// The file and line within it of line `line` (1-based) of an assembled
// source. False when the number is 0 or less, past the source, or lands where
// no file is open (on or after the main file's closing marker).
bool traceSourceLine(std::string_view source, long line, std::string& file, unsigned& fileLine);
// The same for a source already split by splitSourceLines, so a report splits
// it once for all its log lines.
bool traceSourceLine(const std::vector<std::string_view>& sourceLines, long line, std::string& file,
                     unsigned& fileLine);

// Which rules read a report's log lines: the player's, chosen by the driver's
// vendor string, or every form that drivers are known to print (the studio's:
// Mesa's form comes with many vendor strings, and the "ERROR: 0:" form with
// several drivers).
enum class CompileReportMode { ByVendor, EveryForm };

// The player's report: of the known forms below, only the vendor's is traced
// (Nvidia "0(LINE)", Intel "ERROR: 0:LINE:", Amd "0:LINE(COL)"), rewritten to
// "<file>:<line><rest from the form's delimiter>" (')', ':', '('); every log
// line ended by LF, then one more LF. The number may be led by blanks or a
// sign, and the text between it and the delimiter is dropped; without a
// delimiter only file and line remain. For Other the log unchanged and one LF.
// A line in another form, or whose number can't be read or traced, is kept
// unchanged.
std::string compileReport(std::string_view log, std::string_view source, ShaderVendor vendor);

// The studio's report: each log line in one of the known forms
//   0(LINE) : message            0:LINE(COL): message
//   ERROR: 0:LINE: message       WARNING: 0:LINE: message
// rewritten to "<file>:<line>: message", "<file>:<line>:<col>: message",
// "<file>:<line>: ERROR: message" or "<file>:<line>: WARNING: message", each
// ended by LF, then one more LF. A line in no known form, or whose number
// can't be traced, is kept unchanged.
std::string compileReportEveryForm(std::string_view log, std::string_view source);

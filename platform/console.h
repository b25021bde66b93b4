// Where a program's messages go when the system may start it without a
// terminal. On Windows the programs are GUI programs (a double-click opens no
// console window): output goes to the console they were started from, or
// where it was redirected; with neither, a start-up failure is shown in a
// message box. Elsewhere both calls do nothing.
#pragma once

// First thing in main: connects stdout and stderr to the parent's console
// unless they already go to a file or pipe.
void attachConsoleOutput();

// After a start-up failure: when nobody could see the output (no console, no
// redirection), what was written to stderr until now is shown in a message
// box titled `program`. Never when the output can be seen, so nothing ever
// waits for a click there.
void showStartUpFailure(const char* program);

// The GL context the player asks for, and the GL entry-point table of gl.h
// filled through SDL's GL address query.
#pragma once

// The context the player asks SDL for: GL 4.1 core, 8-bit RGB, 16-bit depth,
// double-buffered. Set before the window is made.
void requestGlContextAttributes();

// The GL version read while loading; 0 until loadGlEntryPoints has run.
extern int glMajorVersion;
extern int glMinorVersion;

// Needs a current context. Resolves every entry point of the table, then reads
// the version. Gives 0, or -1 when glGetIntegerv is missing or GL is older than 3.
int loadGlEntryPoints();

// One entry point's address, or null.
void* resolveGlProc(const char* name);

// Prints "GL entry point missing: <name>" to standard error for every required
// entry point that resolved to nothing; gives the number of them.
int reportMissingGlEntryPoints();

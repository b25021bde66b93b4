// Fills the GL entry-point table of gl.h through SDL's GL address query.
#pragma once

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

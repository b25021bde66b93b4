/* Preloaded into the player by a test: SDL's GL address query answers
   nothing for the one entry point named by QUILLMOTH_TEST_HIDE_GL, as a
   driver without it would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

void* SDL_GL_GetProcAddress(const char* proc) {
    static void* (*real)(const char*) = NULL;
    const char* hidden = getenv("QUILLMOTH_TEST_HIDE_GL");
    if (hidden && strcmp(proc, hidden) == 0) return NULL;
    if (!real) real = (void* (*)(const char*))dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
    return real ? real(proc) : NULL;
}

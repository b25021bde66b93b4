/*
 * Asks SDL for a context and fills the GL function pointers from a single list,
 * QM_GL_ENTRY_POINTS. The list is expanded three times: to define each pointer as null, to look up
 * its address, and to report the required ones still null. The report therefore means something
 * only after the load.
 */
#include "gl/gl_loader.h"

#include "gl/gl.h"

#include <SDL.h>
#include <cstdio>

#define QM_GL_DEFINE_POINTER(type, name, required) type qm_##name = nullptr;
QM_GL_ENTRY_POINTS(QM_GL_DEFINE_POINTER)
#undef QM_GL_DEFINE_POINTER

int glMajorVersion = 0;
int glMinorVersion = 0;

void requestGlContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

void* resolveGlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

int loadGlEntryPoints() {
// The table's name serves twice: glGetIntegerv is looked up under that spelling and stored in
// qm_glGetIntegerv.
#define QM_GL_RESOLVE(type, name, required) qm_##name = reinterpret_cast<type>(resolveGlProc(#name));
    QM_GL_ENTRY_POINTS(QM_GL_RESOLVE)
#undef QM_GL_RESOLVE
    if (!qm_glGetIntegerv) return -1;
    // Contexts before GL 3.0 don't know this query and leave the variable untouched, so the
    // initial 0 ends in -1 below.
    qm_glGetIntegerv(GL_MAJOR_VERSION, &glMajorVersion);
    qm_glGetIntegerv(GL_MINOR_VERSION, &glMinorVersion);
    return glMajorVersion < 3 ? -1 : 0;
}

int reportMissingGlEntryPoints() {
    int missing = 0;
#define QM_GL_CHECK(type, name, required)                            \
    if (required && !qm_##name) {                                    \
        std::fprintf(stderr, "GL entry point missing: %s\n", #name); \
        ++missing;                                                   \
    }
    QM_GL_ENTRY_POINTS(QM_GL_CHECK)
#undef QM_GL_CHECK
    return missing;
}

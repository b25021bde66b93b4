// Whether this system can run without any display, so that no display named
// in the environment means "render offscreen". Linux can; Windows always has
// a desktop, where a hidden window does the offscreen work.
#pragma once

bool systemRunsWithoutDisplay();

/*
 * Always answers yes, without looking at the machine or environment.
 */
#include "platform/headless.h"

bool systemRunsWithoutDisplay() { return true; }

// A build without the reference compiler (its library was not built for this
// system): every program is left to the driver alone.
#include "shader/reference_compiler.h"

bool referenceCompilerAvailable() { return false; }

ReferenceResult referenceCompile(const std::vector<ReferenceSource>&) { return ReferenceResult(); }

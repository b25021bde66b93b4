// A second, strict compiler: the Khronos reference front end, given a
// program's stages as the driver was given them (assembled, completed), with
// the smallest limits a GL 4.1 core driver may have. A driver may accept
// what the language refuses and another GPU's driver won't; this one says so.
// Nothing else includes the front end's headers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ReferenceStage { Vertex, Geometry, Fragment };

struct ReferenceSource {
    ReferenceStage stage;
    std::string_view source;
};

struct ReferenceStageLog {
    bool compiled = false;
    // One line per message, each ended by LF, in the form the compile report
    // traces: "ERROR: 0:LINE: message" or "WARNING: 0:LINE: message" (LINE
    // counted in the stage's source); a message without a line as given.
    std::string log;
};

struct ReferenceResult {
    bool available = false;                 // false: this build has no reference compiler, nothing else is set
    bool accepted = false;                  // every stage compiled and the stages linked
    std::vector<ReferenceStageLog> stages;  // one per source, in their order
    std::string linkLog;                    // the link's messages, which name no line; empty when not linked
};

// The reference compiler is in this build.
bool referenceCompilerAvailable();

// Compiles each source, then links them when all compiled. Any thread may
// call it, several at once.
ReferenceResult referenceCompile(const std::vector<ReferenceSource>& sources);

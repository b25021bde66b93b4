#include "shader/reference_compiler.h"

#include <glslang/Public/ShaderLang.h>

#include <memory>
#include <mutex>

namespace {

// The smallest values a GL 4.1 core driver may report: a program that fits
// them fits every GPU that runs the player. Later versions' features (images,
// atomic counters, compute, cull distances) have none.
TBuiltInResource gl41CoreMinimums() {
    TBuiltInResource r{};
    // Compatibility profile only; core declares none of them.
    r.maxLights = 8;
    r.maxClipPlanes = 6;
    r.maxTextureUnits = 2;
    r.maxTextureCoords = 8;

    r.maxVertexAttribs = 16;
    r.maxVertexUniformComponents = 1024;
    r.maxVaryingFloats = 60;
    r.maxVertexTextureImageUnits = 16;
    r.maxCombinedTextureImageUnits = 80;
    r.maxTextureImageUnits = 16;
    r.maxFragmentUniformComponents = 1024;
    r.maxDrawBuffers = 8;
    r.maxVertexUniformVectors = 256;
    r.maxVaryingVectors = 15;
    r.maxFragmentUniformVectors = 256;
    r.maxVertexOutputVectors = 16;
    r.maxFragmentInputVectors = 32;
    r.minProgramTexelOffset = -8;
    r.maxProgramTexelOffset = 7;
    r.maxClipDistances = 8;
    r.maxVaryingComponents = 60;
    r.maxVertexOutputComponents = 64;
    r.maxGeometryInputComponents = 64;
    r.maxGeometryOutputComponents = 128;
    r.maxFragmentInputComponents = 128;
    r.maxGeometryTextureImageUnits = 16;
    r.maxGeometryOutputVertices = 256;
    r.maxGeometryTotalOutputComponents = 1024;
    r.maxGeometryUniformComponents = 1024;
    r.maxGeometryVaryingComponents = 64;
    r.maxTessControlInputComponents = 128;
    r.maxTessControlOutputComponents = 128;
    r.maxTessControlTextureImageUnits = 16;
    r.maxTessControlUniformComponents = 1024;
    r.maxTessControlTotalOutputComponents = 4096;
    r.maxTessEvaluationInputComponents = 128;
    r.maxTessEvaluationOutputComponents = 128;
    r.maxTessEvaluationTextureImageUnits = 16;
    r.maxTessEvaluationUniformComponents = 1024;
    r.maxTessPatchComponents = 120;
    r.maxPatchVertices = 32;
    r.maxTessGenLevel = 64;
    r.maxViewports = 16;
    r.maxTransformFeedbackBuffers = 4;
    r.maxTransformFeedbackInterleavedComponents = 64;
    r.maxSamples = 4;
    r.maxDualSourceDrawBuffersEXT = 1;
    // The limits of GLSL ES 1.00's appendix A, which desktop GLSL doesn't have.
    r.limits.nonInductiveForLoops = true;
    r.limits.whileLoops = true;
    r.limits.doWhileLoops = true;
    r.limits.generalUniformIndexing = true;
    r.limits.generalAttributeMatrixVectorIndexing = true;
    r.limits.generalVaryingIndexing = true;
    r.limits.generalSamplerIndexing = true;
    r.limits.generalVariableIndexing = true;
    r.limits.generalConstantMatrixVectorIndexing = true;
    return r;
}

EShLanguage language(ReferenceStage stage) {
    switch (stage) {
    case ReferenceStage::Vertex: return EShLangVertex;
    case ReferenceStage::Geometry: return EShLangGeometry;
    case ReferenceStage::Fragment: break;
    }
    return EShLangFragment;
}

// The front end's log, one message a line. Blank lines go, and so do the
// lines that only say it stopped ("ERROR: 0:7: '' : compilation terminated",
// at the line of the error before it) or count the errors above them, and
// blanks ending a line.
std::string messageLines(const char* log) {
    std::string out;
    std::string_view text = log ? log : "";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.remove_suffix(1);
        const bool count = line.find("compilation errors.") != std::string_view::npos &&
                           line.find("No code generated.") != std::string_view::npos;
        const std::string_view stopped = "'' : compilation terminated";
        const bool stop = line.size() >= stopped.size() && line.substr(line.size() - stopped.size()) == stopped;
        if (line.empty() || count || stop) continue;
        out.append(line.data(), line.size());
        out.push_back('\n');
    }
    return out;
}

}  // namespace

bool referenceCompilerAvailable() { return true; }

ReferenceResult referenceCompile(const std::vector<ReferenceSource>& sources) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { glslang::InitializeProcess(); });
    static const TBuiltInResource limits = gl41CoreMinimums();

    ReferenceResult result;
    result.available = true;
    // Before the program, which refers to them, so they outlive it.
    std::vector<std::unique_ptr<glslang::TShader>> shaders;
    bool allCompiled = true;
    for (const ReferenceSource& source : sources) {
        auto shader = std::make_unique<glslang::TShader>(language(source.stage));
        const char* text = source.source.data();
        const int length = static_cast<int>(source.source.size());
        shader->setStringsWithLengths(&text, &length, 1);
        // No #version means 1.10, as GL reads it; nothing is forced.
        ReferenceStageLog stage;
        stage.compiled = shader->parse(&limits, 110, ENoProfile, false, false, EShMsgDefault);
        stage.log = messageLines(shader->getInfoLog());
        allCompiled = allCompiled && stage.compiled;
        result.stages.push_back(std::move(stage));
        shaders.push_back(std::move(shader));
    }
    if (!allCompiled) return result;
    glslang::TProgram program;
    for (const auto& shader : shaders) program.addShader(shader.get());
    result.accepted = program.link(EShMsgDefault);
    result.linkLog = messageLines(program.getInfoLog());
    return result;
}

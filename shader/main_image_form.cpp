/*
 * Decides whether a fragment source defines mainImage without main, and wraps such a source into a
 * complete shader. The decision is one forward pass: comments and blanks are skipped, while words
 * and single symbols drive a small state machine that follows a name through its parameter list to
 * '{'. Completion sets a fixed prelude before the source and a fixed main after it, each between
 * two marker lines. It doesn't test the form again, so the caller asks isMainImageForm first.
 */
#include "shader/main_image_form.h"

#include "shader/source_assembly.h"

namespace {

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// LF counts as a blank, so a return type and the name after it may stand on separate lines.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Where a function definition of interest stands while the source is read.
enum class DefinitionState { Idle, AfterName, InParameters, AfterParameters };

// The form's uniforms and output. The same version line as the shipped scenes.
constexpr std::string_view kPrelude =
    "#version 410 core\n"
    "uniform vec3 iResolution;\n"
    "uniform float iTime;\n"
    "uniform float iTimeDelta;\n"
    "uniform float uFrame;\n"
    "int iFrame;\n"
    "uniform sampler2D iChannel0;\n"
    "uniform sampler2D iChannel1;\n"
    "uniform sampler2D iChannel2;\n"
    "uniform sampler2D iChannel3;\n"
    "uniform vec3 iChannelResolution[4];\n"
    "uniform float iChannelTime[4];\n"
    "uniform float iSampleRate;\n"
    "uniform float iFrameRate;\n"
    // No pointer: the mouse rests at 0. The date is fixed, so that a demo
    // shows the same on every run: 2026-01-01, midnight.
    "const vec4 iMouse = vec4(0.0);\n"
    "const vec4 iDate = vec4(2026.0, 0.0, 1.0, 0.0);\n"
    "#define iGlobalTime iTime\n"
    "layout(location = 0) out vec4 mainImageColour;\n";

// iFrame is a plain global, so it has to be filled before mainImage can read it.
constexpr std::string_view kMain =
    "void main() {\n"
    "    iFrame = int(uFrame);\n"
    "    mainImage(mainImageColour, gl_FragCoord.xy);\n"
    "}\n";

// The closing marker follows the text directly, so the text must end in LF, as both constants do.
void appendFramed(std::string_view name, std::string_view text, std::string& out) {
    const auto marker = [&] {
        out.append(kFileMarkerPrefix.data(), kFileMarkerPrefix.size());
        out.append(name.data(), name.size());
        out.push_back('\n');
    };
    marker();
    out.append(text.data(), text.size());
    marker();
}

}  // namespace

// For "void main() {", `void` sets afterTypeWord, `main` gives AfterName, '(' InParameters at
// depth 1, ')' AfterParameters at depth 0, and '{' sets hasMain.
bool isMainImageForm(std::string_view source) {
    bool hasMainImage = false;
    bool hasMain = false;
    DefinitionState state = DefinitionState::Idle;
    bool candidateIsMain = false;
    int depth = 0;
    // The last token was a word that can be a type: the return type before
    // a defined name.
    bool afterTypeWord = false;

    size_t at = 0;
    while (at < source.size()) {
        const char c = source[at];
        if (source.compare(at, 2, "//") == 0) {
            // State and afterTypeWord are left alone here, so a comment between a type and a name
            // doesn't part them.
            const size_t end = source.find('\n', at);
            at = end == std::string_view::npos ? source.size() : end;
            continue;
        }
        if (source.compare(at, 2, "/*") == 0) {
            const size_t end = source.find("*/", at + 2);
            at = end == std::string_view::npos ? source.size() : end + 2;
            continue;
        }
        if (isBlank(c)) {
            ++at;
            continue;
        }
        if (isWordCharacter(c)) {
            const size_t start = at;
            while (at < source.size() && isWordCharacter(source[at])) ++at;
            const std::string_view word = source.substr(start, at - start);
            // `c` is still the word's first character; a number can't be a return type.
            const bool identifier = !(c >= '0' && c <= '9');
            // Words inside a parameter list are passed over, or a parameter's type would end the
            // candidate.
            if (state != DefinitionState::InParameters) {
                const bool named = word == "main" || word == "mainImage";
                // "return mainImage(a);" gets this far too, as `return` is a word; the ';' after
                // the list then drops it.
                if (named && afterTypeWord) {
                    state = DefinitionState::AfterName;
                    candidateIsMain = word == "main";
                } else {
                    state = DefinitionState::Idle;
                }
            }
            afterTypeWord = identifier;
            continue;
        }
        ++at;
        afterTypeWord = false;
        switch (state) {
        case DefinitionState::Idle: break;
        case DefinitionState::AfterName:
            state = c == '(' ? DefinitionState::InParameters : DefinitionState::Idle;
            // Counts the '(' just read. A list such as "(a[(2)])" then goes 1, 2, 1, 0.
            depth = 1;
            break;
        case DefinitionState::InParameters:
            // A parameter list holds no statement or block.
            if (c == ';' || c == '{' || c == '}')
                state = DefinitionState::Idle;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                state = DefinitionState::AfterParameters;
            break;
        case DefinitionState::AfterParameters:
            if (c == '{') (candidateIsMain ? hasMain : hasMainImage) = true;
            state = DefinitionState::Idle;
            break;
        }
    }
    // A main anywhere, before or after mainImage, rules the form out.
    return hasMainImage && !hasMain;
}

std::string completeMainImageForm(std::string_view assembled) {
    std::string out;
    out.reserve(assembled.size() + 512);
    // First, because GLSL wants #version ahead of all code and the scene uses the names declared
    // here.
    appendFramed(kMainImagePreludeName, kPrelude, out);
    out.append(assembled.data(), assembled.size());
    // An unended last line would otherwise run into the marker.
    if (!assembled.empty() && assembled.back() != '\n') out.push_back('\n');
    // Last, because GLSL needs mainImage declared before the call to it.
    appendFramed(kMainImageMainName, kMain, out);
    return out;
}

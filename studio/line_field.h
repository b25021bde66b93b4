// A one-line text field fed by the studio's own key handling, so what is
// typed lands in it whatever the frame rate: the GUI only draws it.
#pragma once

#include <string>

struct LineField {
    bool open = false;
    std::string text;
    bool replaceOnType = false;  // the first character typed replaces the text shown

    void start(std::string initial, bool replace) {
        open = true;
        text = std::move(initial);
        replaceOnType = replace;
    }
    void type(const std::string& characters) {
        if (replaceOnType) text.clear();
        replaceOnType = false;
        text += characters;
    }
    // Removes the last character, a whole UTF-8 sequence.
    void backspace() {
        replaceOnType = false;
        while (!text.empty()) {
            const unsigned char last = static_cast<unsigned char>(text.back());
            text.pop_back();
            if ((last & 0xC0) != 0x80) break;
        }
    }
};

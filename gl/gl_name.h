// One GL object name and the function that deletes it: owned alone, handed
// over by a move, deleted on destruction. Name 0 (never made, or moved from)
// makes no call at all, so an emptied owner may die after the context.
#pragma once

#include "gl/gl.h"

#include <utility>

class GlName {
public:
    // A plain function, not a GL entry point: the entry points are filled
    // only once a context is current, so wrap the call (a lambda converts).
    using Deleter = void (*)(GLuint name);

    GlName() = default;
    GlName(GLuint name, Deleter deleter) noexcept : name_(name), deleter_(deleter) {}
    ~GlName() { reset(); }

    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0u)), deleter_(other.deleter_) {}
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0u);
            deleter_ = other.deleter_;
        }
        return *this;
    }

    // Read where a GLuint is: the owner stands for its name.
    operator GLuint() const noexcept { return name_; }

    // Deletes the name now; the owner holds 0 afterwards.
    void reset() noexcept {
        if (name_ != 0) deleter_(name_);
        name_ = 0;
    }

private:
    GLuint name_ = 0;
    Deleter deleter_ = nullptr;
};

#include "gpu/pass_timer.h"

#include <algorithm>
#include <utility>

float nanosecondsToMilliseconds(int64_t nanoseconds) { return static_cast<float>(nanoseconds) * 1e-6f; }

PassTimer::PassTimer(uint32_t sampleCount) : samples_(sampleCount, 0.0f) {
    glGenQueries(2, queries_);
    // Priming: the first end() reads the second query, so give it a finished
    // (empty) measurement.
    glBeginQuery(GL_TIME_ELAPSED, queries_[1]);
    glEndQuery(GL_TIME_ELAPSED);
    GLint available = 0;
    while (available == 0) {
        glGetQueryObjectiv(queries_[1], GL_QUERY_RESULT_AVAILABLE, &available);
    }
}

PassTimer::~PassTimer() { release(); }

PassTimer::PassTimer(PassTimer&& other) noexcept : useSecond_(other.useSecond_), samples_(std::move(other.samples_)) {
    queries_[0] = std::exchange(other.queries_[0], 0u);
    queries_[1] = std::exchange(other.queries_[1], 0u);
    other.samples_.clear();
}

PassTimer& PassTimer::operator=(PassTimer&& other) noexcept {
    if (this != &other) {
        release();
        queries_[0] = std::exchange(other.queries_[0], 0u);
        queries_[1] = std::exchange(other.queries_[1], 0u);
        useSecond_ = other.useSecond_;
        samples_ = std::move(other.samples_);
        other.samples_.clear();
    }
    return *this;
}

void PassTimer::start() { glBeginQuery(GL_TIME_ELAPSED, queries_[useSecond_ ? 1 : 0]); }

void PassTimer::end() {
    glEndQuery(GL_TIME_ELAPSED);
    // The other query holds the previous pair's measurement (the priming one
    // after construction); it was issued a frame ago, so this rarely waits.
    GLint64 nanoseconds = 0;
    glGetQueryObjecti64v(queries_[useSecond_ ? 0 : 1], GL_QUERY_RESULT, &nanoseconds);
    // Slide the window in place: drop the oldest, the newest goes last.
    if (!samples_.empty()) {
        std::rotate(samples_.begin(), samples_.begin() + 1, samples_.end());
        samples_.back() = nanosecondsToMilliseconds(nanoseconds);
    }
    useSecond_ = !useSecond_;
}

void PassTimer::release() {
    // A moved-from timer owns no queries and makes no GL call.
    if (queries_[0] == 0 && queries_[1] == 0) return;
    glDeleteQueries(2, queries_);
    queries_[0] = 0;
    queries_[1] = 0;
}

// GPU time of one render pass, every frame, without waiting on the pass just
// issued: two GL_TIME_ELAPSED queries take turns, and each end() reads the
// other one, which measured the previous start/end pair. Readings (ms) go into
// a fixed window of recent samples, oldest first.
#pragma once

#include "gl/gl.h"

#include <cstdint>
#include <vector>

// The readings a timer of the pass graph keeps.
inline constexpr uint32_t kPassTimerSamples = 5;

// Nanoseconds as a query gives them to milliseconds, in single precision.
float nanosecondsToMilliseconds(int64_t nanoseconds);

class PassTimer {
public:
    // Needs a current GL context. Returns once a priming measurement on the
    // second query has finished, so the first end() has a result to read.
    explicit PassTimer(uint32_t sampleCount);
    ~PassTimer();

    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;
    PassTimer(PassTimer&& other) noexcept;
    PassTimer& operator=(PassTimer&& other) noexcept;

    // Strictly alternating, and only one timer between start() and end() at a
    // time: a context has one active GL_TIME_ELAPSED query.
    void start();
    void end();

    const std::vector<float>& samples() const { return samples_; }
    bool usesSecond() const { return useSecond_; }
    const GLuint* queries() const { return queries_; }

private:
    void release();

    GLuint queries_[2] = {0, 0};
    bool useSecond_ = false;
    std::vector<float> samples_;
};

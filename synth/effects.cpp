/*
 * Processes whole stereo buffers frame by frame. The delay and the reverb are built from
 * `DelayLine` loops, `duckingGain` only computes a gain curve for its caller to multiply in, and
 * `master` turns the finished mix into 16-bit samples. Filter and delay state lives in locals, so
 * every call starts from silence. The delay and reverb return as many frames as they receive, so a
 * tail still ringing at the end is cut there.
 */
#include "synth/effects.h"

#include "synth/dsp_common.h"
#include "synth/filters.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

// Ring buffer with a single index. `read` returns the slot that `write` is about to replace, so a
// frame must read first and write second. Writing first would shorten the delay by one sample.
class DelayLine {
public:
    // A length of 0 becomes 1, so `data_[position_]` always exists.
    explicit DelayLine(size_t length) : data_(std::max<size_t>(length, 1), 0.0f) {}
    float read() const { return data_[position_]; }
    void write(float value) {
        data_[position_] = value;
        if (++position_ == data_.size()) position_ = 0;
    }

private:
    std::vector<float> data_;
    size_t position_ = 0;
};

// Echo loop with a one-pole low-pass inside, so high frequencies die sooner than low ones. The
// low-pass passes a steady level unchanged, which leaves `feedback` as the loop gain; it must stay
// below 1 for the sound to decay.
class Comb {
public:
    Comb(size_t length, float feedback, float damping) : line_(length), feedback_(feedback), damping_(damping) {}
    float process(float input) {
        const float output = line_.read();
        // With damping 0.3, this is 70% of the new sample plus 30% of the last filtered one.
        filtered_ = output * (1.0f - damping_) + filtered_ * damping_;
        line_.write(input + filtered_ * feedback_);
        return output;
    }

private:
    DelayLine line_;
    float feedback_;
    float damping_;
    float filtered_ = 0.0f;
};

// Thickens the comb output with more echoes. A single impulse of 1 comes out as -1 at once, then
// as 1, 0.5, 0.25... at multiples of the length.
class Allpass {
public:
    explicit Allpass(size_t length) : line_(length) {}
    float process(float input) {
        const float delayed = line_.read();
        const float output = delayed - input;
        line_.write(input + delayed * 0.5f);
        return output;
    }

private:
    DelayLine line_;
};

}  // namespace

// An impulse is heard on the left after `delayFrames`, on the right after twice that, then on the
// left again times `feedback`. The feedback thus applies once per round trip: with 0.42 the levels
// run 1, 1, 0.42, 0.42, before filtering. The filters sit inside the loop, so each crossing makes
// the echo darker and thinner.
StereoBuffer pingPongDelay(const StereoBuffer& input, int delayFrames, float feedback) {
    StereoBuffer out(input.frames());
    DelayLine left(static_cast<size_t>(delayFrames)), right(static_cast<size_t>(delayFrames));
    OnePoleLowpass darkLeft, darkRight;
    darkLeft.set(3800.0f);
    darkRight.set(3800.0f);
    OnePoleHighpass thinLeft, thinRight;
    thinLeft.set(250.0f);
    thinRight.set(250.0f);
    for (size_t i = 0; i < input.frames(); ++i) {
        const float mono = 0.5f * (input.left[i] + input.right[i]);
        // Both lines are read before either is written, which keeps each crossing exactly
        // `delayFrames` long.
        const float echoLeft = left.read();
        const float echoRight = right.read();
        // The input enters on the left; each echo crosses to the other side.
        left.write(thinLeft.process(darkLeft.process(mono + echoRight * feedback)));
        right.write(thinRight.process(darkRight.process(echoLeft)));
        out.left[i] = echoLeft;
        out.right[i] = echoRight;
    }
    return out;
}

StereoBuffer reverb(const StereoBuffer& input, float roomSize, float damping) {
    static const size_t kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const size_t kAllpassLengths[4] = {556, 441, 341, 225};
    // The right side's lines are 23 samples longer, so even a mono input gives two different
    // tails.
    constexpr size_t kSpread = 23;
    std::vector<Comb> combsLeft, combsRight;
    std::vector<Allpass> allpassLeft, allpassRight;
    for (size_t length : kCombLengths) {
        combsLeft.emplace_back(length, roomSize, damping);
        combsRight.emplace_back(length + kSpread, roomSize, damping);
    }
    for (size_t length : kAllpassLengths) {
        allpassLeft.emplace_back(length);
        allpassRight.emplace_back(length + kSpread);
    }
    OnePoleHighpass lowCutLeft, lowCutRight;
    lowCutLeft.set(220.0f);
    lowCutRight.set(220.0f);
    StereoBuffer out(input.frames());
    for (size_t i = 0; i < input.frames(); ++i) {
        // At a room size of 0.86 one comb can build up to 1 / (1 - 0.86), about 7 times its input,
        // and eight are summed. The factor 0.03 holds that worst case near 1.7 ahead of the
        // allpasses.
        const float inLeft = lowCutLeft.process(input.left[i]) * 0.03f;
        const float inRight = lowCutRight.process(input.right[i]) * 0.03f;
        float left = 0.0f, right = 0.0f;
        for (auto& comb : combsLeft) left += comb.process(inLeft);
        for (auto& comb : combsRight) right += comb.process(inRight);
        // The combs run in parallel on the same input, while the allpasses run in series, each fed
        // by the one before.
        for (auto& pass : allpassLeft) left = pass.process(left);
        for (auto& pass : allpassRight) right = pass.process(right);
        out.left[i] = left;
        out.right[i] = right;
    }
    return out;
}

// Only the latest kick counts at any frame, and frames before the first kick keep a gain of 1.
// With depth 0.6 the gain drops to 0.4 over 4 ms, then climbs back to about 0.78 after one more
// `releaseSeconds`, which must be above zero because it divides.
std::vector<float> duckingGain(size_t frames, const std::vector<int64_t>& kickFrames, float depth,
                               float releaseSeconds) {
    std::vector<float> gain(frames, 1.0f);
    const float attackFrames = 0.004f * kSampleRate;
    for (size_t k = 0; k < kickFrames.size(); ++k) {
        const int64_t start = std::max<int64_t>(kickFrames[k], 0);
        const int64_t end = std::min<int64_t>(
            k + 1 < kickFrames.size() ? kickFrames[k + 1] : static_cast<int64_t>(frames), static_cast<int64_t>(frames));
        for (int64_t i = start; i < end; ++i) {
            // Time runs from the kick's real frame, even a negative one, so a kick before the
            // buffer enters partway through its recovery.
            const float t = static_cast<float>(i - kickFrames[k]);
            const float dip = std::fmin(1.0f, t / attackFrames) *
                              std::exp(-std::fmax(0.0f, t - attackFrames) / (releaseSeconds * kSampleRate));
            gain[static_cast<size_t>(i)] = 1.0f - depth * dip;
        }
    }
    return gain;
}

// Needs two passes: the scale depends on the peak of the whole limited signal, so nothing can be
// converted until the first pass has ended.
MasterResult master(StereoBuffer mix, float peakDb, double fadeSeconds) {
    MasterResult result;
    DcBlocker dcLeft, dcRight;
    // Above the knee the signal bends smoothly towards 1.
    constexpr float kKnee = 0.75f;
    // The curve meets the straight part at the knee with slope 1, so there is no corner. An input
    // of 1.0 gives 0.75 + 0.25 * tanh(1), about 0.94.
    auto limit = [](float x) {
        const float magnitude = std::fabs(x);
        if (magnitude <= kKnee) return x;
        const float bent = kKnee + (1.0f - kKnee) * std::tanh((magnitude - kKnee) / (1.0f - kKnee));
        return x < 0.0f ? -bent : bent;
    };
    float peak = 0.0f;
    float rawPeak = 0.0f;
    size_t bent = 0;
    for (size_t i = 0; i < mix.frames(); ++i) {
        const float left = dcLeft.process(mix.left[i]);
        const float right = dcRight.process(mix.right[i]);
        rawPeak = std::max(rawPeak, std::max(std::fabs(left), std::fabs(right)));
        // Left and right count separately, hence the division by twice the frame count below.
        bent += (std::fabs(left) > kKnee) + (std::fabs(right) > kKnee);
        mix.left[i] = limit(left);
        mix.right[i] = limit(right);
        peak = std::max(peak, std::max(std::fabs(mix.left[i]), std::fabs(mix.right[i])));
    }
    result.peakBeforeScaling = peak;
    result.peakBeforeLimiting = rawPeak;
    result.limitedFraction = mix.frames() ? static_cast<double>(bent) / (2.0 * mix.frames()) : 0.0;
    const float target = std::pow(10.0f, peakDb / 20.0f);
    // A silent mix has a peak of 0 and keeps scale 1 instead of dividing by zero.
    const float scale = peak > 0.0f ? target / peak : 1.0f;
    const size_t frames = mix.frames();
    const size_t fadeFrames = std::min(frames, static_cast<size_t>(fadeSeconds * kSampleRate));
    result.interleaved.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        float gain = scale;
        if (i + fadeFrames >= frames && fadeFrames > 0) {
            // Reaches 0 on the last frame, so the raised cosine ends in exact silence.
            const float x = static_cast<float>(frames - 1 - i) / static_cast<float>(fadeFrames);
            gain *= 0.5f - 0.5f * std::cos(kPi * x);
        }
        // Nothing clamps here: `peakDb` must not exceed 0, or the peak would not fit 16 bits.
        result.interleaved[2 * i] = static_cast<int16_t>(std::lrint(mix.left[i] * gain * 32767.0f));
        result.interleaved[2 * i + 1] = static_cast<int16_t>(std::lrint(mix.right[i] * gain * 32767.0f));
    }
    return result;
}

}  // namespace synth

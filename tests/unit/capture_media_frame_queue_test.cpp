#include "capture/frame_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A sink whose frames pass only as far as the test lets them, recording what
// it saw.
struct GatedSink {
    std::mutex mutex;
    std::condition_variable changed;
    int64_t allowed = INT64_MAX;  // frames the sink may take
    std::vector<uint8_t> seen;    // first byte of each frame
    std::vector<int64_t> sequences;
    int failAt = -1;  // frame count at which the sink fails

    capture::FrameQueue::Sink sink() {
        return [this](const capture::QueuedFrame& frame, std::string& error) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return static_cast<int64_t>(seen.size()) < allowed; });
            if (static_cast<int>(seen.size()) == failAt) {
                error = "disk full";
                return false;
            }
            seen.push_back(frame.bytes[0]);
            sequences.push_back(frame.sequence);
            changed.notify_all();
            return true;
        };
    }
    void allow(int64_t count) {
        std::lock_guard<std::mutex> lock(mutex);
        allowed = count;
        changed.notify_all();
    }
};

bool pushByte(capture::FrameQueue& queue, uint8_t value, std::string& error) {
    const uint8_t row[4] = {value, 1, 2, 3};
    return queue.push(row, 4, 4, 1, error);
}

}  // namespace

TEST(CaptureFrameQueue, SinksEveryFrameInOrderWithBoundedBuffers) {
    GatedSink gated;
    capture::FrameQueue queue;
    std::string error;
    ASSERT_TRUE(queue.start(3, 4, gated.sink(), error)) << error;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(pushByte(queue, static_cast<uint8_t>(i), error)) << error;
    ASSERT_TRUE(queue.finish(error)) << error;
    ASSERT_EQ(gated.seen.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(gated.seen[i], static_cast<uint8_t>(i));
        EXPECT_EQ(gated.sequences[i], i);
    }
    EXPECT_LE(queue.buffersAllocated(), 4);
}

TEST(CaptureFrameQueue, SlowSinkMakesTheProducerWait) {
    const int depth = 2;
    GatedSink gated;
    gated.allow(0);  // the sink holds its first frame until told
    capture::FrameQueue queue;
    std::mutex mutex;
    std::condition_variable changed;
    int waits = 0;
    queue.setWaitObserver([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++waits;
        changed.notify_all();
    });
    std::string error;
    ASSERT_TRUE(queue.start(depth, 4, gated.sink(), error)) << error;

    int pushed = 0;
    bool done = false;
    std::thread producer([&] {
        std::string producerError;
        for (int i = 0; i < 10; ++i) {
            const bool ok = pushByte(queue, static_cast<uint8_t>(i), producerError);
            std::lock_guard<std::mutex> lock(mutex);
            if (ok) ++pushed;
            if (!ok || i == 9) {
                done = true;
                changed.notify_all();
            }
            if (!ok) return;
        }
    });
    {
        // The producer blocks once depth frames wait and one is in the sink
        // (a queue that grew instead would let it finish).
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waits > 0 || done; });
        EXPECT_GT(waits, 0);
        EXPECT_EQ(pushed, depth + 1);
    }
    EXPECT_EQ(queue.buffersAllocated(), depth + 1);
    gated.allow(INT64_MAX);
    producer.join();
    ASSERT_TRUE(queue.finish(error)) << error;
    EXPECT_EQ(pushed, 10);
    EXPECT_EQ(gated.seen.size(), 10u);
    EXPECT_EQ(queue.buffersAllocated(), depth + 1);
}

TEST(CaptureFrameQueue, FirstSinkErrorReachesTheProducer) {
    GatedSink gated;
    gated.failAt = 3;
    capture::FrameQueue queue;
    std::string error;
    ASSERT_TRUE(queue.start(2, 4, gated.sink(), error)) << error;
    // The sink fails on the fourth frame. Pushes are taken until then; after
    // it the producer either gets no buffer (the sink took none back) or is
    // refused, so this loop ends however the threads are scheduled.
    std::string pushError;
    int accepted = 0;
    while (accepted < 1000 && pushByte(queue, static_cast<uint8_t>(accepted), pushError)) ++accepted;
    EXPECT_LT(accepted, 1000);
    EXPECT_GE(accepted, 4);
    EXPECT_EQ(pushError, "disk full");
    EXPECT_FALSE(queue.finish(error));
    EXPECT_EQ(error, "disk full");
    EXPECT_EQ(gated.seen, (std::vector<uint8_t>{0, 1, 2}));
}

TEST(CaptureFrameQueue, ErrorWakesABlockedProducer) {
    GatedSink gated;
    gated.failAt = 0;
    gated.allow(0);
    capture::FrameQueue queue;
    std::string error;
    ASSERT_TRUE(queue.start(1, 4, gated.sink(), error)) << error;
    ASSERT_TRUE(pushByte(queue, 0, error));
    ASSERT_TRUE(pushByte(queue, 1, error));
    std::thread release([&] { gated.allow(INT64_MAX); });
    // All buffers are taken: this push waits until the sink fails.
    EXPECT_FALSE(pushByte(queue, 2, error));
    EXPECT_EQ(error, "disk full");
    release.join();
    EXPECT_FALSE(queue.finish(error));
}

TEST(CaptureFrameQueue, DestructorJoinsWhileFramesAreQueued) {
    GatedSink gated;
    gated.allow(0);
    std::string error;
    std::thread release;
    {
        capture::FrameQueue queue;
        ASSERT_TRUE(queue.start(4, 4, gated.sink(), error));
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(pushByte(queue, static_cast<uint8_t>(i), error));
        release = std::thread([&] { gated.allow(INT64_MAX); });
    }
    release.join();
    // Whatever was sunk before the queue went is a prefix, in order.
    ASSERT_LE(gated.seen.size(), 5u);
    for (size_t i = 0; i < gated.seen.size(); ++i) EXPECT_EQ(gated.seen[i], i);
}

TEST(CaptureFrameQueue, CopiesBottomUpRowsTopDown) {
    std::vector<uint8_t> got;
    capture::FrameQueue queue;
    std::string error;
    ASSERT_TRUE(queue.start(
        2, 6,
        [&](const capture::QueuedFrame& frame, std::string&) {
            got = frame.bytes;
            return true;
        },
        error));
    const uint8_t memory[9] = {30, 31, 0xEE, 20, 21, 0xEE, 10, 11, 0xEE};  // rows bottom first, padded
    ASSERT_TRUE(queue.push(memory + 6, -3, 2, 3, error)) << error;
    ASSERT_TRUE(queue.finish(error)) << error;
    EXPECT_EQ(got, (std::vector<uint8_t>{10, 11, 20, 21, 30, 31}));
    EXPECT_FALSE(queue.push(memory, 3, 2, 3, error)) << "a finished queue takes no frames";
}

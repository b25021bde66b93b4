// Hands frames from the rendering thread to an encoding thread through a
// bounded set of recycled buffers: memory stays the same however long the
// capture, and a slow encoder makes the renderer wait rather than pile up
// frames.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace capture {

struct QueuedFrame {
    std::vector<uint8_t> bytes;  // frameBytes long; for pixels, rows top to bottom
    int64_t sequence = 0;        // submission order, from 0
};

class FrameQueue {
public:
    // Called on the worker thread for each frame in submission order; false
    // with `error` stops the worker.
    using Sink = std::function<bool(const QueuedFrame& frame, std::string& error)>;

    FrameQueue() = default;
    ~FrameQueue();  // drops the frames still queued (at most one is being sunk) and joins
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // At most `depth` frames wait for the sink, so at most depth + 1 buffers
    // (one in the sink) ever exist.
    bool start(int depth, size_t frameBytes, Sink sink, std::string& error);

    // A free buffer to fill; blocks while all are taken. Null once the sink
    // has failed (with its error) or the queue isn't running.
    QueuedFrame* acquire(std::string& error);
    // Queues a buffer from acquire(). False, with the sink's error, once the
    // sink has failed; the buffer is taken back either way.
    bool submit(QueuedFrame* frame, std::string& error);
    // acquire() + a copy of `rows` rows of `rowBytes` each, starting at
    // `firstRow` and `strideBytes` apart (negative for bottom-up memory), +
    // submit().
    bool push(const uint8_t* firstRow, ptrdiff_t strideBytes, size_t rowBytes, int rows, std::string& error);

    // Waits until every queued frame has been sunk, then joins the worker.
    // False with the first sink error if there was one.
    bool finish(std::string& error);

    // For tests: buffers allocated so far, and a call made (under the lock,
    // keep it short) each time the producer has to wait for a buffer.
    int buffersAllocated() const;
    void setWaitObserver(std::function<void()> observer) { waitObserver_ = std::move(observer); }

private:
    void work();
    void stopWorker(bool drain);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<QueuedFrame>> buffers_;
    std::vector<QueuedFrame*> free_;
    std::deque<QueuedFrame*> ready_;
    std::thread worker_;
    Sink sink_;
    std::function<void()> waitObserver_;
    size_t frameBytes_ = 0;
    int maxBuffers_ = 0;
    int64_t nextSequence_ = 0;
    bool running_ = false;
    bool closing_ = false;  // no more frames will come
    bool failed_ = false;
    std::string sinkError_;
};

}  // namespace capture

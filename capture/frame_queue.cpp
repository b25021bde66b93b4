/*
 * Passes frames from one producer to a worker thread that calls the sink. A buffer circulates from
 * free_ to the producer, through ready_ to the sink and back to free_, with mutex_ guarding the
 * lists and flags both threads share. Both sides wait on the same condition variable. A sink
 * failure ends the worker and makes later acquire() and submit() calls fail with its error;
 * start() comes first, and finish() or the destructor ends the run.
 */
#include "capture/frame_queue.h"

#include <cstring>

namespace capture {

FrameQueue::~FrameQueue() { stopWorker(false); }

bool FrameQueue::start(int depth, size_t frameBytes, Sink sink, std::string& error) {
    // After finish() has joined the worker both tests are false, so the same queue can be started
    // again.
    if (running_ || worker_.joinable()) {
        error = "frame queue already started";
        return false;
    }
    if (depth < 1 || frameBytes == 0 || !sink) {
        error = "frame queue needs a depth of at least 1, a frame size and a sink";
        return false;
    }
    buffers_.clear();
    free_.clear();
    ready_.clear();
    sink_ = std::move(sink);
    frameBytes_ = frameBytes;
    maxBuffers_ = depth + 1;
    nextSequence_ = 0;
    closing_ = false;
    failed_ = false;
    sinkError_.clear();
    // Everything the worker reads is set before the thread exists, so no lock is needed here.
    running_ = true;
    worker_ = std::thread([this] { work(); });
    return true;
}

QueuedFrame* FrameQueue::acquire(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Tested before the running state so that the producer gets the sink's own error and not
        // the general message.
        if (failed_) {
            error = sinkError_;
            return nullptr;
        }
        if (!running_ || closing_) {
            error = "frame queue is not running";
            return nullptr;
        }
        if (!free_.empty()) {
            QueuedFrame* frame = free_.back();
            free_.pop_back();
            return frame;
        }
        if (static_cast<int>(buffers_.size()) < maxBuffers_) {
            // Buffers are allocated only when no free one is left, so a fast sink may never need
            // all of them. Each is held by pointer, so its address stays valid when the vector
            // grows.
            buffers_.push_back(std::make_unique<QueuedFrame>());
            buffers_.back()->bytes.resize(frameBytes_);
            return buffers_.back().get();
        }
        if (waitObserver_) waitObserver_();
        // The loop tests everything again after waking, because the wake-up may be spurious or
        // come from a failure or shutdown.
        changed_.wait(lock);
    }
}

bool FrameQueue::submit(QueuedFrame* frame, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_ || !running_ || closing_) {
        free_.push_back(frame);
        error = failed_ ? sinkError_ : "frame queue is not running";
        return false;
    }
    frame->sequence = nextSequence_++;
    ready_.push_back(frame);
    changed_.notify_all();
    return true;
}

bool FrameQueue::push(const uint8_t* firstRow, ptrdiff_t strideBytes, size_t rowBytes, int rows, std::string& error) {
    // Negative rows are refused before the cast, which would turn them into a huge unsigned count.
    if (rows < 0 || rowBytes * static_cast<size_t>(rows) != frameBytes_) {
        error = "frame size does not match the queue's buffers";
        return false;
    }
    QueuedFrame* frame = acquire(error);
    if (!frame) return false;
    // The copy runs without the lock: between acquire() and submit() the buffer is in neither
    // list, so the worker can't reach it.
    for (int y = 0; y < rows; ++y)
        std::memcpy(frame->bytes.data() + y * rowBytes, firstRow + y * strideBytes, rowBytes);
    return submit(frame, error);
}

void FrameQueue::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !ready_.empty() || closing_; });
        // Closing alone doesn't end the loop; frames still in ready_ are sunk first, which is how
        // finish() drains the queue.
        if (ready_.empty()) return;  // closing and drained
        QueuedFrame* frame = ready_.front();
        ready_.pop_front();
        // The lock is released during the sink call so that the producer can go on filling and
        // submitting buffers while a frame is encoded.
        lock.unlock();
        std::string error;
        const bool sunk = sink_(*frame, error);
        lock.lock();
        free_.push_back(frame);
        if (!sunk) {
            failed_ = true;
            sinkError_ = error.empty() ? "frame sink failed" : error;
            // What is still queued will never be written.
            for (QueuedFrame* dropped : ready_) free_.push_back(dropped);
            ready_.clear();
            // A producer blocked in acquire() must wake here to see failed_, as this worker will
            // free no more buffers.
            changed_.notify_all();
            return;
        }
        changed_.notify_all();
    }
}

void FrameQueue::stopWorker(bool drain) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        if (!drain) {
            for (QueuedFrame* dropped : ready_) free_.push_back(dropped);
            ready_.clear();
        }
        changed_.notify_all();
    }
    // Joined outside the lock, which the worker needs in order to leave its loop. The joinable()
    // test lets the destructor run after finish() without joining twice.
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
}

bool FrameQueue::finish(std::string& error) {
    if (!running_ && !worker_.joinable()) {
        error = "frame queue is not running";
        return false;
    }
    stopWorker(true);
    // The worker has been joined, so failed_ and sinkError_ can be read without the lock.
    if (failed_) {
        error = sinkError_;
        return false;
    }
    return true;
}

int FrameQueue::buffersAllocated() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(buffers_.size());
}

}  // namespace capture

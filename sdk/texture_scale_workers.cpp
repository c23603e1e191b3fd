/*
 * Divides a job into blocks that pooled threads and the caller claim through atomic counters.
 * Enlist queues requests, Loop hands each to Work, and Wait sleeps until the count of finished
 * blocks reaches the total. One mutex guards the queue, the thread list and the free count, and it
 * is released while blocks run.
 */
#include "sdk/texture_scale_workers.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace crowdrun {

BlockJob::BlockJob(int blockCount, int lanes, std::function<void(int)> runBlock)
    : blockCount_(blockCount),
      runBlock_(std::move(runBlock)),
      lanes_(static_cast<size_t>(std::max(1, lanes))) {
    // 64-bit, so blockCount * i cannot overflow int. Ten blocks in 3 lanes give 0-3, 3-6 and 6-10,
    // ends excluded.
    const int64_t count = lanes_.size();
    for (int64_t i = 0; i < count; ++i) {
        lanes_[size_t(i)].next.store(static_cast<int>(blockCount * i / count));
        lanes_[size_t(i)].end = static_cast<int>(blockCount * (i + 1) / count);
    }
}

void BlockJob::Work(int lane) {
    const int count = lanes();
    for (int i = 0; i < count; ++i) {
        Lane& from = lanes_[static_cast<size_t>((lane + i) % count)];
        for (;;) {
            // The increment gives each index to one thread. Late visits push next past end, and
            // the check below turns them away. Relaxed is enough, since done_ orders the writes.
            const int block = from.next.fetch_add(1, std::memory_order_relaxed);
            if (block >= from.end) break;
            runBlock_(block);
            // Release: the block's writes happen before the count that Wait() reads.
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == blockCount_) {
                // Without the lock the notification could fall between a waiter's check and its
                // sleep and be lost.
                std::lock_guard<std::mutex> lock(mutex_);
                finished_.notify_all();
            }
        }
    }
}

void BlockJob::Wait() {
    if (done_.load(std::memory_order_acquire) == blockCount_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return done_.load(std::memory_order_acquire) == blockCount_; });
}

ScaleWorkers& ScaleWorkers::Shared() {
    static ScaleWorkers workers;
    return workers;
}

ScaleWorkers::~ScaleWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void ScaleWorkers::Enlist(const std::shared_ptr<BlockJob>& job, int helpers) {
    if (helpers <= 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < helpers; ++i) requests_.push_back({job, i});
        // Requests of other jobs count too: 1 waiting plus 3 new against 2 free threads starts two
        // more.
        while (free_ < static_cast<int>(requests_.size()) &&
               static_cast<int>(threads_.size()) < kMaxThreads) {
            try {
                threads_.emplace_back([this] { Loop(); });
            } catch (const std::system_error&) {
                break;  // the threads there are (or the caller alone) take the blocks
            }
            ++free_;
        }
        // Without a single thread the requests would never be taken: the caller does it all.
        if (threads_.empty()) requests_.clear();
    }
    wake_.notify_all();
}

int ScaleWorkers::ThreadCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(threads_.size());
}

void ScaleWorkers::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        if (stopping_) return;
        Request request = std::move(requests_.front());
        requests_.pop_front();
        --free_;
        lock.unlock();
        request.job->Work(request.lane);
        // Released before relocking, so a job whose last reference this was is destroyed outside
        // the mutex.
        request.job.reset();
        lock.lock();
        ++free_;
    }
}

}  // namespace crowdrun

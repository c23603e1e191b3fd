#pragma once
// Helper threads for TextureScale that live from the first scaling to the end of the
// program, so that a scaling does not pay for starting and ending threads every time.
//
// A scaling splits its rows into blocks and deals them out in lanes, one run of neighbouring
// blocks per participant, so that each thread writes (and first touches) its own part of the
// result. A participant works through its own lane and then takes blocks from the fronts of
// the others: a helper that the system holds back, or that is busy elsewhere, costs the
// scaling at most the block it is in, and one that never comes costs nothing, because the
// calling thread takes its lane. Any number of scalings on different threads can share the
// helpers.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace crowdrun {

// One piece of work split into `blockCount` blocks, run as `runBlock(index)` for every index.
// Lane i holds blocks [blockCount * i / lanes, blockCount * (i + 1) / lanes).
class BlockJob {
public:
    BlockJob(int blockCount, int lanes, std::function<void(int)> runBlock);

    int lanes() const { return static_cast<int>(lanes_.size()); }
    // Runs the blocks left in `lane`, then those left in the lanes after it, until no block
    // is left. Every block runs exactly once, whoever calls this, however often, also after
    // the job has finished (it then does nothing).
    void Work(int lane);
    // Blocks until every block has run. Every write a block made is visible afterwards.
    void Wait();

private:
    struct alignas(64) Lane {  // a cache line each: the threads claim from different lanes
        std::atomic<int> next{0};
        int end = 0;
    };

    const int blockCount_;
    const std::function<void(int)> runBlock_;
    std::vector<Lane> lanes_;
    alignas(64) std::atomic<int> done_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
};

class ScaleWorkers {
public:
    // The helpers all scalings share; at most kMaxThreads threads, started as needed.
    static ScaleWorkers& Shared();

    static constexpr int kMaxThreads = 64;

    ScaleWorkers() = default;
    ScaleWorkers(const ScaleWorkers&) = delete;
    ScaleWorkers& operator=(const ScaleWorkers&) = delete;
    // Lets every helper finish what it runs, then ends them.
    ~ScaleWorkers();

    // Asks `helpers` threads to run job->Work(lane) once each, for lanes 0 to helpers - 1.
    // Starts threads when fewer are free than asked for; when no thread can be had, the job's
    // own caller takes those lanes too.
    void Enlist(const std::shared_ptr<BlockJob>& job, int helpers);

    // Threads started so far.
    int ThreadCount();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    struct Request {
        std::shared_ptr<BlockJob> job;
        int lane = 0;
    };
    std::deque<Request> requests_;
    std::vector<std::thread> threads_;
    int free_ = 0;  // threads not running a request
    bool stopping_ = false;
};

}  // namespace crowdrun

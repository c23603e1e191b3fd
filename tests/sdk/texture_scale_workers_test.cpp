/*
 * Checks that a job split into numbered blocks runs each block exactly once, whichever threads
 * take part. Blocks are grouped in lanes; a thread calling Work starts on the lane it names and
 * then moves on to the others, and Wait returns once the blocks are done. The later tests hand
 * such jobs to a shared pool of helper threads, with and without the caller working too.
 */
#include "sdk/texture_scale_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace crowdrun {
namespace {

// How often each block ran, and on which threads.
struct Tally {
    // The counters get their final number here, because atomics can't be moved and the vector
    // could not grow later.
    explicit Tally(int blocks) : runs(static_cast<size_t>(blocks)) {}
    std::vector<std::atomic<int>> runs;
    // The function holds a pointer to this tally, so the tally must outlive the last block that is
    // run through it.
    std::function<void(int)> Counter() {
        return [this](int block) { runs[static_cast<size_t>(block)].fetch_add(1); };
    }
    void ExpectEachOnce() const {
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "block " << i;
    }
};

TEST(BlockJob, OneThreadTakesEveryLaneWhenNoHelperComes) {
    // 10 blocks in 4 lanes (2, 3, 2, 3 blocks): the last lane's caller goes on to the others.
    const std::pair<int, int> cases[] = {{10, 4}, {3, 8}, {1, 1}, {7, 7}};
    for (auto [blocks, lanes] : cases) {
        Tally tally(blocks);
        std::vector<int> order;
        BlockJob job(blocks, lanes, [&](int b) {
            tally.runs[static_cast<size_t>(b)].fetch_add(1);
            order.push_back(b);
        });
        job.Work(lanes - 1);
        job.Wait();
        tally.ExpectEachOnce();
        job.Work(0);  // a helper that comes after the end finds nothing
        EXPECT_EQ(order.size(), static_cast<size_t>(blocks));
    }
    std::vector<int> order;
    // The lanes start at blocks 0, 2, 5 and 7, so lane 3 holds 7, 8 and 9.
    BlockJob job(10, 4, [&](int b) { order.push_back(b); });
    job.Work(3);
    EXPECT_EQ(order, (std::vector<int>{7, 8, 9, 0, 1, 2, 3, 4, 5, 6}))
        << "its own lane first, then the others from their fronts";
}

TEST(BlockJob, ThreadsOnTheSameAndOtherLanesRunEachBlockOnce) {
    for (int round = 0; round < 20; ++round) {
        Tally tally(500);
        BlockJob job(500, 4, tally.Counter());
        std::vector<std::thread> threads;
        // Two threads start on each of the four lanes, so they compete within a lane as well as
        // across lanes.
        for (int t = 0; t < 8; ++t) threads.emplace_back([&job, t] { job.Work(t % 4); });
        // Wait covers the blocks, not the threads: some may still be inside Work, so they are
        // joined before the job goes out of scope.
        job.Wait();
        for (std::thread& t : threads) t.join();
        tally.ExpectEachOnce();
    }
}

TEST(ScaleWorkers, HelpersRunTheirLanesAndScalingsShareThem) {
    ScaleWorkers workers;
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&] {
            for (int round = 0; round < 25; ++round) {
                Tally tally(64);
                // Shared ownership lets the job outlive this round if a helper still holds it. The
                // tally does not live that long, which works because a finished job calls its
                // function no more.
                auto job = std::make_shared<BlockJob>(64, 8, tally.Counter());
                workers.Enlist(job, 7);
                job->Work(7);
                job->Wait();
                for (auto& r : tally.runs) wrong += r.load() != 1;
            }
        });
    }
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // A single call asks for 7 helpers, so at least that many threads exist; four callers asking
    // at once must not push the pool over its limit.
    EXPECT_GE(workers.ThreadCount(), 7);
    EXPECT_LE(workers.ThreadCount(), ScaleWorkers::kMaxThreads);
}

TEST(ScaleWorkers, HelpersDoTheWorkWhileTheCallerWaits) {
    ScaleWorkers workers;
    Tally tally(16);
    std::atomic<int> onHelpers{0};
    const std::thread::id caller = std::this_thread::get_id();
    auto job = std::make_shared<BlockJob>(16, 2, [&](int b) {
        tally.runs[static_cast<size_t>(b)].fetch_add(1);
        // Adds 1 for a block run on a thread other than the caller's, so the total of 16 below
        // shows that waiting did none of the work.
        onHelpers += std::this_thread::get_id() != caller;
    });
    workers.Enlist(job, 2);  // two helpers for two lanes: the caller needs to do nothing
    job->Wait();
    tally.ExpectEachOnce();
    EXPECT_EQ(onHelpers.load(), 16);
}

}  // namespace
}  // namespace crowdrun

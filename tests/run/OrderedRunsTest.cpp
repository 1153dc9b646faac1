#include "run/OrderedRuns.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Job = std::function<std::size_t(std::size_t)>;
using MakeWorker = std::function<Job()>;

// What the calling thread was handed, in the order it was handed it.
struct Delivered {
    std::vector<std::size_t> indices;
    std::vector<std::size_t> results;
    std::function<void(std::size_t, const std::size_t&)> Done()
    {
        return [this](std::size_t index, const std::size_t& result) {
            indices.push_back(index);
            results.push_back(result);
        };
    }
};

// Waits for ready, failing the test (instead of hanging it) after 20 s.
void AwaitOrFail(const std::function<bool()>& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the other jobs never finished";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Job 0 waits until every other job has finished, so the results come in
// reverse of the order asked for at the start: still each is handed on in
// job order, once, with its own result, and the progress rises to the total.
TEST(OrderedRuns, DeliverInJobOrderWhateverTheOrderTheyFinishIn)
{
    const std::size_t total = 40;
    std::atomic<std::size_t> othersFinished{0};
    std::atomic<int> workersMade{0};
    std::mutex mutex;
    std::vector<std::size_t> finishOrder;
    const MakeWorker makeWorker = [&]() -> Job {
        ++workersMade;
        return [&](std::size_t job) {
            if (job == 0)
                AwaitOrFail([&] { return othersFinished.load() == total - 1; });
            {
                const std::lock_guard lock(mutex);
                finishOrder.push_back(job);
            }
            if (job != 0)
                ++othersFinished;
            return job * job + 7;
        };
    };
    Delivered delivered;
    std::size_t lastCompleted = 0;
    bool rising = true;
    const std::size_t count = RunInOrder<std::size_t>(
        total, 4, makeWorker, delivered.Done(),
        [&](std::size_t completed, std::size_t all) {
            EXPECT_EQ(all, total);
            rising = rising && completed >= lastCompleted;
            lastCompleted = completed;
        },
        nullptr);
    EXPECT_EQ(count, total);
    EXPECT_EQ(workersMade.load(), 4);
    ASSERT_EQ(finishOrder.size(), total);
    EXPECT_EQ(finishOrder.back(), 0u) << "job 0 should have finished last";
    ASSERT_EQ(delivered.indices.size(), total);
    for (std::size_t k = 0; k < total; ++k) {
        EXPECT_EQ(delivered.indices[k], k);
        EXPECT_EQ(delivered.results[k], k * k + 7);
    }
    EXPECT_TRUE(rising);
    EXPECT_EQ(lastCompleted, total);
}

// A stop set while the results of jobs 0..9 are handed on: the jobs under
// way finish, no more start, and every job that ran is handed on, in order,
// as a prefix of the jobs. Jobs from 20 on wait for the stop, so that the
// two workers cannot run the sweep to its end first. A stop set before the
// start runs nothing.
TEST(OrderedRuns, StopDeliversThePrefixOfTheJobsThatRan)
{
    const std::size_t total = 100;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> ran{0};
    const MakeWorker makeWorker = [&]() -> Job {
        return [&](std::size_t job) {
            if (job >= 20)
                AwaitOrFail([&] { return stop.load(); });
            ++ran;
            return job;
        };
    };
    Delivered delivered;
    const auto done = delivered.Done();
    const std::size_t count = RunInOrder<std::size_t>(
        total, 2, makeWorker,
        [&](std::size_t index, const std::size_t& result) {
            done(index, result);
            if (index == 9)
                stop = true;
        },
        {}, &stop);
    EXPECT_EQ(count, delivered.indices.size());
    EXPECT_EQ(count, ran.load()) << "a job that ran was not handed on";
    EXPECT_GE(count, 10u);
    EXPECT_LE(count, 22u) << "jobs started after the stop";
    for (std::size_t k = 0; k < delivered.indices.size(); ++k)
        EXPECT_EQ(delivered.indices[k], k);

    Delivered none;
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(RunInOrder<std::size_t>(total, 2, makeWorker, none.Done(), {}, &stopped), 0u);
    EXPECT_TRUE(none.indices.empty());
}

// More threads than jobs: the spare workers find no job and end; each job
// runs once. The pool never asks for more threads than jobs, and no jobs
// make no workers.
TEST(OrderedRuns, MoreThreadsThanJobs)
{
    std::atomic<int> runs{0};
    std::atomic<int> workersMade{0};
    const MakeWorker makeWorker = [&]() -> Job {
        ++workersMade;
        return [&](std::size_t job) {
            ++runs;
            return job + 1;
        };
    };
    Delivered delivered;
    EXPECT_EQ(RunInOrder<std::size_t>(3, 8, makeWorker, delivered.Done(), {}, nullptr), 3u);
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(delivered.indices, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(delivered.results, (std::vector<std::size_t>{1, 2, 3}));

    workersMade = 0;
    EXPECT_EQ(RunInOrder<std::size_t>(0, 4, makeWorker, delivered.Done(), {}, nullptr), 0u);
    EXPECT_EQ(workersMade.load(), 0);

    EXPECT_EQ(PoolThreads(8, 3), 3u);
    EXPECT_EQ(PoolThreads(2, 10), 2u);
    EXPECT_EQ(PoolThreads(5, 0), 1u);
    const unsigned cores = std::thread::hardware_concurrency();
    EXPECT_EQ(PoolThreads(0, 1000000), cores > 0 ? cores : 1u);
}

// The pool carries no exception back: a job that throws ends the process
// rather than leaving a default result in its place or the caller waiting
// for it. Each client catches inside its job (RunLineSweep turns the throw
// into a refused point; LineSweepTest shows it).
TEST(OrderedRunsDeathTest, AJobThatThrowsEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MakeWorker makeWorker = []() -> Job {
        return [](std::size_t job) -> std::size_t {
            if (job == 2)
                throw std::runtime_error("job 2 failed");
            return job;
        };
    };
    EXPECT_DEATH(
        {
            Delivered delivered;
            RunInOrder<std::size_t>(5, 2, makeWorker, delivered.Done(), {}, nullptr);
        },
        "job 2 failed");
}

} // namespace

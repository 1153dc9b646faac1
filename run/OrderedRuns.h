#pragma once
// Many independent runs on a fixed pool of threads, delivered in job order:
// each worker takes the next job from an atomic index and keeps its result
// in a pre-sized vector; the calling thread hands results on in order as
// soon as they and every one before them are done.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The threads to use: requested, or one per core, never more than jobs.
unsigned PoolThreads(unsigned requested, std::size_t jobs);

// makeWorker is called once on each worker thread and returns the function
// that runs a job there (so a worker may keep its own scratch storage).
// done(index, result) and progress(completed, total) are called on the
// calling thread, within about 20 ms of a result being ready. Setting stop
// lets the runs under way finish, starts no more, delivers the results done
// in order so far and returns. Returns the number delivered.
template <class Result>
std::size_t RunInOrder(std::size_t total, unsigned threads,
                       const std::function<std::function<Result(std::size_t)>()>& makeWorker,
                       const std::function<void(std::size_t, const Result&)>& done,
                       const std::function<void(std::size_t, std::size_t)>& progress, const std::atomic<bool>* stop)
{
    if (total == 0)
        return 0;
    std::vector<Result> results(total);
    std::vector<char> finished(total, 0);
    std::size_t completed = 0;
    std::mutex mutex;
    std::condition_variable resultReady;
    std::atomic<std::size_t> nextJob{0};
    auto stopRequested = [stop] { return stop && stop->load(); };

    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            const std::function<Result(std::size_t)> run = makeWorker();
            while (!stopRequested()) {
                const std::size_t job = nextJob.fetch_add(1);
                if (job >= total)
                    break;
                Result result = run(job);
                bool last = false;
                {
                    const std::lock_guard lock(mutex);
                    results[job] = std::move(result);
                    finished[job] = 1;
                    last = ++completed == total;
                }
                // The caller looks every few milliseconds; waking it for
                // every result would cost more than the short runs.
                if (last)
                    resultReady.notify_one();
            }
        });
    }

    std::size_t delivered = 0;
    auto deliverReady = [&](std::unique_lock<std::mutex>& lock) {
        std::vector<std::pair<std::size_t, Result>> ready;
        while (delivered < total && finished[delivered]) {
            ready.emplace_back(delivered, std::move(results[delivered]));
            results[delivered] = Result{};
            ++delivered;
        }
        const std::size_t completedNow = completed;
        lock.unlock();
        for (const auto& [index, result] : ready)
            done(index, result);
        return completedNow;
    };
    std::unique_lock lock(mutex);
    while (delivered < total && !stopRequested()) {
        resultReady.wait_for(lock, std::chrono::milliseconds(20),
                             [&] { return completed == total || stopRequested(); });
        const std::size_t completedNow = deliverReady(lock);
        if (progress)
            progress(completedNow, total);
        lock.lock();
    }
    lock.unlock();
    // A stop lets the runs under way finish; then the results done in order.
    workers.clear();
    lock.lock();
    deliverReady(lock);
    return delivered;
}
